// Every TILES and MAP format through the built tilemap: each file unpacks,
// with the decoders written from the formats, to exactly the raw file of the
// same run; 1bpp and 2bpp refuse, naming the first cell that breaks their
// rule (worked out here from the raw outputs); no new tiles; --sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "aplib_decoder.hpp"
#include "bpp_decoder.hpp"
#include "psg_decoder.hpp"
#include "runner.hpp"
#include "stc0_decoder.hpp"
#include "stc4_decoder.hpp"
#include "stm_decoder.hpp"
#include "tilemap_pictures.hpp"
#include "zx7_decoder.hpp"

namespace {

using tilemaprun::bitmap;
using tilemaprun::Bytes;
using tilemaprun::level;
using tilemaprun::toBytes;

const std::string tilemap = TILEMAP_BIN;

struct Format {
  const char* name;
  const char* suffix;
};

const std::vector<Format> kTileFormats = {{"raw", ".bin"},        {"psgaiden", ".psgcompr"}, {"stc0", ".stc0compr"},
                                          {"stc4", ".stc4compr"}, {"zx7", ".zx7"},           {"aplib", ".aplib"},
                                          {"1bpp", ".1bpp"},      {"2bpp", ".2bpp"}};
const std::vector<Format> kMapFormats = {{"raw", ".bin"}, {"stm", ".stmcompr"}, {"zx7", ".zx7"}, {"aplib", ".aplib"}};

// The one line a TILES .aplib run that no to-VRAM stream loads adds.
std::string throughRam(const std::string& tiles) {
  return "tilemap: " + tiles + ": must be loaded through RAM (SMS_decompressaPLib, then copied to video memory): "
         "no aPLib stream of these tiles loads right straight to video memory whatever the caller leaves in the "
         "alternate carry\n";
}

uint8_t pixelOf(const Bytes& tiles, size_t tile, unsigned x, unsigned y) {
  uint8_t v = 0;
  for (int p = 0; p < 4; ++p) v |= uint8_t(((tiles[32 * tile + 4 * y + p] >> (7 - x)) & 1) << p);
  return v;
}

// The pixel values the tiles hold, smallest first.
Bytes valuesIn(const Bytes& tiles) {
  bool seen[16] = {};
  for (size_t t = 0; t < tiles.size() / 32; ++t)
    for (unsigned k = 0; k < 64; ++k) seen[pixelOf(tiles, t, k % 8, k / 8)] = true;
  Bytes values;
  for (uint8_t v = 0; v < 16; ++v)
    if (seen[v]) values.push_back(v);
  return values;
}

// What the loader of the format writes from `file` (1bpp: with color0 the
// lower and color1 the higher of the raw tiles' two values; aPLib: the
// to-VRAM loader, whatever the caller's alternate carry, unless `ram`).
Bytes unpackTiles(const std::string& suffix, const Bytes& file, const Bytes& raw, bool ram = false) {
  if (suffix == ".psgcompr") return smsdecode::decodePsg(file);
  if (suffix == ".zx7") return file.empty() ? file : smsdecode::decodeZx7(file);
  if (suffix == ".aplib" && (ram || file.empty())) return file.empty() ? file : smsdecode::decodeAplib(file, smsdecode::AplibLoader::Ram);
  if (suffix == ".aplib") {
    const Bytes clear = smsdecode::decodeAplib(file, smsdecode::AplibLoader::VramCarryClear);
    EXPECT_EQ(clear, smsdecode::decodeAplib(file, smsdecode::AplibLoader::VramCarrySet));
    EXPECT_EQ(clear, smsdecode::decodeAplib(file, smsdecode::AplibLoader::Ram));
    return clear;
  }
  if (suffix == ".stc0compr") return smsdecode::decodeStc0(file);
  if (suffix == ".stc4compr") return smsdecode::decodeStc4(file).bytes;
  if (suffix == ".2bpp") return smsdecode::decode2bpp(file);
  if (suffix == ".1bpp") {
    const Bytes v = valuesIn(raw);
    return smsdecode::decode1bpp(file, v.front(), v.back());
  }
  return file;
}

// Maps in ZX7 and aPLib go through RAM (SMS_decompressZX7, SMS_decompressaPLib).
Bytes unpackMap(const std::string& suffix, const Bytes& file) {
  if (suffix == ".zx7") return file.empty() ? file : smsdecode::decodeZx7(file);
  if (suffix == ".aplib") return file.empty() ? file : smsdecode::decodeAplib(file, smsdecode::AplibLoader::Ram);
  if (suffix != ".stmcompr") return file;
  Bytes raw;
  for (const uint16_t e : smsdecode::decodeStm(file).entries) raw.insert(raw.end(), {uint8_t(e), uint8_t(e >> 8)});
  return raw;
}

struct Picture {
  std::string path;
  size_t across = 0;           // cells
  unsigned firstNewTile = 0;   // base + the tileset's tiles
};

struct Raw {
  Bytes tiles, map;
  std::string err;  // nothing, or the warning of colours moved, which every run repeats
};

// The first cell of each new tile: where the map first names it.
std::vector<size_t> madeAt(const Raw& raw, unsigned firstNewTile) {
  std::vector<size_t> first(raw.tiles.size() / 32, size_t(-1));
  for (size_t cell = 0; 2 * cell + 1 < raw.map.size(); ++cell) {
    const unsigned tile = (raw.map[2 * cell] | raw.map[2 * cell + 1] << 8) & 0x1FF;
    if (tile >= firstNewTile && tile - firstNewTile < first.size() && first[tile - firstNewTile] == size_t(-1))
      first[tile - firstNewTile] = cell;
  }
  return first;
}

std::string place(size_t x, size_t y) { return "x " + std::to_string(x) + ", y " + std::to_string(y); }

// The reason tilemap must give for a format that cannot hold the tiles, or
// "" when it can: no tiles for 1bpp and 2bpp, else the first pixel (tiles in
// order, each in reading order) of a third value (1bpp) or over 3 (2bpp).
std::string expectedRefusal(const std::string& suffix, const Picture& p, const Raw& raw) {
  if (suffix != ".1bpp" && suffix != ".2bpp") return "";
  if (raw.tiles.empty()) {
    return suffix == ".1bpp" ? "no new tiles, and the .1bpp loader takes a size of 0 as 65536 bytes"
                             : "no new tiles, and the .2bpp loader runs on through video memory with a size of 0";
  }
  const std::vector<size_t> cells = madeAt(raw, p.firstNewTile);
  Bytes held;
  for (size_t t = 0; t < raw.tiles.size() / 32; ++t)
    for (unsigned k = 0; k < 64; ++k) {
      const uint8_t v = pixelOf(raw.tiles, t, k % 8, k / 8);
      const size_t x = cells[t] % p.across * 8, y = cells[t] / p.across * 8;
      const std::string where = "the cell at " + place(x, y) + " holds ";
      const std::string at = " at " + place(x + k % 8, y + k / 8);
      if (suffix == ".2bpp" && v > 3)
        return ".2bpp tiles hold pixel values 0 to 3; " + where + std::to_string(v) + at;
      if (suffix == ".2bpp" || std::count(held.begin(), held.end(), v)) continue;
      if (held.size() == 2) {
        return ".1bpp tiles hold two pixel values; " + where + "a third, " + std::to_string(v) + at + " (after " +
               std::to_string(std::min(held[0], held[1])) + " and " + std::to_string(std::max(held[0], held[1])) + ")";
      }
      held.push_back(v);
    }
  return "";
}

runner::Result runTilemap(const std::vector<std::string>& options, const std::vector<std::string>& operands) {
  std::vector<std::string> args = options;
  args.insert(args.end(), operands.begin(), operands.end());
  return runner::run(tilemap, args);
}

Raw rawRun(const runner::TempDir& dir, const Picture& p, const std::vector<std::string>& options) {
  const runner::Result r = runTilemap(options, {p.path, dir.file("raw.tiles"), dir.file("raw.map")});
  EXPECT_EQ(r.status, 0) << r.err;
  return {toBytes(runner::readFile(dir.file("raw.tiles"))), toBytes(runner::readFile(dir.file("raw.map"))),
          r.err};
}

// Tile format k with map format k % 2 (so every map format is met), then
// each file unpacked and compared with the raw run's, or the run refused.
// Returns how many tile formats refused.
size_t expectEveryFormat(const runner::TempDir& dir, const Picture& p, const std::vector<std::string>& options = {}) {
  const Raw raw = rawRun(dir, p, options);
  size_t refusals = 0;
  for (size_t k = 0; k < kTileFormats.size(); ++k) {
    const Format& t = kTileFormats[k];
    const Format& m = kMapFormats[k % kMapFormats.size()];
    SCOPED_TRACE(std::string(t.name) + " tiles, " + m.name + " map");
    const std::string tiles = dir.file(std::string("t") + t.suffix), map = dir.file(std::string("m") + m.suffix);
    const runner::Result r = runTilemap(options, {p.path, tiles, map});
    const std::string refusal = expectedRefusal(t.suffix, p, raw);
    if (!refusal.empty()) {
      ++refusals;
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "tilemap: " + tiles + ": " + refusal + "\n");
      EXPECT_FALSE(runner::exists(tiles));
      EXPECT_FALSE(runner::exists(map));
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    const bool ram = std::string(t.suffix) == ".aplib" && r.err != raw.err;
    EXPECT_EQ(r.err, (ram ? throughRam(tiles) : "") + raw.err);
    if (r.status != 0) continue;
    EXPECT_EQ(unpackTiles(t.suffix, toBytes(runner::readFile(tiles)), raw.tiles, ram), raw.tiles);
    EXPECT_EQ(unpackMap(m.suffix, toBytes(runner::readFile(map))), raw.map);
    std::filesystem::remove(tiles);
    std::filesystem::remove(map);
  }
  return refusals;
}

Picture writePicture(const runner::TempDir& dir, uint32_t across, uint32_t down, const Bytes& indices) {
  runner::writeFile(dir.file("picture.bmp"), bitmap(across * 8, down * 8, indices));
  return {dir.file("picture.bmp"), across, 0};
}

TEST(TilemapFormats, RandomPicturesInEveryFormat) {
  struct Case {
    const char* name;
    Bytes values;
    size_t refusals;  // 1bpp and 2bpp refuse the picture
  };
  const std::vector<Case> cases = {
      {"sixteen_values", tilemaprun::allValues(), 2},
      {"values_0_to_3", {0, 1, 2, 3}, 1},
      {"values_3_and_12", {3, 12}, 1},  // 12 is over 3
      {"values_1_and_2", {2, 1}, 0},
  };
  for (const Case& c : cases)
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
      runner::TempDir dir;
      const Picture p = writePicture(dir, 12 + seed, 9, level(12 + seed, 9, 10 * seed, seed, c.values));
      EXPECT_EQ(expectEveryFormat(dir, p), c.refusals);
      EXPECT_EQ(expectEveryFormat(dir, p, {"--no-flip", "--priority"}), c.refusals);
    }
}

