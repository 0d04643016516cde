/*
 * Carries out one run, from parsed options to a window or finished files, and stops at the first
 * fault. view opens the inputs, reads the art and places the map's part, then prepares the
 * outputs, builds the ROM and, if asked, has MAME make the screenshot. The output files get their
 * contents last, once everything that goes into them exists. Warnings and notes go to stderr on
 * the way and do not stop the run.
 */
#include "view.hpp"

#include <cerrno>
#include <cstdio>

#include "art.hpp"
#include "data_folder.hpp"
#include "emulator.hpp"
#include "machine.hpp"
#include "messages.hpp"
#include "outputs.hpp"
#include "picture.hpp"
#include "rom.hpp"
#include "unpack.hpp"

namespace smsview {

namespace {

void say(const std::string& text) { std::fputs(text.c_str(), stderr); }

// The tiles that land below the name table; a warning when some do not.
std::vector<uint8_t> patternsLoaded(const Options& o, const Art& art, int base) {
  // For base 256 this is 192 tiles, 6144 bytes. The base must stay below 448, or the subtraction
  // leaves no room or wraps round.
  const std::size_t room = std::size_t(firstTileNotLoaded - base) * tileBytes;
  if (art.patterns.size() <= room) return art.patterns;
  say(patternsCut(o.patterns, firstTileNotLoaded - base, base));
  return {art.patterns.begin(), art.patterns.begin() + long(room)};
}

// Colour RAM from entry 0: 32 bytes on the Master System, 64 (two a
// colour) on the Game Gear; entries the file leaves out are black.
std::vector<uint8_t> colourRam(const Art& art, bool gameGear) {
  std::vector<uint8_t> bytes(gameGear ? 64 : 32, 0);
  for (std::size_t i = 0; i < bytes.size() && i < art.colours.size(); ++i) bytes[i] = art.colours[i];
  return bytes;
}

// Every output checked against the inputs and each other before anything
// runs: the ROM first, then the screenshot, as their contents are given.
Fault prepareOutputs(const Options& o, const Inputs& in, common::Outputs& out) {
  if (!o.rom.empty()) out.add(o.rom);
  if (!o.screenshot.empty()) out.add(o.screenshot);
  // The ids come from the inputs, so openInputs has to run first.
  const std::vector<common::Outputs::Named> named = {{o.patterns, in.patterns.id()},
                                                     {o.palette, in.palette.id()},
                                                     {o.names, in.names.id()}};
  if (common::Failure f = out.prepare(named)) return fault(Why::output, f);
  return {};
}

Fault buildFromArt(const Options& o, const Art& art, const MapPart& part, const std::string& dataFolder,
                   std::vector<uint8_t>& rom) {
  std::vector<uint8_t> code;
  if (Fault f = readCode(dataFolder, code)) return f;
  RomContent content;
  // -1 means --base was not given; 0 is a real choice.
  content.base = o.base >= 0 ? o.base : defaultBase(art.entries);
  content.patterns = patternsLoaded(o, art, content.base);
  content.nameTable = part.nameTable;
  content.colours = colourRam(art, o.gameGear);
  content.region = machineFor(o.gameGear).region;
  rom = buildRom(code, content);
  return {};
}

Fault takeScreenshot(const Options& o, const MapPart& part, const std::string& dataFolder,
                     const std::vector<uint8_t>& rom, std::vector<uint8_t>& png) {
  const Machine& machine = machineFor(o.gameGear);
  if (Fault f = checkPlugin(dataFolder)) return f;
  Frame frame;
  if (Fault f = screenshot(machine, dataFolder, rom, frame)) return f;
  png = pngOf(pictureOf(frame, machine, part));
  // pngOf tells of a failure only by returning no bytes, so the fault is given as a failed write
  // for lack of memory.
  if (png.empty()) return fault(Why::output, common::failure(common::Step::write, o.screenshot, ENOMEM));
  return {};
}

Fault readAndPlace(const Options& o, Inputs& in, Art& art, MapPart& part) {
  if (Fault f = readArt(o, in, art)) return f;
  if (Fault f = partOf(art, o, machineFor(o.gameGear).window, part)) return f;
  // partOf accepts an empty map at row 0, which can still become a ROM; a picture 0 pixels high
  // cannot be made.
  if (!o.screenshot.empty() && (part.across == 0 || part.down == 0)) return fault(Why::emptyScreenshot, o.names);
  if (part.cut()) say(mapCut(o.names, part, o.gameGear));
  return {};
}

}  // namespace

Fault view(const Options& o) {
  Inputs in;
  Art art;
  MapPart part;
  if (Fault f = openInputs(o, in)) return f;
  if (Fault f = readAndPlace(o, in, art, part)) return f;
  // Prepared ahead of the build, so an output that cannot be used ends the run before MAME starts.
  common::Outputs out{"smsview"};
  if (Fault f = prepareOutputs(o, in, out)) return f;
  std::string dataFolder;
  if (Fault f = findDataFolder(dataFolder)) return f;
  std::vector<uint8_t> rom, png;
  if (Fault f = buildFromArt(o, art, part, dataFolder, rom)) return f;
  if (!o.screenshot.empty()) {
    if (Fault f = takeScreenshot(o, part, dataFolder, rom, png)) return f;
  }
  if (o.rom.empty() && o.screenshot.empty()) return openWindow(machineFor(o.gameGear), rom);
  std::vector<std::vector<uint8_t>> contents;
  // The same order as in prepareOutputs: contents are matched to outputs by position, so swapping
  // the two would write the picture into the ROM's file.
  if (!o.rom.empty()) contents.push_back(rom);
  if (!o.screenshot.empty()) contents.push_back(png);
  if (common::Failure f = out.writeWhole(contents)) return fault(Why::output, f);
  return {};
}

}  // namespace smsview
