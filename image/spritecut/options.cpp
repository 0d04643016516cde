// The command line, read with getopt_long as tilemap reads its own: options
// anywhere before "--", exactly three operands, numbers in decimal digits.
#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "console.hpp"
#include "spritecut.hpp"

namespace spritecut {
namespace {

// Turns argv into an Options and tells the caller whether to run, exit with a status or stop after
// a refusal. parseCommandLine loops over getopt_long and hands each result to take, which stores a
// flag or passes the value to a reader that checks its form first and its range second. Refusals
// go through refuse, which prints the message and returns false, and that false travels back up to
// become Parsed::refused. Rules that join several options wait until the loop has ended, and the
// three operand paths are stored last.
const char usageLine[] = "Usage: spritecut [OPTION]... SHEET TILES FRAMES\n";

// The limits quoted here are plain text, so a change to a range or default in the code below needs
// the same change here.
const char helpText[] =
    "Usage: spritecut [OPTION]... SHEET TILES FRAMES\n"
    "\n"
    "Cuts a sprite sheet (an 8-bit bitmap or an indexed PNG, both sides\n"
    "multiples of 8 pixels) into frames, each frame into Master System\n"
    "sprites, and writes the sprites' distinct tiles and one metasprite\n"
    "table per frame.\n"
    "\n"
    "  TILES   the distinct sprite patterns, 32 bytes a tile, numbered from\n"
    "          the base; compressed when the name ends in \".psgcompr\"\n"
    "  FRAMES  per frame the triples dx, dy (signed, from the origin to the\n"
    "          sprite's top-left) and tile, then 0x80: C source for SDCC and\n"
    "          a header beside it when the name ends in \".c\", else 16-bit\n"
    "          little-endian offsets of the tables, then the tables\n"
    "\n"
    "Index 0 is transparent when every index is 0 to 15 (they are then the\n"
    "sprite palette's entries); any other sheet is read by its colours.\n"
    "\n"
    "  -f, --frame=WxH      frame size in pixels (default: the whole sheet)\n"
    "      --tall           8 x 16 sprites (the console's tall sprite mode)\n"
    "  -o, --origin=X,Y     the frames' origin from each frame's top-left\n"
    "                       (default 0,0; negative allowed)\n"
    "  -b, --base=N         number of the first tile (0 to 255, default 0)\n"
    "  -p, --palette=FILE   also write the sprite palette (16 colour bytes)\n"
    "      --pack           cover each band of rows with as few sprites as\n"
    "                       possible instead of cutting on the 8-pixel grid\n"
    "  -h, --help           show this text\n"
    "      --version        show the version\n"
    "\n"
    "Nothing is written unless everything is: outputs are replaced only once\n"
    "all of them have been written.\n"
    "Exit status: 0 on success, 1 on any failure (message on standard error).\n";

// Starting at 256 keeps these values clear of every option letter and of getopt's own 1, ':' and
// '?', and lets seenOption tell them from a letter.
enum LongOnly { tallOption = 256, packOption, versionOption };

// With a null flag getopt_long returns the last field, the value take switches on. The all-zero
// entry ends the table for getopt_long and for optionName's loop.
const option longOptions[] = {
    {"frame", required_argument, nullptr, 'f'},
    {"tall", no_argument, nullptr, tallOption},
    {"origin", required_argument, nullptr, 'o'},
    {"base", required_argument, nullptr, 'b'},
    {"palette", required_argument, nullptr, 'p'},
    {"pack", no_argument, nullptr, packOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

// Leading '-': operands come back as option 1 in place, so options may
// follow them whatever POSIXLY_CORRECT says; ':' reports a missing value.
const char shortOptions[] = "-:f:o:b:p:h";

// The largest side a sheet may have (the PNG reader's limit).
constexpr int32_t largestSide = 16384;

// The result is false in every case, so a bool reader can print and fail in one return statement.
bool refuse(const std::string& reason, bool withUsage = false) {
  std::fprintf(stderr, "spritecut: %s\n%s", reason.c_str(), withUsage ? usageLine : "");
  return false;
}

// Maps a returned value back to its long name, so a missing value after -f is reported as
// '--frame'.
const char* optionName(int value) {
  for (const option* o = longOptions; o->name != nullptr; ++o) {
    if (o->val == value) return o->name;
  }
  return "?";
}

// Empty text fails too, which is what lets inRange look at text[0] and subtract '0' without checks
// of its own.
bool allDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A number already known to be digits, with an optional '-' before them.
bool inRange(const std::string& name, const std::string& text, int32_t low, int32_t high,
             int32_t& number) {
  const bool negative = text[0] == '-';
  int64_t n = 0;
  for (size_t at = negative ? 1 : 0; at < text.size() && n <= high - int64_t(low); ++at) {
    n = 10 * n + (text[at] - '0');
  }
  if (negative) n = -n;
  if (n < low || n > high) {
    return refuse(name + ": " + text + " is out of range (" + std::to_string(low) + " to " +
                  std::to_string(high) + ")");
  }
  // The narrowing fits because n lies between two int32_t bounds; on a refusal number keeps its
  // old value.
  number = int32_t(n);
  return true;
}

bool readBase(const char* text, int32_t& base) {
  // A minus sign fails the digit test, so "-1" is reported as not a decimal number, not as out of
  // range.
  if (!allDigits(text)) return refuse(std::string("--base: '") + text + "' is not a decimal number");
  return inRange("--base", text, 0, 255, base);
}

// WxH: two decimal numbers, each a multiple of 8 from 8 up.
bool readFrame(const std::string& text, Options& o) {
  // Without an 'x', w is the whole text and h is empty, so the digit test refuses it; "8x8x8"
  // fails as well, since h is then "8x8".
  const size_t cross = text.find('x');
  const std::string w = text.substr(0, cross);
  const std::string h = cross == std::string::npos ? "" : text.substr(cross + 1);
  if (!allDigits(w) || !allDigits(h)) {
    return refuse("--frame: '" + text + "' is not WxH (two decimal numbers of pixels)");
  }
  // The lower bound of 8 keeps an explicit 0 out, because a frameWidth of 0 means the whole sheet
  // to layoutOf.
  if (!inRange("--frame", w, 8, largestSide, o.frameWidth) ||
      !inRange("--frame", h, 8, largestSide, o.frameHeight)) {
    return false;
  }
  for (const std::string* side : {&w, &h}) {
    // Comparing addresses finds the number that belongs to this text, so 12x16 is refused with 12
    // named.
    if ((side == &w ? o.frameWidth : o.frameHeight) % 8 != 0) {
      return refuse("--frame: " + *side + " is not a multiple of 8");
    }
  }
  return true;
}

bool signedNumber(const std::string& text) {
  // Just one '-' is stripped: "-8" passes, while "--8" and a lone "-" fail.
  return allDigits(!text.empty() && text[0] == '-' ? text.substr(1) : text);
}

// X,Y: two decimal numbers, each may start with '-'.
bool readOrigin(const std::string& text, Options& o) {
  const size_t comma = text.find(',');
  const std::string x = text.substr(0, comma);
  const std::string y = comma == std::string::npos ? "" : text.substr(comma + 1);
  if (!signedNumber(x) || !signedNumber(y)) {
    return refuse("--origin: '" + text + "' is not X,Y (two decimal numbers, '-' allowed)");
  }
  // && stops at the first refusal, so two bad numbers give one message.
  return inRange("--origin", x, -largestSide, largestSide, o.originX) &&
         inRange("--origin", y, -largestSide, largestSide, o.originY);
}

// One option or operand; false when the command line is refused.
bool take(int value, const char* argument, const char* seen, Options& o,
          std::vector<std::string>& operands) {
  switch (value) {
    case 1: operands.emplace_back(argument); return true;
    case 'f': return readFrame(argument, o);
    case 'o': return readOrigin(argument, o);
    case 'b': return readBase(argument, o.base);
    // A repeated option overwrites the earlier value, so the last one wins.
    case 'p': o.palette = argument; return true;
    case tallOption: o.tall = true; return true;
    case packOption: o.pack = true; return true;
    case ':':
      // After ':' optopt holds the value of the option that lacks its argument.
      return refuse(std::string("option '--") + optionName(optopt) + "' needs a value", true);
    default:
      return refuse(std::string("invalid option '") + seen + "'", true);
  }
}

// The option as the user wrote it, for a message about it.
std::string seenOption(char** argv) {
  // An unknown letter is named alone, so "-xz" gives "-x". An unknown long option leaves optopt 0,
  // and "--help=1" or "--tall=1" leaves a known letter or a value from 256 up; these fall through
  // to the whole word, which optind has already passed. The + 2 skips the two leading mode
  // characters.
  if (optopt > 0 && optopt < 256 && std::strchr(shortOptions + 2, optopt) == nullptr) {
    return std::string("-") + char(optopt);
  }
  return argv[optind - 1];
}

// What --tall asks of the other options, once all of them are read.
bool checkTall(const Options& o) {
  if (!o.tall) return true;
  // Without --frame the height is 0 and passes here; layoutOf then checks the sheet's own height.
  if (o.frameHeight % 16 != 0) {
    return refuse("--frame: height " + std::to_string(o.frameHeight) +
                  " is not a multiple of 16, as --tall needs");
  }
  if (o.base % 2 != 0) {
    return refuse("--base: " + std::to_string(o.base) +
                  " is odd; with --tall a pair's top tile has an even number");
  }
  return true;
}

}  // namespace

Parsed parseCommandLine(int argc, char** argv, Options& options, int& status) {
  std::vector<std::string> operands;
  // Silences getopt's own messages, leaving refuse to word them.
  opterr = 0;
  int value;
  while ((value = getopt_long(argc, argv, shortOptions, longOptions, nullptr)) != -1) {
    // Answered at once, so whatever follows --help is not examined, though a bad option before it
    // is still refused.
    if (value == 'h' || value == versionOption) {
      status = common::printChecked(value == 'h' ? helpText : "spritecut " SMS_VERSION "\n") ? 0 : 1;
      return Parsed::answered;
    }
    // Must be read before the next getopt_long call changes optopt and optind.
    const std::string seen = value == '?' ? seenOption(argv) : "";
    if (!take(value, optarg, seen.c_str(), options, operands)) return Parsed::refused;
  }
  // What remains here followed "--", so words that start with '-' are operands too, added after
  // those already collected.
  for (int i = optind; i < argc; ++i) operands.emplace_back(argv[i]);
  if (operands.size() != 3) {
    refuse("expected SHEET TILES FRAMES, got " + std::to_string(operands.size()) +
               (operands.size() == 1 ? " operand" : " operands"),
           true);
    return Parsed::refused;
  }
  if (!checkTall(options)) return Parsed::refused;
  options.sheet = operands[0];
  options.tiles = operands[1];
  options.frames = operands[2];
  return Parsed::run;
}

}  // namespace spritecut