// Tile numbers past 255 and a tileset: the first new tile's cell is found
// by its number.
TEST(TilemapFormats, BaseAndTilesetInEveryFormat) {
  runner::TempDir dir;
  const Picture first = writePicture(dir, 8, 4, level(8, 4, 12, 21, {5, 9}));
  const Raw one = rawRun(dir, first, {});
  runner::writeFile(dir.file("tileset.bin"), std::string(one.tiles.begin(), one.tiles.end()));
  runner::writeFile(dir.file("second.bmp"), bitmap(64, 32, level(8, 4, 20, 22, {5, 9, 7})));
  Picture second{dir.file("second.bmp"), 8, 300 + unsigned(one.tiles.size() / 32)};
  EXPECT_EQ(expectEveryFormat(dir, second, {"--base=300", "--max-tiles=512", "--tileset=" + dir.file("tileset.bin")}), 2u);
  Picture again{first.path, 8, 300 + unsigned(one.tiles.size() / 32)};
  // Every tile in the tileset: no new tiles.
  EXPECT_EQ(expectEveryFormat(dir, again, {"--base=300", "--max-tiles=512", "--tileset=" + dir.file("tileset.bin")}), 2u);
}

TEST(TilemapFormats, RealPicturesInEveryFormat) {
  const std::string folder = runner::fixture("real/image");
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no fixtures at " << folder;
  size_t accepted = 0;
  for (const auto& f : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(f.path().filename().string());
    runner::TempDir dir;
    const std::string file = runner::readFile(f.path().string());
    if (runner::run(tilemap, {f.path().string(), dir.file("a"), dir.file("b")}).status != 0) continue;
    ++accepted;
    expectEveryFormat(dir, {f.path().string(), tilemaprun::widthOf(file) / 8, 0});
  }
  EXPECT_GE(accepted, 8u);
}

