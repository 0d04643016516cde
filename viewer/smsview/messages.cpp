/*
 * Turns faults and notices into the text the user reads; the functions return strings and print
 * nothing. messageOf hands a fault to lineOf, which chooses by the fault's reason the function
 * that words it. That function fills its line from the path, text, number, detail or io of the
 * fault, and what each of these means depends on the reason, so the code that raises a fault and
 * the wording here must agree. Several switches word their last reason in the default branch, so a
 * new reason needs a case in lineOf and in the function it is sent to.
 */
#include "messages.hpp"

#include <cstring>

#include "data_folder.hpp"
#include "options.hpp"
#include "unpack.hpp"

namespace smsview {

// The limits are written out by hand here: 447 and 448 follow firstTileNotLoaded, 256 entries a
// row follows widestMap, and 32 x 24 and 20 x 18 follow the two windows in map_part.hpp. A change
// to any of those constants has to be made in this text too.
const char usageText[] =
    "Usage: smsview [options] PATTERNS PALETTE NAMES\n"
    "\n"
    "Builds a Master System ROM that shows the name table NAMES, drawn with the\n"
    "tile patterns PATTERNS and the colours PALETTE, and runs it in MAME.\n"
    "\n"
    "  PATTERNS  planar tile patterns, 32 bytes a tile, or in the format its\n"
    "            ending names (.psgcompr, .stc0compr, .stc4compr, .zx7, .aplib,\n"
    "            .1bpp, .2bpp); the file's tile 0 is loaded as the base tile,\n"
    "            and tiles from 448 on are left out\n"
    "  PALETTE   colour bytes (00BBGGRR); the first 32 go into colour RAM\n"
    "            (0-15 background, 16-31 sprite palette), missing ones black;\n"
    "            with --gg, 32 or 64 bytes of Game Gear colours\n"
    "            (0000BBBBGGGGRRRR, low byte first)\n"
    "  NAMES     name-table entries, 2 bytes each, low byte first, row by row\n"
    "            (.stmcompr: compressed, with its own width; .zx7, .aplib:\n"
    "            compressed)\n"
    "\n"
    "Options:\n"
    "  --base N           load the patterns from tile N on (0 to 447); by\n"
    "                     default 256 when every entry of NAMES selects tile\n"
    "                     256 or more, else 0\n"
    "  --width N          NAMES holds N entries a row (1 to 256; default 32)\n"
    "  --at X,Y           show the map from its cell X,Y on (default 0,0)\n"
    "  --gg               a Game Gear picture, on MAME's Game Gear\n"
    "  --1bpp A,B         the pixel values a .1bpp file's 0 and 1 bits stand for\n"
    "  --screenshot FILE  run headless and save the map's part of the screen\n"
    "                     (at most 256 x 192 pixels, 160 x 144 with --gg) as\n"
    "                     a PNG file\n"
    "  --rom FILE         save the ROM as FILE\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "The screen shows at most 32 x 24 cells of the map (20 x 18 with --gg).\n"
    "With neither --screenshot nor --rom the ROM opens in a MAME window (or\n"
    "mednafen's, without MAME). Needs MAME (Debian: apt-get install mame).\n";

// The parts are joined at compile time, so SMS_VERSION has to expand to a string literal.
const char versionText[] = "smsview " SMS_VERSION "\n";

namespace {

// Made from the constants the option parser checks against, so message and check stay in step: 448
// gives "from 0 to 447". These strings are built at start-up, before main, so no other file's
// static initialiser may ask for a message.
const std::string baseRange = "a tile number from 0 to " + std::to_string(firstTileNotLoaded - 1);
const std::string widthRange = "a number of entries from 1 to " + std::to_string(widestMap);

// An error number of 0 means no cause was recorded; strerror would describe it as a success.
std::string reason(int error) { return error ? std::strerror(error) : "unknown error"; }

// For a rejected value, f.text is the argument as it was typed, not the number read from it, so
// "4x" or an empty argument is quoted back unchanged.
std::string commandLine(const Fault& f) {
  switch (f.why) {
    case Why::usage:
      // f.number counts the operands given: 1 gives "got 1 operand", 0 and 2 give "operands".
      return "expected PATTERNS PALETTE NAMES, got " + std::to_string(f.number) + " operand" +
             (f.number == 1 ? "" : "s") + " (see --help)";
    case Why::unknownOption: return "unknown option: " + f.text + " (see --help)";
    case Why::badBase: return "--base must be " + baseRange + ", not '" + f.text + "'";
    case Why::badColors:
      return "--1bpp must be two pixel values from 0 to 15, COLOR0,COLOR1, not '" + f.text + "'";
    case Why::badWidth: return "--width must be " + widthRange + ", not '" + f.text + "'";
    case Why::badAt: return "--at must be a cell X,Y of the map (two numbers from 0), not '" + f.text + "'";
    // Why::needsValue leaves the switch here; its f.text is the option itself, which the lines
    // below compare.
    default: break;
  }
  if (f.text == "--base") return "--base needs " + baseRange;
  if (f.text == "--width") return "--width needs " + widthRange;
  if (f.text == "--at") return "--at needs a cell X,Y of the map";
  return f.text + " needs a file name";
}

std::string gameGearPalette(const Fault& f) {
  // A negative number stands for a size that is not known exactly and reads "not more"; 48 reads
  // "not 48".
  const std::string size = f.number < 0 ? "more" : std::to_string(f.number);
  return f.path + ": a Game Gear palette is 32 or 64 bytes (2 a colour), not " + size;
}

std::string input(const Fault& f) {
  switch (f.why) {
    case Why::cannotRead: return "cannot read " + f.text + " file: " + f.path;
    case Why::tooManyTiles: return f.path + ": more than " + std::to_string(mostTiles) + " tiles";
    case Why::tooManyColours: return f.path + ": more than 256 colour bytes";
    case Why::gameGearPalette: return gameGearPalette(f);
    case Why::oddNames: return f.path + ": odd length; name-table entries are 2 bytes each";
    case Why::tooManyRows:
      // f.number is the length of a row, not the count of rows: at width 32 the line says "more
      // than 2048 rows of 32 name-table entries".
      return f.path + ": more than " + std::to_string(mostRows) + " rows of " + std::to_string(f.number) +
             " name-table entries";
    case Why::unpack:
      // unpackFault sets these: f.text is the suffix of the format, f.number the position at which
      // the decoder gave up and f.detail the decoder's own reason.
      return f.path + ": does not unpack as " + f.text + ": byte " + std::to_string(f.number) + ": " + f.detail;
    case Why::needsColors:
      return f.path + ": a .1bpp file holds no colours: give the two it was written for with "
                      "--1bpp COLOR0,COLOR1 (tilemap --sizes names them)";
    case Why::streamWidth:
      // f.number is the width held in the stream, f.text the one given with --width.
      return f.path + ": a .stmcompr map holds its own width, " + std::to_string(f.number) +
             " entries, not --width " + f.text;
    // partOf supplies both texts: --at 40,0 on a map of 32 x 28 cells ends in "--at 40,0 is
    // outside the map of 32 x 28 cells".
    case Why::atOutside: return f.path + ": --at " + f.text + " is outside the map of " + f.detail + " cells";
    // Why::emptyScreenshot, the one reason lineOf sends here that has no case above.
    default: return f.path + ": the name table is empty: a screenshot of it would have no pixels";
  }
}

// In the words every program of the project uses for its outputs.
std::string written(const common::Failure& io) { return io.path + ": " + common::describe(io); }

std::string ownFiles(const Fault& f) {
  switch (f.why) {
    case Why::codeMissing:
      // f.path is a folder, named twice: once for the code lying in it and once as the start of
      // the relative path SMSVIEW_DATA_FROM_BIN, which must be a string literal to join the "/"
      // before it.
      return std::string("cannot find the viewer's built code (") + codeName + ") beside " + f.path +
             " or in " + f.path + "/" SMSVIEW_DATA_FROM_BIN "; it is built with sdcc (Debian: apt-get install sdcc)";
    // The mark and its address repeat the constants checkCode uses in rom.cpp; change them
    // together.
    case Why::codeDamaged: return "not the viewer's built code (no \"smsview \" mark at 0x0008): " + f.path;
    case Why::pluginMissing: return "cannot find the screenshot plugin: " + f.path;
    // Why::toolMissing: f.text is the tool and f.detail the Debian package that has it.
    default: return f.text + " not found (Debian: apt-get install " + f.detail + ")";
  }
}

// The failures that come from the system carry their path and error number in f.io; the others use
// f.text, f.number and f.detail.
std::string emulator(const Fault& f) {
  switch (f.why) {
    case Why::temporary:
      return "cannot make the emulator's temporary files (" + reason(f.io.error) + "): " + f.io.path;
    case Why::emulatorStart: return "cannot start " + f.io.path + " (" + reason(f.io.error) + ")";
    case Why::emulatorFailed: return f.text + " failed (exit status " + std::to_string(f.number) + ")";
    case Why::emulatorTimedOut:
      return "MAME did not show the picture within " + std::to_string(f.number) + " seconds";
    case Why::pluginFailed: return "the MAME plugin failed: " + f.detail;
    case Why::noPicture: return "MAME ended before the picture was saved";
    case Why::badPicture: return "the MAME plugin saved a damaged picture";
    // f.detail is the size found, f.text the size expected.
    default: return "MAME's screen is " + f.detail + " pixels, not the " + f.text + " smsview knows";
  }
}

std::string lineOf(const Fault& f) {
  switch (f.why) {
    case Why::usage: case Why::unknownOption: case Why::needsValue: case Why::badBase: case Why::badWidth:
    case Why::badAt: case Why::badColors:
      return commandLine(f);
    case Why::cannotRead: case Why::tooManyTiles: case Why::tooManyColours:
    case Why::gameGearPalette: case Why::oddNames: case Why::tooManyRows: case Why::unpack:
    case Why::needsColors:
    case Why::streamWidth: case Why::atOutside: case Why::emptyScreenshot:
      return input(f);
    case Why::codeMissing: case Why::codeDamaged: case Why::pluginMissing: case Why::toolMissing:
      return ownFiles(f);
    case Why::output: return written(f.io);
    // Takes every reason not listed above, so one forgotten here would end up worded as a wrong
    // screen size.
    default: return emulator(f);
  }
}

}  // namespace

// The log lines follow without the "smsview: " prefix, each given its own line feed; an empty log
// adds nothing.
std::string messageOf(const Fault& f) {
  std::string text = "smsview: " + lineOf(f) + "\n";
  for (const std::string& line : f.log) text += line + "\n";
  return text;
}

// The last tile is always given as 447, so `loaded` must be 448 - base, as patternsLoaded passes
// it: base 256 gives 192 tiles, "256-447", and base 447 gives the wording for a single tile. Tile
// 448 starts at 448 x 32 = 0x3800, where the name table lies.
std::string patternsCut(const std::string& path, int loaded, int base) {
  const std::string which = loaded == 1 ? "only the first tile is loaded, as tile " + std::to_string(base)
                                        : "only the first " + std::to_string(loaded) +
                                              " tiles are loaded, as tiles " + std::to_string(base) + "-" +
                                              std::to_string(firstTileNotLoaded - 1);
  return "smsview: warning: " + path + ": " + which + "; tiles 448-511 share VRAM with the name table\n";
}

// The size shown is the one partOf clipped, which can be less than a screen: a map 64 cells wide
// shown from column 40 has 24 columns left.
std::string mapCut(const std::string& path, const MapPart& p, bool gameGear) {
  const std::string screen = gameGear ? "the Game Gear's screen" : "the screen";
  return "smsview: note: " + path + ": the map is " + std::to_string(p.mapAcross) + " x " +
         std::to_string(p.mapDown) + " cells; " + screen + " shows " + std::to_string(p.across) + " x " +
         std::to_string(p.down) + " of them, from cell " + std::to_string(p.x) + "," + std::to_string(p.y) + "\n";
}

}  // namespace smsview
