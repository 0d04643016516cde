/*
 * Reads an sn7 stream, refuses one the player could not play and counts its frames. readSn7 takes
 * the bytes through readStream, which stops at the cartridge's limit, and leaves the compressed
 * form to checkSn7z. A plain stream is checked for its size, end code, codes and loop before
 * plainFrames counts it. Whatever is wrong ends in a Failure that names the file.
 */
#include "sn7_stream.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "sn7z_check.hpp"
#include "tune_cartridge.hpp"
#include "failure.hpp"
#include "files.hpp"

namespace {

constexpr uint8_t endCode = 0x60;

// The low five bits hold the frames less one: 0x40 waits 1 frame and 0x5F waits 32.
bool isWait(uint8_t code) { return code >= 0x40 && code <= 0x5F; }
// Together with the waits and the end code this leaves 0x61 to 0x7F without a meaning, and
// checkCodes refuses them.
bool isWrite(uint8_t code) { return code < 0x40 || code >= 0x80; }

[[noreturn]] void malformed(const std::string& path, const std::string& why) {
  throw Failure("not an sn7 stream (" + why + "): " + path);
}

std::string hexByte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
  return text;
}

// Every code between the loop word and the last byte is a write or a wait.
void checkCodes(const std::vector<uint8_t>& bytes, const std::string& path) {
  // Offsets 0 and 1 are the loop word, and at + 1 leaves out the last byte, which readSn7 has
  // already found to be the end code.
  for (size_t at = 2; at + 1 < bytes.size(); ++at) {
    uint8_t code = bytes[at];
    // Tested first for a clearer message; as neither a write nor a wait it would be refused below
    // anyway.
    if (code == endCode) malformed(path, "an end code before the last byte, at offset " + std::to_string(at));
    if (!isWrite(code) && !isWait(code))
      malformed(path, "code " + hexByte(code) + " at offset " + std::to_string(at));
  }
}

void checkLoop(const std::vector<uint8_t>& bytes, unsigned loop, const std::string& path) {
  // Zero means that the tune doesn't loop; other values are offsets from the stream's start, so
  // the first that can be a code is 2.
  if (loop == 0) return;
  if (loop < 2) malformed(path, "loop word " + std::to_string(loop) + " points into itself");
  if (loop >= bytes.size())
    malformed(path, "loop word " + std::to_string(loop) + " past the end of its " +
                        std::to_string(bytes.size()) + " bytes");
  // One wait anywhere from the loop point on is enough. A loop word that points at the end code
  // finds none and is refused.
  for (size_t at = loop; at + 1 < bytes.size(); ++at)
    if (isWait(bytes[at])) return;
  throw Failure("the loop holds no wait, the console would hang in it: " + path);
}

// Frames a plain stream plays before its end code (see sn7_stream.hpp).
uint64_t plainFrames(const std::vector<uint8_t>& bytes, unsigned loop) {
  // The bytes 00 00 9F 41 60 don't loop and count 1 + 2 = 3 frames; with the loop word 02 00 they
  // count 2.
  uint64_t frames = loop ? 0 : 1;  // the closing silence's frame
  for (size_t at = 2; at + 1 < bytes.size(); ++at)
    if (isWait(bytes[at])) frames += (bytes[at] & 0x1F) + 1;
  return frames;
}

}  // namespace

namespace {

// Takes the size as text, because it may be an exact number or "over" the limit.
[[noreturn]] void tooLong(const std::string& size, const std::string& path) {
  throw Failure("too long for a cartridge (" + size + " bytes, at most " +
                std::to_string(maxBankedStream) + "): " + path);
}

// No further than the longest stream a cartridge holds: a device that
// never ends (/dev/zero) is refused as soon as it has given more.
std::vector<uint8_t> readStream(common::Input& input) {
  struct stat facts;
  // A regular file tells its size, so one that is too long is refused unread and with its exact
  // length. Other inputs are held to the limit by readAll.
  if (fstat(input.fd(), &facts) == 0 && S_ISREG(facts.st_mode) &&
      size_t(facts.st_size) > maxBankedStream) {
    tooLong(std::to_string(facts.st_size), input.path());
  }
  std::vector<uint8_t> bytes;
  const common::Failure f = common::readAll(input, maxBankedStream, bytes);
  if (f.step == common::Step::tooLarge) tooLong("over " + std::to_string(maxBankedStream), input.path());
  if (f) throw Failure("cannot read sn7 file (" + std::string(std::strerror(f.error)) + "): " + input.path());
  return bytes;
}

}  // namespace

Sn7Stream readSn7(common::Input& input) {
  const std::string& path = input.path();
  Sn7Stream s;
  s.bytes = readStream(input);
  // Comes before the checks below, which hold only for the plain form.
  if (isSn7z(s.bytes)) {
    s.frames = checkSn7z(s.bytes, path);
    return s;
  }
  // The loop word and the end code are the least a stream can hold; this must come before back()
  // and the first two bytes are used.
  if (s.bytes.size() < 3) malformed(path, "shorter than 3 bytes");
  if (s.bytes.back() != endCode) malformed(path, "no end code 0x60 as its last byte");
  // Low byte first: 34 12 is 0x1234, offset 4660.
  const unsigned loop = s.bytes[0] | s.bytes[1] << 8;
  checkCodes(s.bytes, path);
  checkLoop(s.bytes, loop, path);
  s.frames = plainFrames(s.bytes, loop);
  return s;
}
