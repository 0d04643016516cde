// The command line, read with getopt_long: options anywhere before "--",
// exactly three operands.
#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "tilemap.hpp"

namespace {

// Turns the command line into an Options and one of three outcomes: run, answered or refused.
// parseCommandLine loops over getopt_long and hands each value to take, which stores it in the
// Options or sets it aside as an operand. Operands are counted only after the loop, because
// --sizes changes how many are expected and may come last. Refusals go to standard error, help and
// version to standard output.
const char usageLine[] = "Usage: tilemap [OPTION]... IMAGE TILES MAP\n";
const char sizesUsageLine[] = "Usage: tilemap --sizes [OPTION]... IMAGE\n";

// The ranges quoted here are enforced elsewhere, such as 0 to 511 and 1 to 512 in take and indices
// 0 to 31 in colourCells, so they must change together. It is printed with fputs, so a percent
// sign would need no doubling.
const char helpText[] =
    "Usage: tilemap [OPTION]... IMAGE TILES MAP\n"
    "\n"
    "Cuts a picture (a Windows bitmap of 1, 4, 8, 24 or 32 bits per pixel, or\n"
    "a PNG of any kind), both sides multiples of 8 pixels, into its unique 8x8\n"
    "tiles and a Master System name table.\n"
    "\n"
    "  TILES  the new tiles, 32 bytes each (4 bit planes per row), in the\n"
    "         order they were made\n"
    "  MAP    one 16-bit little-endian entry per cell, rows of cells top to\n"
    "         bottom, each left to right: tile number in bits 0-8, H flip 9,\n"
    "         V flip 10, sprite palette 11, priority 12\n"
    "\n"
    "A cell reuses the lowest-numbered known tile equal to it as drawn, else\n"
    "flipped left to right, else upside down, else both.\n"
    "\n"
    "An indexed picture whose pixels use only indices 0 to 31 is read by its\n"
    "indices: an index is a palette entry, cells whose indices are all 16 to\n"
    "31 use the sprite palette, and a cell mixing the halves is refused. Any\n"
    "other picture is read by its colours: each becomes the nearest console\n"
    "colour, and up to 32 are shared out over the two palettes of 16, each\n"
    "cell taking the one that holds its colours (the background palette when\n"
    "both do); transparent pixels (alpha below 128) are entry 0 of both.\n"
    "\n"
    "The TILES path's ending picks the tile format: \".psgcompr\" (Phantasy\n"
    "Star Gaiden), \".stc0compr\", \".stc4compr\", \".zx7\", \".aplib\" (for\n"
    "the to-VRAM loader, or, with a warning, through RAM), \".1bpp\" (two\n"
    "pixel values: color0 the lower, color1 the higher), \".2bpp\" (pixel\n"
    "values 0 to 3); any other, raw. The MAP path's: \".stmcompr\" (STM,\n"
    "at most 256 cells wide), \".zx7\", \".aplib\"; any other, raw.\n"
    "\n"
    "  tilemap --sizes [OPTION]... IMAGE\n"
    "writes nothing and prints, for the tiles and then the map, one line per\n"
    "format, smallest first: \"tiles|map FORMAT SUFFIX SIZE [NOTE]\", SIZE in\n"
    "bytes, or \"-\" and the reason when the format cannot hold them.\n"
    "\n"
    "  -p, --palette=FILE         also write the palette: 16 colours, 32 when a\n"
    "                             cell uses the sprite palette\n"
    "      --palette-in=FILE      the palettes' order: a palette file of 16 or\n"
    "                             32 colours, or an indexed picture's table;\n"
    "                             reads the picture by its colours\n"
    "      --by-colour            read an indexed picture by its colours too\n"
    "      --exact-colours        refuse a colour that is not a console colour\n"
    "                             instead of warning that it was moved\n"
    "      --gg                   Game Gear colours (4 bits a channel; 2-byte\n"
    "                             palette entries, 0000BBBBGGGGRRRR)\n"
    "  -s, --tileset=FILE         tiles already in video memory, matched before\n"
    "                             new ones\n"
    "  -b, --base=N               number of the first tile (0 to 511, default 0)\n"
    "  -m, --max-tiles=N          refuse tile numbers from N up (1 to 512,\n"
    "                             default 448)\n"
    "      --no-flip              reuse a tile only when identical, never flipped\n"
    "      --priority             set the priority bit in every entry\n"
    "      --priority-mask=IMAGE  set it in each cell where IMAGE has a non-zero\n"
    "                             pixel\n"
    "      --sizes                print every format's size instead of writing\n"
    "  -h, --help                 show this text\n"
    "      --version              show the version\n"
    "\n"
    "Nothing is written unless everything is: outputs are replaced only once\n"
    "all of them have been written.\n"
    "Exit status: 0 on success, 1 on any failure (message on standard error).\n";

// Values start at 256, above any character, so they cannot collide with the short letters, the 1
// that marks an operand, or getopt's ':' and '?'. seenOption relies on the same boundary.
enum LongOnly {
  noFlipOption = 256,
  priorityOption,
  priorityMaskOption,
  versionOption,
  sizesOption,
  paletteInOption,
  byColourOption,
  exactColoursOption,
  gameGearOption,
};

// With a null flag pointer, getopt_long returns the last field, so --palette and -p reach the same
// case in take. The row of nulls ends the table for getopt_long and for the loop in optionName.
const option longOptions[] = {
    {"palette", required_argument, nullptr, 'p'},
    {"tileset", required_argument, nullptr, 's'},
    {"base", required_argument, nullptr, 'b'},
    {"max-tiles", required_argument, nullptr, 'm'},
    {"no-flip", no_argument, nullptr, noFlipOption},
    {"priority", no_argument, nullptr, priorityOption},
    {"priority-mask", required_argument, nullptr, priorityMaskOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {"palette-in", required_argument, nullptr, paletteInOption},
    {"by-colour", no_argument, nullptr, byColourOption},
    {"exact-colours", no_argument, nullptr, exactColoursOption},
    {"gg", no_argument, nullptr, gameGearOption},
    {"sizes", no_argument, nullptr, sizesOption},
    {nullptr, 0, nullptr, 0},
};

// Leading '-': operands come back as option 1 in place, so options may
// follow them whatever POSIXLY_CORRECT says; ':' reports a missing value.
const char shortOptions[] = "-:p:s:b:m:h";

// The return value lets parseCommandLine refuse in one statement; readNumber and take ignore it
// and return false instead.
Parsed refuse(const std::string& reason, bool withUsage) {
  std::fprintf(stderr, "tilemap: %s\n%s", reason.c_str(), withUsage ? usageLine : "");
  return Parsed::refused;
}

// The long name of an option, for messages.
const char* optionName(int value) {
  // Looks the value up in the table, so a bad -b is reported under its long name, --base.
  for (const option* o = longOptions; o->name != nullptr; ++o) {
    if (o->val == value) return o->name;
  }
  return "?";
}

// N: decimal digits and nothing else, from `low` to `high`.
bool readNumber(const char* text, int value, int32_t low, int32_t high,
                int32_t& number) {
  const std::string name = std::string("--") + optionName(value);
  const size_t length = std::strlen(text);
  // strspn counts the leading digits, so a sign, a space or "0x" makes it fall short of the
  // length. Empty text needs its own test, since 0 would equal 0.
  if (length == 0 || std::strspn(text, "0123456789") != length) {
    refuse(name + ": '" + text + "' is not a decimal number", false);
    return false;
  }
  int64_t n = 0;
  // Stops as soon as n passes high, so a long run of digits cannot overflow. With high 511,
  // "99999" goes 9, 99, 999 and stops there, already out of range. Leading zeros are accepted:
  // "007" is 7.
  for (const char* c = text; *c != '\0' && n <= high; ++c) n = 10 * n + (*c - '0');
  if (n < low || n > high) {
    refuse(name + ": " + text + " is out of range (" + std::to_string(low) +
               " to " + std::to_string(high) + ")",
           false);
    return false;
  }
  // Reached only by a valid number; a refused one leaves the option's earlier value untouched.
  number = int32_t(n);
  return true;
}

// One option or operand; false when the command line is refused.
bool take(int value, const char* argument, const char* seen, Options& o,
          std::vector<std::string>& operands) {
  // An option given twice keeps its last value, as each case simply overwrites the field.
  switch (value) {
    case 1: operands.emplace_back(argument); return true;
    case 'p': o.palette = argument; return true;
    case 's': o.tileset = argument; return true;
    case 'b': return readNumber(argument, value, 0, 511, o.base);
    case 'm': return readNumber(argument, value, 1, 512, o.maxTiles);
    case noFlipOption: o.flip = false; return true;
    case priorityOption: o.priority = true; return true;
    case priorityMaskOption: o.priorityMask = argument; return true;
    case paletteInOption: o.paletteIn = argument; return true;
    case byColourOption: o.byColour = true; return true;
    case exactColoursOption: o.exactColours = true; return true;
    case gameGearOption: o.gameGear = true; return true;
    case sizesOption: o.sizes = true; return true;
    // Here value is ':' itself, so the option that lacks its value has to be taken from optopt.
    case ':':
      refuse(std::string("option '--") + optionName(optopt) + "' needs a value", true);
      return false;
    // Takes '?', which getopt_long returns for an unknown option, an ambiguous abbreviation, or a
    // value given to an option that takes none.
    default:
      refuse(std::string("invalid option '") + seen + "'", true);
      return false;
  }
}

// The option as the user wrote it, for a message about it.
std::string seenOption(char** argv) {
  // For an unknown short letter optopt holds that letter, which matters in a cluster: at the x of
  // "-xp" optind has not yet moved past the word. --no-flip=1 leaves 256 in optopt and --help=1
  // leaves 'h', a known letter, so both fall through to the whole word. The + 2 skips the leading
  // "-:".
  if (optopt > 0 && optopt < 256 && std::strchr(shortOptions + 2, optopt) == nullptr) {
    return std::string("-") + char(optopt);
  }
  return argv[optind - 1];
}

}  // namespace

Parsed parseCommandLine(int argc, char** argv, Options& options) {
  std::vector<std::string> operands;
  // Silences getopt's own messages, so that errors appear only in this program's wording.
  opterr = 0;
  int value;
  while ((value = getopt_long(argc, argv, shortOptions, longOptions, nullptr)) != -1) {
    // Answered as soon as it is reached, whatever the operands; a bad option earlier on the line
    // is still refused first.
    if (value == 'h' || value == versionOption) {
      std::fputs(value == 'h' ? helpText : "tilemap " SMS_VERSION "\n", stdout);
      return Parsed::answered;
    }
    const std::string seen = value == '?' ? seenOption(argv) : "";
    // optarg is null for options without a value, and their cases in take do not read it.
    if (!take(value, optarg, seen.c_str(), options, operands)) return Parsed::refused;
  }
  // getopt_long stops at "--" and leaves the rest unread, so words after it are operands even when
  // they begin with '-'.
  for (int i = optind; i < argc; ++i) operands.emplace_back(argv[i]);
  if (options.sizes) {
    if (operands.size() != 1) {
      // Printed directly because refuse can only append the three-operand usage line.
      std::fprintf(stderr, "tilemap: expected IMAGE alone with --sizes, got %zu operands\n%s",
                   operands.size(), sizesUsageLine);
      return Parsed::refused;
    }
    options.image = operands[0];
    return Parsed::run;
  }
  if (operands.size() != 3) {
    return refuse("expected IMAGE TILES MAP, got " + std::to_string(operands.size()) +
                      (operands.size() == 1 ? " operand" : " operands"),
                  true);
  }
  options.image = operands[0];
  options.tiles = operands[1];
  options.map = operands[2];
  return Parsed::run;
}
