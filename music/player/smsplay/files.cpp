/*
 * Finds and reads the player's built code, and puts failed steps of the common file functions into
 * Failure messages that name the file. readPlayerCode chooses the path and reads it through
 * readBytes, which also serves recordWav for MAME's recording. writeAll hands the contents on and
 * words a failure with failureOf, as play does for outputs it can't prepare.
 */
#include "files.hpp"

#include <cstdlib>
#include <cstring>

#include "input_file.hpp"
#include "program_files.hpp"

namespace {

const char codeName[] = "smsplay-rom.bin";

// The player's code fits below the header of a 32 KB image.
constexpr size_t codeLimit = 0x8000;

std::string reason(int error) { return std::strerror(error); }

}  // namespace

// The folder is known by the code file in it; runMameRecording takes the plugin from the same
// folder.
std::string dataFolder() {
  const std::string here = common::programFolder();
  const std::string folder = common::findDataFolder(here, SMSPLAY_DATA_FROM_BIN, codeName);
  if (!folder.empty()) return folder;
  throw Failure(std::string("cannot find the player's built code (") + codeName + ") beside " +
                here + " or in " + here + "/" SMSPLAY_DATA_FROM_BIN);
}

std::vector<uint8_t> readPlayerCode(std::string& path) {
  const char* own = std::getenv("SMSPLAY_PLAYER");
  // An empty SMSPLAY_PLAYER counts as not set. The path is stored before the read because the
  // caller needs it later too.
  path = own && *own ? own : dataFolder() + "/" + codeName;
  return readBytes(path, "the player's built code", codeLimit);
}

std::vector<uint8_t> readBytes(const std::string& path, const std::string& what, size_t limit) {
  std::vector<uint8_t> bytes;
  const common::Failure f = common::readFile(path, limit, bytes);
  // Worded by the limit, where the other failures give the system's reason.
  if (f.step == common::Step::tooLarge) {
    throw Failure("cannot read " + what + " (over " + std::to_string(limit) + " bytes): " + path);
  }
  if (f) throw Failure("cannot read " + what + " (" + reason(f.error) + "): " + path);
  return bytes;
}

// What f.other holds depends on the step: the other output for sameAsOutput, the folder for
// createBeside. Steps without a case are worded as plain write errors.
Failure failureOf(const common::Failure& f) {
  switch (f.step) {
    case common::Step::sameAsInput:
      return Failure("the output is the tune file itself: " + f.path);
    case common::Step::sameAsOutput:
      return Failure("the output is the same file as the output " + f.other + ": " + f.path);
    case common::Step::createBeside:
      return Failure("cannot write (cannot create a file in " + f.other + ": " + reason(f.error) +
                     "): " + f.path);
    default:
      return Failure("cannot write (" + reason(f.error) + "): " + f.path);
  }
}

// The contents go in the order in which the outputs were added.
void writeAll(common::Outputs& outputs, const std::vector<std::vector<uint8_t>>& contents) {
  if (common::Failure f = outputs.writeWhole(contents)) throw failureOf(f);
}
