// smsview as a ROM builder: the ROM it saves (header, checksum, and what
// its load list puts where in video memory: the tiles it has room for, the
// map's part placed in the name table, the colours), the notes and
// warnings it gives, and the inputs and options it refuses, each with one
// line and nothing written. No emulator runs here; building a ROM needs
// the viewer's built code (sdcc).
#include <gtest/gtest.h>

#include <map>

#include "checks.hpp"
#include "runner.hpp"

namespace {

constexpr size_t romSize = 32768;
// The header is the last 16 bytes of the 32 KB: the mark at 0x7FF0, the checksum at 0x7FFA, the
// region and size byte at 0x7FFF.
constexpr size_t headerAt = 0x7FF0;
// Eight rows of four bytes, one byte for each bitplane.
constexpr size_t tileBytes = 32;
// The top two bits of a VDP address word are the command, 01 to write video memory and 11 to write
// colour RAM, and the low 14 bits are the address. The name table at VRAM 0x3800 is therefore
// keyed as 0x7800.
constexpr unsigned nameTableBlock = 0x4000 | 0x3800;
constexpr unsigned colourBlock = 0xC000;

// Full paths, not contents, in the order the command line takes them.
struct Inputs {
  std::string patterns, palette, names;
};

// Repeatable test bytes: 3, 10, 17, 24 and so on. As 7 is odd, no value comes twice within 256
// bytes, so a block that is shifted or cut shows in a comparison. A longer pattern begins with the
// shorter one.
std::string pattern(size_t bytes) {
  std::string s(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

// Name-table entries (low byte first) selecting these tile numbers.
std::string entries(std::initializer_list<unsigned> tiles) {
  // Each number must fit in 16 bits: 300 = 0x012C is stored as 2C 01.
  std::string s;
  for (unsigned t : tiles) {
    s.push_back(static_cast<char>(t & 0xFF));
    s.push_back(static_cast<char>(t >> 8));
  }
  return s;
}

// `count` entries numbered from 1 (0 is what cells off the map show).
std::string numbered(size_t count) {
  // Just nine bits of n are kept, so no flip, palette or priority bit gets set. The numbers wrap:
  // 511 is stored as FF 01, and 512 as 00 00 again. nameTableFor masks its numbers in the same
  // way.
  std::string s;
  for (size_t n = 1; n <= count; ++n) s += runner::bytes({int(n & 0xFF), int(n >> 8 & 0x01)});
  return s;
}

// The file names matter, since smsview goes by the extension: in.psgcompr and in.stmcompr are
// unpacked, while in.ptn and in.names are taken as raw bytes.
Inputs writeInputs(const runner::TempDir& dir, const std::string& patterns,
                   const std::string& palette, const std::string& names,
                   const std::string& namesFile = "in.names", const std::string& patternsFile = "in.ptn") {
  Inputs in{dir.file(patternsFile), dir.file("in.pal"), dir.file(namesFile)};
  runner::writeFile(in.patterns, patterns);
  runner::writeFile(in.palette, palette);
  runner::writeFile(in.names, names);
  return in;
}

// Options go in front of --rom and the operands here. The refusal tests build their own command
// line with the options last, so smsview is run with both orders.
runner::Result buildRom(const Inputs& in, const std::string& rom,
                        std::vector<std::string> options = {}) {
  options.insert(options.end(), {"--rom", rom, in.patterns, in.palette, in.names});
  return runner::run(SMSVIEW_BIN, options);
}

// Goes through unsigned char because a plain char may be signed: 0xFF would then become -1 and
// spoil the checksum and the words built from it.
unsigned byteAt(const std::string& s, size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// Low byte first, as the Z80 stores words: the bytes 34 12 give 0x1234.
unsigned wordAt(const std::string& s, size_t i) { return byteAt(s, i) | byteAt(s, i + 1) << 8; }

// What the viewer's code copies, by the VDP address word it sends first:
// the load list at 0x0010, six entries of length, source and address.
std::map<unsigned, std::string> blocksOf(const std::string& rom) {
  std::map<unsigned, std::string> blocks;
  for (size_t entry = 0x0010; entry < 0x0010 + 6 * 6; entry += 6) {
    unsigned length = wordAt(rom, entry);
    // A length of 0 ends the list before its sixth entry, so a ROM with three blocks gives a map
    // of three. Two entries with the same address word would leave just the later one in the map.
    if (length == 0) break;
    // The source counts from the start of the ROM, so it serves directly as an offset into the
    // file.
    blocks[wordAt(rom, entry + 4)] = rom.substr(wordAt(rom, entry + 2), length);
  }
  return blocks;
}

// Base of the suites that need a ROM to be built. The option and command tests further down do not
// derive from it, so they still run where sdcc is not installed.
class SmsviewRom : public viewerChecks::NeedsViewerCode {};

struct Header {
  const char* name;
  std::vector<std::string> options;
  std::string palette;
  unsigned lastByte;  // region and size code
  // All that must reach colour RAM, 32 bytes on the Master System and 64 on the Game Gear. A file
  // with one palette is filled up with zero bytes, which are black.
  std::string colourRam;
  size_t firstCell;   // where the one row of 20 entries lands in the name table
};

// Google Test finds this overload by the argument's type and prints the case's name in its
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const Header& h, std::ostream* os) { *os << h.name; }

class SmsviewHeader : public SmsviewRom, public testing::WithParamInterface<Header> {};

TEST_P(SmsviewHeader, HoldsSegaMarkChecksumAndTheFilesBlocks) {
  const Header& h = GetParam();
  runner::TempDir dir;
  // Three tiles, and one row of 20 entries. The high bytes of these entries are 10, 24, 38 and so
  // on, all even, so bit 8 of each tile number is 0 and the base works out as 0.
  std::string patterns = pattern(96), names = pattern(40);
  Inputs in = writeInputs(dir, patterns, h.palette, names);
  std::vector<std::string> options = h.options;
  options.insert(options.end(), {"--width", "20"});
  runner::Result r = buildRom(in, dir.file("v.sms"), options);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string rom = runner::readFile(dir.file("v.sms"));
  ASSERT_EQ(rom.size(), romSize);
  EXPECT_EQ(rom.substr(headerAt, 8), "TMR SEGA");
  // The checksum covers the bytes before the header, 0x0000 to 0x7FEF, and keeps the low 16 bits
  // of their sum.
  unsigned sum = 0;
  for (size_t i = 0; i < headerAt; ++i) sum += byteAt(rom, i);
  EXPECT_EQ(wordAt(rom, 0x7FFA), sum & 0xFFFF);
  // The high four bits tell console and region, the low four the size: 0x4C and 0x7C differ in the
  // first and share the C for 32 KB.
  EXPECT_EQ(byteAt(rom, 0x7FFF), h.lastByte);
  std::map<unsigned, std::string> blocks = blocksOf(rom);
  // Tiles, name table and colours. The count has to be taken before the lookups below, because
  // operator[] on a map adds an empty block for a key it does not find.
  EXPECT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0x4000], patterns);  // base 0: one entry below tile 256
  std::string nameTable(32 * 24 * 2, '\0');
  // firstCell counts entries of 2 bytes: on the Game Gear it is 3 * 32 + 6 = 102, so the row
  // starts at byte 204. As many bytes are replaced as put in, so the table keeps its 1536 bytes
  // and the other cells stay entry 0.
  nameTable.replace(2 * h.firstCell, names.size(), names);
  EXPECT_EQ(blocks[nameTableBlock], nameTable);
  EXPECT_EQ(blocks[colourBlock], h.colourRam);
}

INSTANTIATE_TEST_SUITE_P(
    Consoles, SmsviewHeader,
    testing::Values(
        // Export Master System, 32 KB; a 16-byte palette leaves the sprite
        // palette black.
        Header{"MasterSystem", {}, pattern(16), 0x4C, pattern(16) + std::string(16, '\0'), 0},
        // Game Gear international; one palette of 16 two-byte colours. The
        // map starts at the window's first cell, (6, 3).
        Header{"GameGear", {"--gg"}, pattern(32), 0x7C, pattern(32) + std::string(32, '\0'), 3 * 32 + 6},
        Header{"GameGearBothPalettes", {"--gg"}, pattern(64), 0x7C, pattern(64), 3 * 32 + 6}),
    [](const testing::TestParamInfo<Header>& info) { return info.param.name; });

// The tiles that fit from the base tile up to tile 447 (VRAM 0x3800, the
// name table), with the base given or worked out from the name table.
struct TileRoom {
  const char* name;
  std::vector<std::string> options;
  std::string names;
  // tilesLoaded is the smaller of tilesInFile and 448 - base: from base 256, 193 tiles are cut to
  // 192, and from base 100 all 348 fit.
  size_t tilesInFile, tilesLoaded;
  unsigned base;
  const char* warning;  // after "smsview: warning: PATTERNS: "; empty for none
};

void PrintTo(const TileRoom& t, std::ostream* os) { *os << t.name; }

class SmsviewTileRoom : public SmsviewRom, public testing::WithParamInterface<TileRoom> {};

TEST_P(SmsviewTileRoom, TilesLoadedUpToTheNameTable) {
  const TileRoom& t = GetParam();
  runner::TempDir dir;
  // A 256-byte palette: only its first 32 bytes fit in colour RAM.
  std::string patterns = pattern(t.tilesInFile * tileBytes), palette(256, '\x15');
  // None of these 32 bytes is 0x15, so colours taken from further on in the file would show. No
  // message is expected about the 224 bytes left out.
  palette.replace(0, 32, pattern(32));
  Inputs in = writeInputs(dir, patterns, palette, t.names);
  runner::Result r = buildRom(in, dir.file("v.sms"), t.options);
  ASSERT_EQ(r.status, 0) << r.err;
  // *t.warning is the first character, zero for an empty string, and then standard error must be
  // empty too. Otherwise the warning must be the whole of it.
  std::string warning = *t.warning ? "smsview: warning: " + in.patterns + ": " + t.warning + "\n" : "";
  EXPECT_EQ(r.err, warning);
  std::map<unsigned, std::string> blocks = blocksOf(runner::readFile(dir.file("v.sms")));
  // Bases up to 447 give addresses up to 0x37E0, which leave the command bits alone: base 100
  // gives 0x4000 | 0x0C80 = 0x4C80.
  EXPECT_EQ(blocks[0x4000 | t.base * 32], patterns.substr(0, t.tilesLoaded * tileBytes));
  EXPECT_EQ(blocks[colourBlock], palette.substr(0, 32));
}

// Bases 0 and 100 each have a file that just fits and one a tile longer (448 and 449, 348 and
// 349), so the limit is met from both sides. In DefaultBase0 the entry below 256 stands in the
// middle, so looking at the first or last entry alone would give the wrong base.
INSTANTIATE_TEST_SUITE_P(
    Bases, SmsviewTileRoom,
    testing::Values(
        // Every entry selects tile 256 or more: base 256, room for 192.
        TileRoom{"DefaultBase256", {}, entries({256, 511, 300}), 193, 192, 256,
                 "only the first 192 tiles are loaded, as tiles 256-447; "
                 "tiles 448-511 share VRAM with the name table"},
        TileRoom{"EmptyNameTableKeepsBase256", {}, "", 193, 192, 256,
                 "only the first 192 tiles are loaded, as tiles 256-447; "
                 "tiles 448-511 share VRAM with the name table"},
        // One entry below 256: base 0, room for 448.
        TileRoom{"DefaultBase0", {}, entries({256, 255, 300}), 449, 448, 0,
                 "only the first 448 tiles are loaded, as tiles 0-447; "
                 "tiles 448-511 share VRAM with the name table"},
        TileRoom{"DefaultBase0Holds448", {}, entries({0}), 448, 448, 0, ""},
        TileRoom{"Base0OverridesDefault256", {"--base", "0"}, entries({256}), 448, 448, 0, ""},
        TileRoom{"Base256OverridesDefault0", {"--base", "256"}, entries({1}), 193, 192, 256,
                 "only the first 192 tiles are loaded, as tiles 256-447; "
                 "tiles 448-511 share VRAM with the name table"},
        TileRoom{"Base100Holds348", {"--base", "100"}, entries({100}), 348, 348, 100, ""},
        TileRoom{"Base447HoldsOne", {"--base", "447"}, entries({447}), 2, 1, 447,
                 "only the first tile is loaded, as tile 447; "
                 "tiles 448-511 share VRAM with the name table"},
        // Read as octal, 00100 would leave room for 384 tiles.
        TileRoom{"LeadingZerosAreDecimal", {"--base", "00100"}, entries({100}), 349, 348, 100,
                 "only the first 348 tiles are loaded, as tiles 100-447; "
                 "tiles 448-511 share VRAM with the name table"},
        // A tile number has 9 bits: 512 tiles is the most a file may hold.
        TileRoom{"Holds512InTheFile", {}, entries({0}), 512, 448, 0,
                 "only the first 448 tiles are loaded, as tiles 0-447; "
                 "tiles 448-511 share VRAM with the name table"}),
    [](const testing::TestParamInfo<TileRoom>& info) { return info.param.name; });

// The part of a map that the screen shows, in the name table where the
// console's window begins, cells the map does not reach holding entry 0.
struct Part {
  // width, x, y and gameGear repeat what options tells smsview, or its defaults of 32 and 0,0,
  // because nameTableFor works from these fields alone. Whoever changes one side must change the
  // other.
  const char* name;
  std::vector<std::string> options;
  size_t entries;  // numbered from 1, so every cell's origin shows
  int width;       // entries a row
  int x, y;        // the first cell shown
  bool gameGear;
  const char* note;  // after "smsview: note: NAMES: "; empty for none
};

void PrintTo(const Part& p, std::ostream* os) { *os << p.name; }

// The name table worked out cell by cell.
std::string nameTableFor(const Part& p) {
  // The Game Gear shows the middle 20 x 18 cells of the 32 x 24 table, so its window starts at
  // column (32 - 20) / 2 = 6 and row (24 - 18) / 2 = 3.
  const int across = p.gameGear ? 20 : 32, down = p.gameGear ? 18 : 24;
  const int left = p.gameGear ? 6 : 0, top = p.gameGear ? 3 : 0;
  std::string table(32 * 24 * 2, '\0');
  for (int row = 0; row < down; ++row) {
    for (int column = 0; column < across; ++column) {
      const long n = long(p.y + row) * p.width + p.x + column;  // 0-based entry
      // The column needs its own check: in a map 20 wide, column 20 of row 0 has n = 20, which is
      // really the first entry of row 1. The entry count takes care of missing rows and of a last
      // row that stops short.
      const bool onMap = p.x + column < p.width && size_t(n) < p.entries;
      const size_t to = 2 * size_t((top + row) * 32 + left + column);
      if (!onMap) continue;
      // Entry n holds the number n + 1, as numbered() wrote it. For --at 100,5 in a map 256 wide,
      // the first cell shown is n = 5 * 256 + 100 = 1380, so the number is 1381 = 0x565 and the
      // bytes are 65 01.
      table[to] = char((n + 1) & 0xFF);
      table[to + 1] = char((n + 1) >> 8 & 0x01);
    }
  }
  return table;
}

class SmsviewMapPart : public SmsviewRom, public testing::WithParamInterface<Part> {};

TEST_P(SmsviewMapPart, PlacedInTheNameTable) {
  const Part& p = GetParam();
  runner::TempDir dir;
  // The palette's length follows the console, because smsview refuses a Game Gear palette that is
  // not 32 or 64 bytes long.
  Inputs in = writeInputs(dir, pattern(32), pattern(p.gameGear ? 32 : 16), numbered(p.entries));
  runner::Result r = buildRom(in, dir.file("v.sms"), p.options);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string note = *p.note ? "smsview: note: " + in.names + ": " + p.note + "\n" : "";
  EXPECT_EQ(r.err, note);
  std::map<unsigned, std::string> blocks = blocksOf(runner::readFile(dir.file("v.sms")));
  EXPECT_EQ(runner::hex(blocks[nameTableBlock]), runner::hex(nameTableFor(p)));
}

// A note is due when part of the map stays off the screen, not when the map is smaller than the
// window. From 250,30 in a 256 x 40 map, 256 - 250 = 6 columns and 40 - 30 = 10 rows are left. The
// width 0256 in that case must be read as decimal: as octal it would be 174, and column 250 would
// lie outside the map.
INSTANTIATE_TEST_SUITE_P(
    Maps, SmsviewMapPart,
    testing::Values(
        Part{"OneScreen", {}, 32 * 24, 32, 0, 0, false, ""},
        Part{"ShortLastRowLeavesEntry0", {}, 32 * 3 + 5, 32, 0, 0, false, ""},
        Part{"TallerCut", {}, 32 * 28, 32, 0, 0, false,
             "the map is 32 x 28 cells; the screen shows 32 x 24 of them, from cell 0,0"},
        Part{"NarrowRows", {"--width", "20"}, 20 * 24, 20, 0, 0, false, ""},
        Part{"OneEntryARow", {"--width", "1"}, 30, 1, 0, 0, false,
             "the map is 1 x 30 cells; the screen shows 1 x 24 of them, from cell 0,0"},
        Part{"WiderCut", {"--width", "33"}, 33 * 24, 33, 0, 0, false,
             "the map is 33 x 24 cells; the screen shows 32 x 24 of them, from cell 0,0"},
        Part{"AtInAWideMap", {"--width", "256", "--at", "100,5"}, 256 * 40, 256, 100, 5, false,
             "the map is 256 x 40 cells; the screen shows 32 x 24 of them, from cell 100,5"},
        Part{"AtNearTheCorner", {"--width", "0256", "--at", "250,30"}, 256 * 40, 256, 250, 30, false,
             "the map is 256 x 40 cells; the screen shows 6 x 10 of them, from cell 250,30"},
        Part{"GameGearWindow", {"--gg", "--width", "20"}, 20 * 18, 20, 0, 0, true, ""},
        Part{"GameGearCut", {"--gg"}, 32 * 24, 32, 0, 0, true,
             "the map is 32 x 24 cells; the Game Gear's screen shows 20 x 18 of them, from cell 0,0"},
        Part{"GameGearAt", {"--gg", "--at", "12,6"}, 32 * 24, 32, 12, 6, true,
             "the map is 32 x 24 cells; the Game Gear's screen shows 20 x 18 of them, from cell 12,6"}),
    [](const testing::TestParamInfo<Part>& info) { return info.param.name; });

// A refused run: one line, exit status 1, and the ROM output left as it was.
struct Refusal {
  const char* name;
  std::vector<std::string> options;  // after the operands
  std::string patterns, palette, names;
  const char* namesFile;
  std::string message;  // after "smsview: "; PATTERNS, PALETTE, NAMES stand for the paths
  // Comes last with a default, so that cases with raw patterns can leave it out.
  const char* patternsFile = "in.ptn";
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

std::string withPaths(std::string message, const Inputs& in) {
  // The first pair alone spells out its type, and the element type of the list is deduced from it.
  for (const auto& [word, path] : {std::pair<std::string, std::string>{"PATTERNS", in.patterns},
                                   {"PALETTE", in.palette}, {"NAMES", in.names}}) {
    // The search goes on behind the path just put in. Starting again from the same place would
    // replace without end if a path itself held the word.
    for (size_t at = message.find(word); at != std::string::npos; at = message.find(word, at + path.size())) {
      message.replace(at, word.size(), path);
    }
  }
  return message;
}

class SmsviewRefuses : public SmsviewRom, public testing::WithParamInterface<Refusal> {};

TEST_P(SmsviewRefuses, WithOneLineAndNothingWritten) {
  const Refusal& c = GetParam();
  runner::TempDir dir;
  Inputs in = writeInputs(dir, c.patterns, c.palette, c.names, c.namesFile, c.patternsFile);
  std::string rom = dir.file("v.sms");
  // The output exists before the run, so creating it afresh, emptying it or deleting it would all
  // show when it is read back.
  runner::writeFile(rom, "keep");
  std::vector<std::string> args{"--rom", rom, in.patterns, in.palette, in.names};
  args.insert(args.end(), c.options.begin(), c.options.end());
  runner::Result r = runner::run(SMSVIEW_BIN, args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The whole of standard error is compared, so a second line, or a warning ahead of the refusal,
  // fails the test as well.
  EXPECT_EQ(r.err, "smsview: " + withPaths(c.message, in) + "\n");
  EXPECT_EQ(runner::readFile(rom), "keep");
}

std::string hexBytes(std::initializer_list<int> values) { return runner::bytes(values); }

// The worked examples of the two formats: 2 tiles, and a map 8 entries wide.
const std::string psgTwoTiles = hexBytes({0x02, 0x00, 0xe4, 0x18, 0x24, 0x42, 0x81, 0xff, 0x7e, 0x3c, 0x5a,
                                          0x10, 0xa2, 0xfc, 0x3c, 0x42, 0x81, 0x20, 0xef, 0xff, 0xff, 0x99});
// The refusal cases rely on the lengths of these two streams, 22 and 18 bytes. Cut by one byte
// they must fail at byte 21 and byte 17, where the data runs out. With a byte added they must fail
// at byte 22 and byte 18, the place of the extra one.
const std::string stmWidth8 = hexBytes({0x08, 0x05, 0x00, 0x0b, 0x10, 0x16, 0x04, 0x05, 0x0c,
                                        0x07, 0x09, 0x0b, 0x82, 0x07, 0xfe, 0x01, 0x03, 0x00});

// The size limits are tried with a file just past them: 512 * 32 + 1 pattern bytes, 257 colour
// bytes, one entry more than 2048 rows. The overlong .psgcompr has 2 + 33 * 512 + 1 bytes, and the
// message names byte 16898, its last. Zx7MapOfAnOddLength is a file of 4 bytes, an even number, so
// the odd length in its message is that of the unpacked map.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SmsviewRefuses,
    testing::Values(
        Refusal{"OddLength", {}, pattern(32), pattern(16), pattern(65), "in.names",
                "NAMES: odd length; name-table entries are 2 bytes each"},
        Refusal{"MoreThan2048Rows", {}, pattern(32), pattern(16), pattern(2 * 32 * 2048 + 2), "in.names",
                "NAMES: more than 2048 rows of 32 name-table entries"},
        Refusal{"MoreThan2048RowsOf256", {"--width", "256"}, pattern(32), pattern(16),
                pattern(2 * 256 * 2048 + 2), "in.names", "NAMES: more than 2048 rows of 256 name-table entries"},
        Refusal{"MoreThan512Tiles", {}, pattern(512 * 32 + 1), pattern(16), pattern(64), "in.names",
                "PATTERNS: more than 512 tiles"},
        Refusal{"MoreThan256ColourBytes", {}, pattern(32), pattern(257), pattern(64), "in.names",
                "PALETTE: more than 256 colour bytes"},
        Refusal{"GameGearPaletteOf16", {"--gg"}, pattern(32), pattern(16), pattern(64), "in.names",
                "PALETTE: a Game Gear palette is 32 or 64 bytes (2 a colour), not 16"},
        Refusal{"GameGearPaletteOf48", {"--gg"}, pattern(32), pattern(48), pattern(64), "in.names",
                "PALETTE: a Game Gear palette is 32 or 64 bytes (2 a colour), not 48"},
        Refusal{"GameGearPaletteOver64", {"--gg"}, pattern(32), pattern(65), pattern(64), "in.names",
                "PALETTE: a Game Gear palette is 32 or 64 bytes (2 a colour), not more"},
        Refusal{"AtPastTheRightEdge", {"--at", "32,0"}, pattern(32), pattern(16), pattern(2 * 32 * 2),
                "in.names", "NAMES: --at 32,0 is outside the map of 32 x 2 cells"},
        Refusal{"AtPastTheLastRow", {"--width", "8", "--at", "0,3"}, pattern(32), pattern(16),
                pattern(2 * 8 * 3), "in.names", "NAMES: --at 0,3 is outside the map of 8 x 3 cells"},
        Refusal{"AtFarOutside", {"--at", "99999999999,0"}, pattern(32), pattern(16), pattern(64),
                "in.names", "NAMES: --at 99999999999,0 is outside the map of 32 x 1 cells"},
        Refusal{"PsgCutShort", {}, psgTwoTiles.substr(0, 21), pattern(16), pattern(64), "in.names",
                "PATTERNS: does not unpack as .psgcompr: byte 21: stream cut short", "in.psgcompr"},
        Refusal{"PsgBytesAfterTheLastTile", {}, psgTwoTiles + "\x01", pattern(16), pattern(64), "in.names",
                "PATTERNS: does not unpack as .psgcompr: byte 22: bytes after the last tile", "in.psgcompr"},
        Refusal{"PsgCount0", {}, hexBytes({0x00, 0x00}), pattern(16), pattern(64), "in.names",
                "PATTERNS: does not unpack as .psgcompr: byte 0: tile count 0 (the loader would decode "
                "65536 tiles)", "in.psgcompr"},
        Refusal{"PsgCopyOfALaterPlane", {}, hexBytes({0x01, 0x00, 0x80, 0x01}), pattern(16), pattern(64),
                "in.names",
                "PATTERNS: does not unpack as .psgcompr: byte 3: copy from a plane not yet written in this tile", "in.psgcompr"},
        Refusal{"PsgLongerThan512Tiles", {}, std::string(2 + 33 * 512 + 1, '\0'), pattern(16), pattern(64),
                "in.names",
                "PATTERNS: does not unpack as .psgcompr: byte 16898: longer than any file of at most 512 tiles", "in.psgcompr"},
        Refusal{"StmCutShort", {}, pattern(32), pattern(16), stmWidth8.substr(0, 17), "in.stmcompr",
                "NAMES: does not unpack as .stmcompr: byte 17: stream cut short"},
        Refusal{"StmBytesAfterTheEnd", {}, pattern(32), pattern(16), stmWidth8 + '\0', "in.stmcompr",
                "NAMES: does not unpack as .stmcompr: byte 18: bytes after the end byte"},
        Refusal{"StmEmpty", {}, pattern(32), pattern(16), "", "in.stmcompr",
                "NAMES: does not unpack as .stmcompr: byte 0: stream cut short"},
        // Every other format tilemap writes, each refused where it fails.
        Refusal{"Zx7CutShort", {}, hexBytes({0x11, 0x25}), pattern(16), pattern(64), "in.names",
                "PATTERNS: does not unpack as .zx7: byte 2: the stream is cut short", "in.zx7"},
        Refusal{"AplibCutShort", {}, hexBytes({0x41, 0x51}), pattern(16), pattern(64), "in.names",
                "PATTERNS: does not unpack as .aplib: byte 2: the stream is cut short", "in.aplib"},
        Refusal{"Stc0CutInsideAGroup", {}, hexBytes({0x55, 0x01, 0x02}), pattern(16), pattern(64),
                "in.names", "PATTERNS: does not unpack as .stc0compr: byte 3: cut short inside a group's raw bytes",
                "in.stc0compr"},
        Refusal{"Stc4ReadsTheBufferFirst", {}, hexBytes({0x02, 0x00}), pattern(16), pattern(64), "in.names",
                "PATTERNS: does not unpack as .stc4compr: byte 0: reads the buffer before any group wrote it: "
                "depends on the loader's earlier state", "in.stc4compr"},
        Refusal{"TwoBitOddSize", {}, hexBytes({0x01, 0x02, 0x03}), pattern(16), pattern(64), "in.names",
                "PATTERNS: does not unpack as .2bpp: byte 2: odd size: the loader would run on through 32768 rows",
                "in.2bpp"},
        Refusal{"OneBitWithoutItsColours", {}, pattern(8), pattern(16), pattern(64), "in.names",
                "PATTERNS: a .1bpp file holds no colours: give the two it was written for with "
                "--1bpp COLOR0,COLOR1 (tilemap --sizes names them)", "in.1bpp"},
        Refusal{"OneBitColourPast15", {"--1bpp", "2,16"}, pattern(8), pattern(16), pattern(64), "in.names",
                "--1bpp must be two pixel values from 0 to 15, COLOR0,COLOR1, not '2,16'", "in.1bpp"},
        Refusal{"Zx7MapOfAnOddLength", {}, pattern(32), pattern(16), hexBytes({0x00, 0x80, 0x00, 0x40}),
                "in.zx7", "NAMES: odd length; name-table entries are 2 bytes each"},
        // 65 copies of one word a command: 8066 commands reach 524288 entries.
        Refusal{"StmMoreThan2048RowsOf256", {}, pattern(32), pattern(16),
                std::string(1, '\0') + [] {
                  std::string runs;
                  // Commands take 2 bytes each after the first byte. 8065 of them make 8065 * 65 =
                  // 524225 entries, which still fit, and the next makes 524290. That one starts at
                  // byte 1 + 2 * 8065 = 16131, the offset in the message. A further command
                  // follows it, so the stream does not end right at the limit.
                  for (int n = 0; n < 8067; ++n) runs += "\xFD\x01";
                  return runs + '\0';
                }(),
                "in.stmcompr", "NAMES: does not unpack as .stmcompr: byte 16131: more than 524288 entries"},
        Refusal{"StmWidthIsTheStreams", {"--width", "32"}, pattern(32), pattern(16), stmWidth8, "in.stmcompr",
                "NAMES: a .stmcompr map holds its own width, 8 entries, not --width 32"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// The compressed files' worked examples, unpacked the way the console's
// loaders unpack them.
TEST_F(SmsviewRom, CompressedInputsUnpackToTheirTilesAndEntries) {
  runner::TempDir dir;
  std::string patterns = dir.file("in.psgcompr"), palette = dir.file("in.pal"), names = dir.file("in.stmcompr");
  runner::writeFile(patterns, psgTwoTiles);
  runner::writeFile(palette, pattern(16));
  runner::writeFile(names, stmWidth8);
  // No --width is given: the 8 entries a row come from the .stmcompr stream, which refuses a
  // --width that differs, as StmWidthIsTheStreams shows.
  runner::Result r = runner::run(SMSVIEW_BIN, {"--rom", dir.file("v.sms"), patterns, palette, names});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::map<unsigned, std::string> blocks = blocksOf(runner::readFile(dir.file("v.sms")));
  // The stream keeps the eight rows of a plane together, while video memory holds the four planes
  // of a row together. The bytes 18 24 42 81 ff 7e 3c 5a, which start at byte 3 of psgTwoTiles,
  // therefore come out at places 0, 4, 8 and so on up to 28. In this first tile plane 1 is the
  // inverse of plane 0 (18 and e7), plane 2 is all ff and plane 3 all 00.
  EXPECT_EQ(runner::hex(blocks[0x4000]),
            runner::hex(hexBytes({0x18, 0xe7, 0xff, 0x00, 0x24, 0xdb, 0xff, 0x00, 0x42, 0xbd, 0xff, 0x00,
                                  0x81, 0x7e, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0x7e, 0x81, 0xff, 0x00,
                                  0x3c, 0xc3, 0xff, 0x00, 0x5a, 0xa5, 0xff, 0x00, 0x3c, 0x3c, 0x00, 0x99,
                                  0x3c, 0x3c, 0x00, 0x99, 0x3c, 0x3c, 0x00, 0x99, 0x3c, 0xff, 0x00, 0x99,
                                  0x3c, 0x3c, 0x00, 0x99, 0x3c, 0x3c, 0x00, 0x99, 0x42, 0x42, 0x00, 0x99,
                                  0x81, 0x81, 0x00, 0x99})));
  // Two rows of 8 entries, at the name table's top-left.
  const unsigned words[16] = {0x0000, 0x0000, 0x0000, 0x0010, 0x0011, 0x0012, 0x0013, 0x0205,
                              0x0007, 0x0009, 0x000B, 0x10FE, 0x10FF, 0x1100, 0x1103, 0x1103};
  std::string table(32 * 24 * 2, '\0');
  for (int i = 0; i < 16; ++i) {
    // The map is 8 wide but the table 32, so the second row starts at cell 32, not 8. Entry 9 goes
    // to cell 9 / 8 * 32 + 9 % 8 = 33, bytes 66 and 67. Cells 8 to 31 of both rows keep entry 0.
    size_t to = 2 * size_t(i / 8 * 32 + i % 8);
    table[to] = char(words[i] & 0xFF);
    table[to + 1] = char(words[i] >> 8);
  }
  EXPECT_EQ(runner::hex(blocks[nameTableBlock]), runner::hex(table));
}

// An empty name table is refused for a screenshot, yet a ROM can be built from one, as
// EmptyNameTableKeepsBase256 shows.
TEST_F(SmsviewRom, EmptyMapHasNoScreenshot) {
  runner::TempDir dir;
  Inputs in = writeInputs(dir, pattern(32), pattern(16), "");
  runner::Result r = runner::run(SMSVIEW_BIN, {"--screenshot", dir.file("s.png"), in.patterns, in.palette, in.names});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "smsview: " + in.names + ": the name table is empty: a screenshot of it would have no pixels\n");
  EXPECT_FALSE(runner::exists(dir.file("s.png")));
}

// /dev/zero as an input ends in a refusal at its limit, not in reading on.
TEST_F(SmsviewRom, EndlessInputsRefusedAtTheirLimits) {
  runner::TempDir dir;
  Inputs in = writeInputs(dir, pattern(32), pattern(16), pattern(64));
  struct Case {
    std::vector<std::string> operands;
    std::string message;
  };
  // Each operand in turn is /dev/zero while the other two are ordinary files within their limits,
  // so the refusal has to come from that one. The map's message speaks of rows of 32 because no
  // --width is given.
  for (const Case& c : {Case{{"/dev/zero", in.palette, in.names}, "/dev/zero: more than 512 tiles"},
                        Case{{in.patterns, "/dev/zero", in.names}, "/dev/zero: more than 256 colour bytes"},
                        Case{{in.patterns, in.palette, "/dev/zero"},
                             "/dev/zero: more than 2048 rows of 32 name-table entries"}}) {
    std::vector<std::string> args{"--rom", dir.file("v.sms")};
    args.insert(args.end(), c.operands.begin(), c.operands.end());
    runner::Result r = runner::run(SMSVIEW_BIN, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "smsview: " + c.message + "\n");
  }
  // One check serves all three runs, since they name the same output and nothing created it
  // beforehand.
  EXPECT_FALSE(runner::exists(dir.file("v.sms")));
}

struct OptionRefusal {
  const char* name;
  std::vector<std::string> options;  // put after the operands
  std::string message;
};

void PrintTo(const OptionRefusal& r, std::ostream* os) { *os << r.name; }

class SmsviewRefusesOption : public testing::TestWithParam<OptionRefusal> {};

// Refused before any input is read: no viewer code is needed.
TEST_P(SmsviewRefusesOption, WithOneMessage) {
  runner::TempDir dir;
  Inputs in = writeInputs(dir, pattern(32), pattern(16), pattern(64));
  std::string rom = dir.file("v.sms");
  runner::writeFile(rom, "keep");
  std::vector<std::string> args{"--rom", rom, in.patterns, in.palette, in.names};
  // The options come last so that a case can end the command line with an option that lacks its
  // value: after a lone --base there must be no operand it could take instead. It also makes
  // "more" a fourth operand.
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  runner::Result r = runner::run(SMSVIEW_BIN, args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "smsview: " + GetParam().message + "\n");
  EXPECT_EQ(runner::readFile(rom), "keep");
}

// The message must quote the value just as it was typed, so '+5' and ' 5' have to come back with
// their sign and space.
OptionRefusal base(const char* name, const char* value) {
  return {name, {"--base", value}, std::string("--base must be a tile number from 0 to 447, not '") + value + "'"};
}

OptionRefusal width(const char* name, const char* value) {
  return {name, {"--width", value},
          std::string("--width must be a number of entries from 1 to 256, not '") + value + "'"};
}

// These cases are about the form of X,Y alone. A well-formed cell that lies outside the map,
// however large its numbers, is refused only against the map's size, as in AtFarOutside.
OptionRefusal at(const char* name, const char* value) {
  return {name, {"--at", value},
          std::string("--at must be a cell X,Y of the map (two numbers from 0), not '") + value + "'"};
}

// Plain decimal digits alone are accepted: a lenient number reader would take '+5', ' 5' or the 10
// of '10x'. Tiles 448 and 511 exist, but 448 * 32 = 0x3800 is where the name table begins. Twenty
// nines do not fit in 64 bits and must be refused, not wrapped into range. An empty value is
// quoted as '', while an option with nothing after it gets the message that it needs one.
INSTANTIATE_TEST_SUITE_P(
    Values, SmsviewRefusesOption,
    testing::Values(
        base("BaseNameTableTile448", "448"), base("BaseTile511", "511"), base("BaseNegative", "-1"),
        base("BasePlus", "+5"), base("BaseEmpty", ""), base("BaseLetters", "x"),
        base("BaseTrailingLetter", "10x"), base("BaseHexadecimal", "0x10"), base("BaseFraction", "1.5"),
        base("BaseSpace", " 5"), base("BaseBeyondAnyInteger", "99999999999999999999"),
        OptionRefusal{"BaseMissing", {"--base"}, "--base needs a tile number from 0 to 447"},
        width("Width0", "0"), width("Width257", "257"), width("WidthLetters", "wide"), width("WidthEmpty", ""),
        OptionRefusal{"WidthMissing", {"--width"}, "--width needs a number of entries from 1 to 256"},
        at("AtOneNumber", "3"), at("AtNegative", "-1,0"), at("AtSpace", "1, 2"), at("AtThreeNumbers", "1,2,3"),
        at("AtEmptyY", "4,"),
        OptionRefusal{"AtMissing", {"--at"}, "--at needs a cell X,Y of the map"},
        OptionRefusal{"ScreenshotMissing", {"--screenshot"}, "--screenshot needs a file name"},
        OptionRefusal{"Unknown", {"--zoom"}, "unknown option: --zoom (see --help)"},
        OptionRefusal{"FourOperands", {"more"}, "expected PATTERNS PALETTE NAMES, got 4 operands (see --help)"}),
    [](const testing::TestParamInfo<OptionRefusal>& info) { return info.param.name; });

// The patterns and the name table are there, so the message can only concern the palette. As a
// plain TEST this also runs without the viewer's code, and the missing file must be reported in
// that case too.
TEST(SmsviewCommand, MissingInputNamed) {
  runner::TempDir dir;
  Inputs in = writeInputs(dir, pattern(32), pattern(16), pattern(64));
  runner::Result r = runner::run(SMSVIEW_BIN, {"--rom", dir.file("v.sms"),
                                               in.patterns, dir.file("none.pal"), in.names});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "smsview: cannot read palette file: " + dir.file("none.pal") + "\n");
  EXPECT_FALSE(runner::exists(dir.file("v.sms")));
}

TEST(SmsviewCommand, HelpAndVersionOnStandardOutput) {
  runner::Result help = runner::run(SMSVIEW_BIN, {"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind from position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(help.out.rfind("Usage: smsview ", 0), 0u) << help.out;
  for (const char* option : {"--base N", "--width N", "--at X,Y", "--gg", "--screenshot FILE", "--rom FILE"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  runner::Result version = runner::run(SMSVIEW_BIN, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("smsview ") + SMS_VERSION + "\n");
  // Help and version belong on standard output with status 0. A wrong command line must leave that
  // stream empty and speak on standard error, so that a pipe does not take the message for a
  // result.
  runner::Result wrong = runner::run(SMSVIEW_BIN, {"one", "two"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "smsview: expected PATTERNS PALETTE NAMES, got 2 operands (see --help)\n");
}

TEST(SmsviewCommand, HelpThatCannotBeWrittenFails) {
  // Writing to /dev/full fails as if the disk were full. Output is usually buffered, so the error
  // may appear only when it is flushed, and a program that did not look would still end with 0.
  // The path of smsview is passed as $0, so it needs no quoting inside the script.
  runner::Result r = runner::run("/bin/sh", {"-c", std::string("\"$0\" --help >/dev/full"), SMSVIEW_BIN});
  EXPECT_EQ(r.status, 1);
}

}  // namespace
