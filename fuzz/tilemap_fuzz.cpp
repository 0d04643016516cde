// Fuzz harness for tilemap: one fuzz input carries the options, the
// tileset and the priority mask as well as the image, so the fuzzer varies
// the command line as freely as the files.
//
// Layout of a fuzz input:
//   byte 0   bit 0 --palette, bit 1 --tileset, bit 2 --priority-mask,
//            bit 3 --no-flip, bit 4 --priority, bit 5 make the CRC of every
//            whole PNG chunk of the image and the mask right (so changed
//            chunk contents reach the checks behind the CRC check),
//            bit 6 TILES ends in .psgcompr, bit 7 MAP ends in .stmcompr
//   byte 1   bit 0 --base=TEXT, bit 1 --max-tiles=TEXT, bit 2 the mask is
//            the image's own file, bit 3 the options after the operands,
//            bit 4 --by-colour, bit 5 --gg, bit 6 --exact-colours, bit 7
//            --palette-in
//   then     TEXT of --base, then of --max-tiles, when asked: each ended by a
//            0 byte (at most 15 characters; the input's end also ends it)
//   then     with --tileset: its length (2 bytes, little-endian), its bytes
//   then     with a mask of its own: its length (3 bytes), its bytes
//   then     with --palette-in: its length (2 bytes), its bytes
//   the rest the image file, byte for byte
// A length past the input's end takes what is left.
//
// Usage: tilemap_fuzz FUZZ-INPUT WORK-FOLDER
// The files are written to WORK-FOLDER (image, tileset, mask), the outputs
// go there too (tiles or tiles.psgcompr, map or map.stmcompr, palette), and
// the program's own main (compiled in under another name) runs on them.
// The run aborts, so that the fuzzer keeps it as a crash, when the program
// returns anything but 0 or 1; when it returns 0 for inputs it must refuse,
// or 1 for inputs it must take (a picture read by its colours may go either
// way where tilemap_expect cannot rule); when a run that succeeded left
// outputs that are incomplete or not what tilemap_expect works out (read by
// colours: that do not draw the picture in its colours); and when anything
// but the outputs of a run that succeeded is left in the folder (a
// temporary file, an output of a failed run).

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "harness.hpp"
#include "tilemap_expect.hpp"

int tilemap_main(int argc, char** argv);