TEST(TilemapFormats, BundledBackgroundInEveryFormat) {
  runner::TempDir dir;
  const Picture p{std::string(SMS_IMAGE_DIR) + "/samples/background.png", 32, 0};
  EXPECT_EQ(expectEveryFormat(dir, p), 2u);
  EXPECT_EQ(expectEveryFormat(dir, p, {"--palette=" + dir.file("pal")}), 2u);
}

// No new tiles (the tileset holds them all): empty for raw, PS Gaiden, ZX7
// and aPLib (no stream of no data), the end byte alone for STC0 and STC4;
// 1bpp and 2bpp refused above.
TEST(TilemapFormats, NoNewTiles) {
  runner::TempDir dir;
  const Picture p = writePicture(dir, 4, 2, level(4, 2, 3, 5));
  const Raw raw = rawRun(dir, p, {});
  runner::writeFile(dir.file("tileset.bin"), std::string(raw.tiles.begin(), raw.tiles.end()));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {".bin", ""}, {".psgcompr", ""}, {".stc0compr", std::string(1, '\0')}, {".stc4compr", std::string(1, '\0')},
      {".zx7", ""}, {".aplib", ""}};
  for (const auto& [suffix, file] : cases) {
    SCOPED_TRACE(suffix);
    const runner::Result r = runTilemap({"--tileset=" + dir.file("tileset.bin")}, {p.path, dir.file("t" + suffix), dir.file("m")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(runner::hex(runner::readFile(dir.file("t" + suffix))), runner::hex(file));
  }
}

// A refused .1bpp leaves the outputs an earlier run wrote as they were.
TEST(TilemapFormats, RefusedBppRunsChangeNoOutput) {
  runner::TempDir dir;
  const Picture p = writePicture(dir, 4, 2, level(4, 2, 3, 5));
  for (const char* suffix : {".1bpp", ".2bpp"}) {
    const std::string tiles = dir.file(std::string("t") + suffix), map = dir.file("m.stmcompr"), pal = dir.file("p");
    for (const std::string& f : {tiles, map, pal}) runner::writeFile(f, "earlier");
    const runner::Result r = runTilemap({"--palette=" + pal}, {p.path, tiles, map});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("tilemap: " + tiles + ": " + suffix + " tiles hold ", 0), 0u) << r.err;
    for (const std::string& f : {tiles, map, pal}) EXPECT_EQ(runner::readFile(f), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);
    std::filesystem::remove(tiles);
  }
}

