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

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "harness.hpp"
#include "spritecut_redraw.hpp"

int spritecut_main(int argc, char** argv);

namespace {

using spritecheck::Settings;

struct FuzzInput {
  Settings settings;
  bool optionsLast = false;
  std::string sheet;
};

using fuzzharness::Cursor;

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
  return fuzzharness::commandLine("spritecut", options, operands, f.optionsLast);
}

[[noreturn]] void fail(const std::string& what) { fuzzharness::fail("spritecut_fuzz", what); }

std::set<std::string> namesIn(const std::string& folder) {
  return fuzzharness::namesIn("spritecut_fuzz", folder);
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
  fuzzharness::checkFolder("spritecut_fuzz", folder, {p.sheet}, outputs, status);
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

int runProgram(std::vector<std::string> line) { return fuzzharness::runMain(spritecut_main, std::move(line)); }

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