namespace {

using tilemapcheck::Settings;

struct FuzzInput {
  Settings settings;
  bool tileset = false;
  bool maskIsImage = false;
  bool optionsLast = false;
  std::string tilesetBytes, mask, paletteIn, image;
};

using fuzzharness::Cursor;

FuzzInput parseInput(const std::string& data) {
  Cursor in{data};
  FuzzInput f;
  const unsigned first = in.byte(), second = in.byte();
  Settings& s = f.settings;
  s.palette = first & 1;
  f.tileset = first & 2;
  s.mask = first & 4;
  s.flip = !(first & 8);
  s.priority = first & 16;
  s.psgTiles = first & 64;
  s.stmMap = first & 128;
  f.maskIsImage = second & 4;
  f.optionsLast = second & 8;
  s.byColour = second & 16;
  s.gameGear = second & 32;
  s.exactColours = second & 64;
  s.paletteIn = second & 128;
  if (second & 1) s.baseText = in.text();
  if (second & 2) s.maxTilesText = in.text();
  if (f.tileset) f.tilesetBytes = in.section(2);
  if (s.mask && !f.maskIsImage) f.mask = in.section(3);
  if (s.paletteIn) f.paletteIn = in.section(2);
  f.image = data.substr(in.at);
  if (first & 32) {
    fuzzfiles::fixPngCrcs(f.image);
    fuzzfiles::fixPngCrcs(f.mask);
  }
  return f;
}

// The paths of one run's files.
struct Paths {
  std::string image, tileset, mask, paletteIn, tiles, map, palette;
  explicit Paths(const std::string& folder, const Settings& s)
      : image(folder + "/image"), tileset(folder + "/tileset"), mask(folder + "/mask"),
        paletteIn(folder + "/palette-in"),
        tiles(folder + (s.psgTiles ? "/tiles.psgcompr" : "/tiles")),
        map(folder + (s.stmMap ? "/map.stmcompr" : "/map")), palette(folder + "/palette") {}
};

std::vector<std::string> commandLine(const FuzzInput& f, const Paths& p) {
  const Settings& s = f.settings;
  std::vector<std::string> options;
  if (s.palette) options.push_back("--palette=" + p.palette);
  if (f.tileset) options.push_back("--tileset=" + p.tileset);
  if (s.mask) options.push_back("--priority-mask=" + (f.maskIsImage ? p.image : p.mask));
  if (!s.flip) options.push_back("--no-flip");
  if (s.priority) options.push_back("--priority");
  if (s.baseText) options.push_back("--base=" + *s.baseText);
  if (s.maxTilesText) options.push_back("--max-tiles=" + *s.maxTilesText);
  if (s.byColour) options.push_back("--by-colour");
  if (s.gameGear) options.push_back("--gg");
  if (s.exactColours) options.push_back("--exact-colours");
  if (s.paletteIn) options.push_back("--palette-in=" + p.paletteIn);
  const std::vector<std::string> operands = {p.image, p.tiles, p.map};
  return fuzzharness::commandLine("tilemap", options, operands, f.optionsLast);
}

[[noreturn]] void fail(const std::string& what) { fuzzharness::fail("tilemap_fuzz", what); }

std::set<std::string> namesIn(const std::string& folder) {
  return fuzzharness::namesIn("tilemap_fuzz", folder);
}

// Files an earlier run of the harness made, and temporary files it may
// have left if it was ended from outside.
void clearFolder(const std::string& folder) {
  for (const std::string& path : namesIn(folder)) {
    const std::string name = path.substr(folder.size() + 1);
    if (name.rfind(".tilemap-", 0) == 0 || name == "image" || name == "tileset" ||
        name == "mask" || name.rfind("tiles", 0) == 0 || name.rfind("map", 0) == 0 ||
        name == "palette" || name == "palette-in") {
      std::remove(path.c_str());
    }
  }
}

// Nothing in the folder but the inputs and, after a success, the outputs.
void checkFolder(const std::string& folder, const FuzzInput& f, const Paths& p, int status) {
  std::set<std::string> allowed = {p.image};
  if (f.tileset) allowed.insert(p.tileset);
  if (f.settings.mask && !f.maskIsImage) allowed.insert(p.mask);
  if (f.settings.paletteIn) allowed.insert(p.paletteIn);
  std::set<std::string> outputs = {p.tiles, p.map};
  if (f.settings.palette) outputs.insert(p.palette);
  fuzzharness::checkFolder("tilemap_fuzz", folder, allowed, outputs, status);
}

tilemapcheck::Picture readPicture(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) fail("cannot open " + path);
  tilemapcheck::Picture picture = tilemapcheck::readPicture(file);
  std::fclose(file);
  return picture;
}

// The run's outcome against the one worked out from the inputs.
void checkOutcome(const FuzzInput& f, const Paths& p, int status) {
  const Settings& s = f.settings;
  tilemapcheck::Inputs inputs;
  inputs.image = readPicture(p.image);
  if (s.mask) inputs.mask = readPicture(f.maskIsImage ? p.image : p.mask);
  inputs.tileset.assign(f.tilesetBytes.begin(), f.tilesetBytes.end());
  const tilemapcheck::Expected expected = tilemapcheck::expect(s, inputs);
  if (status == 1) {
    if (expected.refusal.empty()) fail("exit status 1 for inputs it must take");
    return;
  }
  if (!expected.refusal.empty() && !expected.eitherWay) {
    fail("exit status 0 although " + expected.refusal);
  }
  tilemapcheck::Outputs outputs{fuzzfiles::readAll(p.tiles), fuzzfiles::readAll(p.map),
                                s.palette ? fuzzfiles::readAll(p.palette) : ""};
  const std::string fault = tilemapcheck::judge(s, inputs, expected, outputs);
  if (!fault.empty()) fail("exit status 0 with outputs that are wrong: " + fault);
}

int runProgram(std::vector<std::string> line) { return fuzzharness::runMain(tilemap_main, std::move(line)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tilemap_fuzz FUZZ-INPUT WORK-FOLDER\n");
    return 2;
  }
  const FuzzInput f = parseInput(fuzzfiles::readAll(argv[1]));
  const std::string folder = argv[2];
  const Paths p(folder, f.settings);
  clearFolder(folder);
  fuzzfiles::writeAll(p.image, f.image);
  if (f.tileset) fuzzfiles::writeAll(p.tileset, f.tilesetBytes);
  if (f.settings.mask && !f.maskIsImage) fuzzfiles::writeAll(p.mask, f.mask);
  if (f.settings.paletteIn) fuzzfiles::writeAll(p.paletteIn, f.paletteIn);

  const int status = runProgram(commandLine(f, p));
  if (status != 0 && status != 1) fail("exit status " + std::to_string(status));
  checkFolder(folder, f, p, status);
  checkOutcome(f, p, status);
  return status;
}