struct SizeLine {
  std::string kind, name, suffix, size, rest;
};

std::vector<SizeLine> linesOf(const std::string& out) {
  std::vector<SizeLine> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    SizeLine l;
    words >> l.kind >> l.name >> l.suffix >> l.size;
    std::getline(words, l.rest);
    if (!l.rest.empty()) l.rest.erase(0, 1);
    lines.push_back(l);
  }
  return lines;
}

// --sizes on a picture: a line per format, tiles then map, each the size of
// the file a run with that ending writes (or its refusal), smallest first,
// refusals last; nothing written.
void expectSizes(const runner::TempDir& dir, const Picture& p, const std::vector<std::string>& options) {
  const auto before = runner::readFile(p.path);
  std::vector<std::string> args = options;
  args.insert(args.begin(), "--sizes");
  const size_t filesBefore = std::distance(std::filesystem::directory_iterator(dir.path()), {});
  const runner::Result r = runTilemap(args, {p.path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(size_t(std::distance(std::filesystem::directory_iterator(dir.path()), {})), filesBefore);
  const std::vector<SizeLine> lines = linesOf(r.out);
  ASSERT_EQ(lines.size(), kTileFormats.size() + kMapFormats.size()) << r.out;
  for (size_t n = 0; n < lines.size(); ++n) {
    const SizeLine& l = lines[n];
    const bool tiles = n < kTileFormats.size();
    EXPECT_EQ(l.kind, tiles ? "tiles" : "map") << r.out;
    const auto& table = tiles ? kTileFormats : kMapFormats;
    const auto f = std::find_if(table.begin(), table.end(), [&](const Format& x) { return l.name == x.name; });
    ASSERT_NE(f, table.end()) << l.name;
    EXPECT_EQ(l.suffix, f->suffix);
    const std::string out = dir.file(std::string("sized") + f->suffix);
    std::vector<std::string> operands = {p.path, tiles ? out : dir.file("t"), tiles ? dir.file("m") : out};
    const runner::Result normal = runTilemap(options, operands);
    if (normal.status == 0) {
      EXPECT_EQ(l.size, std::to_string(runner::readFile(out).size())) << l.name;
    } else {
      EXPECT_EQ(l.size, "-");
      EXPECT_EQ("tilemap: " + out + ": " + l.rest + "\n", normal.err);
    }
    for (const std::string& f2 : {out, dir.file("t"), dir.file("m"), dir.file("pal")}) std::filesystem::remove(f2);
    if (n == 0 || n == kTileFormats.size()) continue;
    const SizeLine& prev = lines[n - 1];
    if (prev.size == "-") {
      EXPECT_EQ(l.size, "-") << r.out;
    } else if (l.size != "-") {
      EXPECT_LE(std::stoul(prev.size), std::stoul(l.size)) << r.out;
    }
  }
  // The notes: 1bpp's colours, aPLib tiles that must go through RAM (the
  // warning a normal run prints).
  for (const SizeLine& l : lines)
    if (l.kind == "tiles" && l.name == "1bpp" && l.size != "-") {
      const Bytes v = valuesIn(toBytes(runner::readFile(dir.file("raw.tiles"))));
      EXPECT_EQ(l.rest, "color0 " + std::to_string(v.front()) + ", color1 " + std::to_string(v.back()));
    } else if (l.kind == "tiles" && l.name == "aplib" && !l.rest.empty()) {
      const runner::Result normal = runTilemap(options, {p.path, dir.file("t.aplib"), dir.file("m")});
      EXPECT_EQ("tilemap: " + dir.file("t.aplib") + ": " + l.rest + "\n", normal.err);
      for (const std::string& f : {dir.file("t.aplib"), dir.file("m"), dir.file("pal")}) std::filesystem::remove(f);
    } else if (l.size != "-") {
      EXPECT_EQ(l.rest, "") << l.name;
    }
  EXPECT_EQ(runner::readFile(p.path), before);
}

TEST(TilemapFormats, SizesListsEveryFormatSmallestFirst) {
  runner::TempDir dir;
  const Picture two = writePicture(dir, 10, 6, level(10, 6, 8, 3, {4, 11}));
  rawRun(dir, two, {});
  expectSizes(dir, two, {});
  expectSizes(dir, two, {"--no-flip", "--palette=" + dir.file("pal")});
  const Picture background{std::string(SMS_IMAGE_DIR) + "/samples/background.png", 32, 0};
  rawRun(dir, background, {});
  expectSizes(dir, background, {});
  // Every tile in the tileset: 1bpp and 2bpp refused, STC0 and STC4 1 byte.
  runner::writeFile(dir.file("tileset.bin"), runner::readFile(dir.file("raw.tiles")));
  expectSizes(dir, background, {"--tileset=" + dir.file("tileset.bin")});
}

// Two cells of noise: no copy can come first for the to-VRAM loader, so the
// RAM loader's stream is written, with one line, exit status 0.
TEST(TilemapFormats, AplibTilesNoVramStreamLoadsAreWrittenForRam) {
  runner::TempDir dir;
  Bytes noise(2 * 64);
  std::mt19937 rng(3);
  for (uint8_t& v : noise) v = uint8_t(rng() % 16);
  const Picture p = writePicture(dir, 2, 1, noise);
  const Raw raw = rawRun(dir, p, {});
  const std::string tiles = dir.file("t.aplib");
  const runner::Result r = runTilemap({}, {p.path, tiles, dir.file("m.aplib")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(r.err, throughRam(tiles));
  const Bytes file = toBytes(runner::readFile(tiles));
  EXPECT_EQ(smsdecode::decodeAplib(file, smsdecode::AplibLoader::Ram), raw.tiles);
  EXPECT_EQ(unpackMap(".aplib", toBytes(runner::readFile(dir.file("m.aplib")))), raw.map);
  std::filesystem::remove(tiles);
  expectSizes(dir, p, {});
  const runner::Result sizes = runTilemap({"--sizes"}, {p.path});
  EXPECT_NE(sizes.out.find("tiles aplib .aplib " + std::to_string(file.size()) + " must be loaded through RAM"),
            std::string::npos) << sizes.out;
}

TEST(TilemapFormats, SizesOfAMapTooWideForStm) {
  runner::TempDir dir;
  const Picture wide = writePicture(dir, 257, 1, level(257, 1, 4, 3));
  rawRun(dir, wide, {});
  expectSizes(dir, wide, {});
  const runner::Result r = runTilemap({"--sizes"}, {wide.path});
  EXPECT_NE(r.out.find("map stm .stmcompr - a .stmcompr map is at most 256 cells wide; the image is 257\n"),
            std::string::npos) << r.out;
}

TEST(TilemapFormats, SizesRefusesAsANormalRun) {
  runner::TempDir dir;
  const Picture p = writePicture(dir, 4, 2, level(4, 2, 3, 5));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"no_operand", {"--sizes"}, "tilemap: expected IMAGE alone with --sizes, got 0 operands\nUsage: tilemap --sizes [OPTION]... IMAGE\n"},
      {"three_operands", {"--sizes", p.path, "t", "m"}, "tilemap: expected IMAGE alone with --sizes, got 3 operands\nUsage: tilemap --sizes [OPTION]... IMAGE\n"},
      {"too_many_tiles", {"--sizes", "--max-tiles=2", p.path}, ""},
      {"missing_picture", {"--sizes", dir.file("none.bmp")}, "tilemap: " + dir.file("none.bmp") + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const runner::Result r = runner::run(tilemap, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string normal = runner::run(tilemap, {"--max-tiles=2", p.path, dir.file("t"), dir.file("m")}).err;
    EXPECT_EQ(r.err, c.err.empty() ? normal : c.err);
  }
}

}  // namespace
