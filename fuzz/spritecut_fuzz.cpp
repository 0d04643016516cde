// Fuzz harness for spritecut: one fuzz input carries the options as well
// as the sheet, so the fuzzer varies the command line as freely as the
// picture.
//
// Layout of a fuzz input:
//   byte 0   bit 0 --tall, bit 1 --pack, bit 2 --palette, bit 3 FRAMES ends
//            in .c, bit 4 TILES ends in .psgcompr, bit 5 make the CRC of
//            every whole PNG chunk of the sheet right (so changed chunk
//            contents reach the checks behind the CRC check), bit 6 the
//            options after the operands, bit 7 --frame=TEXT
//   byte 1   bit 0 --origin=TEXT, bit 1 --base=TEXT
//   then     TEXT of --frame, --origin, --base, when asked: each ended by a
//            0 byte (at most 15 characters; the input's end also ends it)
//   the rest the sheet file, byte for byte
//
// Usage: spritecut_fuzz FUZZ-INPUT WORK-FOLDER
// The sheet is written to WORK-FOLDER, the outputs go there too (tiles or
// tiles.psgcompr, frames or frames.c with frames.h, palette), and the
// program's own main (compiled in under another name) runs on them. The
// run aborts, so that the fuzzer keeps it as a crash, when the program
// returns anything but 0 or 1; when a run that succeeded left outputs that
// do not draw the sheet back (see spritecut_redraw.hpp); and when anything
// but the outputs of a run that succeeded is left in the folder.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "spritecut_redraw.hpp"

int spritecut_main(int argc, char** argv);

namespace {

using spritecheck::Settings;

struct FuzzInput {
  Settings settings;
  bool optionsLast = false;
  std::string sheet;
};

struct Cursor {
  const std::string& data;
  size_t at = 0;
  unsigned byte() { return at < data.size() ? uint8_t(data[at++]) : 0; }
  std::string text() {
    std::string t;
    while (at < data.size() && data[at] != '\0' && t.size() < 15) t += data[at++];
    if (at < data.size() && data[at] == '\0') ++at;
    return t;
  }
};

FuzzInput parseInput(const std::string& data) {
  Cursor in{data};
  FuzzInput f;
  const unsigned first = in.byte(), second = in.byte();
  Settings& s = f.settings;
  s.tall = first & 1;
  s.pack = first & 2;
  s.palette = first & 4;
  s.source = first & 8;
  s.psg = first & 16;
  f.optionsLast = first & 64;
  if (first & 128) s.frame = in.text();
  if (second & 1) s.origin = in.text();
  if (second & 2) s.base = in.text();
  f.sheet = data.substr(in.at);
  if (first & 32) fuzzfiles::fixPngCrcs(f.sheet);
  return f;
}

struct Paths {
  std::string sheet, tiles, frames, header, palette;
  Paths(const std::string& folder, const Settings& s)
      : sheet(folder + "/sheet"), tiles(folder + (s.psg ? "/tiles.psgcompr" : "/tiles")),
        frames(folder + (s.source ? "/frames.c" : "/frames")), header(folder + "/frames.h"),
        palette(folder + "/palette") {}
};

std::vector<std::string> commandLine(const FuzzInput& f, const Paths& p) {
  const Settings& s = f.settings;
  std::vector<std::string> options;
  if (s.tall) options.push_back("--tall");
  if (s.pack) options.push_back("--pack");
  if (s.palette) options.push_back("--palette=" + p.palette);
  if (s.frame) options.push_back("--frame=" + *s.frame);
  if (s.origin) options.push_back("--origin=" + *s.origin);
  if (s.base) options.push_back("--base=" + *s.base);
  const std::vector<std::string> operands = {p.sheet, p.tiles, p.frames};
  std::vector<std::string> line = {"spritecut"};
  const auto& front = f.optionsLast ? operands : options;
  const auto& back = f.optionsLast ? options : operands;
  line.insert(line.end(), front.begin(), front.end());
  line.insert(line.end(), back.begin(), back.end());
  return line;
}

void fail(const std::string& what) {
  std::fprintf(stderr, "spritecut_fuzz: %s\n", what.c_str());
  std::abort();
}

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) fail("cannot list " + folder);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(folder + "/" + name);
  }
  closedir(dir);
  return names;
}

// Files an earlier run of the harness made, and temporary files it may
// have left if it was ended from outside.
void clearFolder(const std::string& folder) {
  for (const std::string& path : namesIn(folder)) {
    const std::string name = path.substr(folder.size() + 1);
    if (name.rfind(".spritecut-", 0) == 0 || name == "sheet" || name.rfind("tiles", 0) == 0 ||
        name.rfind("frames", 0) == 0 || name == "palette") {
      std::remove(path.c_str());
    }
  }
}

// Nothing in the folder but the sheet and, after a success, the outputs.
void checkFolder(const std::string& folder, const FuzzInput& f, const Paths& p, int status) {
  std::set<std::string> outputs = {p.tiles, p.frames};
  if (f.settings.source) outputs.insert(p.header);
  if (f.settings.palette) outputs.insert(p.palette);
  std::set<std::string> allowed = {p.sheet};
  if (status == 0) allowed.insert(outputs.begin(), outputs.end());
  const std::set<std::string> found = namesIn(folder);
  for (const std::string& name : found) {
    if (allowed.count(name) == 0) fail("exit status " + std::to_string(status) + " left " + name);
  }
  for (const std::string& name : outputs) {
    if (status == 0 && found.count(name) == 0) fail("exit status 0 without " + name);
  }
}

// A success's outputs against the sheet, as the shared reader reads it.
void checkSuccess(const FuzzInput& f, const Paths& p) {
  const Settings& s = f.settings;
  spritecheck::Truth truth;
  if (!spritecheck::truthOf(p.sheet, truth)) fail("exit status 0 for a sheet the reader refuses");
  const spritecheck::Outputs outputs{fuzzfiles::readAll(p.tiles), fuzzfiles::readAll(p.frames),
                                     s.source ? fuzzfiles::readAll(p.header) : "",
                                     s.palette ? fuzzfiles::readAll(p.palette) : ""};
  const std::string fault = spritecheck::judge(s, truth, outputs);
  if (!fault.empty()) fail("exit status 0 with outputs that do not draw the sheet: " + fault);
}

int runProgram(std::vector<std::string> line) {
  std::vector<char*> args;
  for (std::string& t : line) args.push_back(t.data());
  args.push_back(nullptr);
  return spritecut_main(int(line.size()), args.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: spritecut_fuzz FUZZ-INPUT WORK-FOLDER\n");
    return 2;
  }
  const FuzzInput f = parseInput(fuzzfiles::readAll(argv[1]));
  const std::string folder = argv[2];
  const Paths p(folder, f.settings);
  clearFolder(folder);
  fuzzfiles::writeAll(p.sheet, f.sheet);

  const int status = runProgram(commandLine(f, p));
  if (status != 0 && status != 1) fail("exit status " + std::to_string(status));
  checkFolder(folder, f, p, status);
  if (status == 0) checkSuccess(f, p);
  return status;
}
