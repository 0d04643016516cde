// Fuzz harness for the shared picture reader and the colour work over it:
// one fuzz input is a picture file (any bitmap or PNG kind).
//
// Usage: picture_fuzz FUZZ-INPUT
// The run aborts, so that the fuzzer keeps it as a crash, when the reader
// gives bands other than 8 rows each from the top, down to the last; when a
// picture it takes decodes otherwise in a plain reading of its own (a
// bitmap's pixels picked out where the row formula puts them, a PNG's by
// libpng in one piece); when it refuses an index past the table at a pixel
// that is not the first such; and, for a picture taken, when the colours
// gathered from its bands are not each pixel's nearest console colour, or
// when a choice of two palettes found for its cells leaves a cell outside
// its palette. Exit status 0 when the picture was taken, 1 when refused.
#include <cstdio>
#include <string>
#include <vector>

#include "cell_colours.hpp"
#include "cell_palettes.hpp"
#include "fuzz_files.hpp"
#include "harness.hpp"
#include "palette_choice.hpp"
#include "picture_plain.hpp"

namespace {

using smsimage::PictureFaultKind;

[[noreturn]] void fail(const std::string& what) { fuzzharness::fail("picture_fuzz", what); }

// Every band, checked for its place, as the plain reading's form.
smsimage::PictureFault readBands(smsimage::PictureReader& reader, FILE* file, picturecheck::Plain& read) {
  smsimage::PictureFault fault = reader.open(file);
  const smsimage::PictureInfo& info = reader.info();
  if (smsimage::failed(fault)) return fault;
  if (info.width % 8 != 0 || info.height % 8 != 0) fail("a side not a multiple of 8 taken");
  read.width = info.width;
  read.height = info.height;
  read.indexed = info.indexed;
  read.table = info.table;
  smsimage::Band band;
  int32_t top = 0;
  const size_t bytes = info.indexed ? 1 : 4;
  // Large pictures: the bands' places only.
  const bool keep = size_t(info.width) * size_t(info.height) <= (size_t(1) << 22);
  while (!smsimage::failed(fault = reader.next(band)) && band.rows > 0) {
    if (band.top != top || band.rows != 8) fail("a band out of place");
    for (int32_t r = 0; keep && r < 8; ++r) {
      read.pixels.insert(read.pixels.end(), band.row(r), band.row(r) + bytes * size_t(info.width));
    }
    top += 8;
  }
  if (!smsimage::failed(fault) && top != info.height) fail("bands end before the last row");
  return fault;
}

// The colours gathered from the same bands, and a choice of palettes.
void checkColours(const std::string& path, bool gameGear) {
  FILE* file = std::fopen(path.c_str(), "rb");
  smsimage::PictureReader reader;
  smsimage::CellColours colours;
  const smsimage::Console console =
      gameGear ? smsimage::Console::gameGear : smsimage::Console::masterSystem;
  smsimage::PictureFault fault = reader.open(file);
  if (!smsimage::failed(fault)) fault = smsimage::gatherCellColours(reader, console, colours);
  std::fclose(file);
  if (smsimage::failed(fault)) fail("read once, refused the second time");
  smsimage::numberColours(colours);
  const std::string wrong = picturecheck::coloursFault(path, colours);
  if (!wrong.empty()) fail(wrong);
  const uint64_t free =
      colours.transparent >= 0 ? smsimage::colourBit(size_t(colours.transparent)) : 0;
  const smsimage::PaletteSplit split = smsimage::splitPalettes(colours.cellSets, free);
  if (!split.found) return;
  const smsimage::CellPalettes palettes =
      smsimage::orderPalettes(colours, smsimage::palettesOfCells(colours.cellSets, split));
  for (size_t cell = 0; cell < colours.cellSets.size(); ++cell) {
    const auto& entries = palettes.colours[palettes.ofCell[cell]];
    if (entries.size() > 16) fail("a palette of more than 16 entries");
    for (uint64_t rest = colours.cellSets[cell]; rest != 0; rest &= rest - 1) {
      const unsigned number = unsigned(__builtin_ctzll(rest));
      const uint8_t entry = palettes.entryOf[palettes.ofCell[cell]][number];
      const smsimage::PictureColour& c = colours.colours[number];
      if (entry >= entries.size() || (!c.transparent && entries[entry] != c.colour)) {
        fail("cell " + std::to_string(cell) + " has a colour its palette lacks");
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture_fuzz FUZZ-INPUT\n");
    return 2;
  }
  const std::string path = argv[1];
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 2;
  smsimage::PictureReader reader;
  picturecheck::Plain read;
  const smsimage::PictureFault fault = readBands(reader, file, read);
  std::fclose(file);
  const std::string bytes = fuzzfiles::readAll(path);
  if (fault.kind == PictureFaultKind::indexPastTable) {
    const std::string wrong = picturecheck::indexFault(bytes, fault);
    if (!wrong.empty()) fail(wrong);
  }
  if (smsimage::failed(fault)) return 1;
  const std::string wrong = picturecheck::pixelsFault(bytes, read);
  if (!wrong.empty()) fail(wrong);
  // Small pictures only: the colour check holds a colour a pixel. An input
  // of odd length is read for the Game Gear.
  if (size_t(read.width) * size_t(read.height) <= (size_t(1) << 20)) {
    checkColours(path, bytes.size() % 2 == 1);
  }
  return 0;
}
