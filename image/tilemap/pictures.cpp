// Reading the pictures through the shared picture reader, band by band: the
// image into its values and cell colours, the priority mask into a flag a
// cell, and --palette-in's colours; each refusal in tilemap's words.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "picture_words.hpp"
#include "tilemap.hpp"

namespace {

using smsimage::PictureFault;
using smsimage::PictureFaultKind;

// Palette files are small; a picture given for its table may be larger.
constexpr size_t paletteInLimit = size_t(64) << 20;

// A mask's pixel that sets the priority bit.
bool maskSet(const smsimage::PictureInfo& info, const uint8_t* row, size_t x) {
  // An indexed pixel counts by its number alone: index 5 sets the flag even if the table makes it
  // black. Such rows hold one byte a pixel, the others four.
  if (info.indexed) return row[x] != 0;
  const uint8_t* p = row + 4 * x;
  // Byte 3 is the alpha. An opaque pixel of 0, 0, 1 sets the flag; opaque black and a bright pixel
  // below the alpha limit do not.
  return p[3] >= smsimage::opaqueAlpha && (p[0] | p[1] | p[2]) != 0;
}

// One set pixel is enough to flag its cell, and no later pixel clears it. All rows of a band are
// counted to the cell row of band.top, so a band must not reach past one row of cells. With a
// width of 256, a band at top 16 starts at flag 2 * 32 = 64, and its pixel 17 sets flag 66.
PictureFault maskFlags(smsimage::PictureReader& reader, std::vector<uint8_t>& cells) {
  const smsimage::PictureInfo& info = reader.info();
  const size_t across = size_t(info.width) / 8;
  cells.assign(across * (size_t(info.height) / 8), 0);
  smsimage::Band band;
  PictureFault fault;
  // A failure and a band without rows both end the loop; the fault returned tells them apart.
  while (!smsimage::failed(fault = reader.next(band)) && band.rows > 0) {
    uint8_t* flags = cells.data() + size_t(band.top / 8) * across;
    for (int32_t r = 0; r < band.rows; ++r) {
      for (size_t x = 0; x < size_t(info.width); ++x) {
        if (maskSet(info, band.row(r), x)) flags[x / 8] = 1;
      }
    }
  }
  return fault;
}

}  // namespace

int readPicture(Input& input, smsimage::Console console, smsimage::CellColours& picture) {
  FILE* file = input.releaseAsFile();
  if (file == nullptr) return failWithErrno(input.path(), errno);
  smsimage::PictureReader reader;
  PictureFault fault = reader.open(file);
  // Gathering needs an opened reader, so it is passed over after a failed open; either step's
  // fault goes through the one message below, once the file is closed.
  if (!smsimage::failed(fault)) fault = smsimage::gatherCellColours(reader, console, picture);
  std::fclose(file);
  if (smsimage::failed(fault)) return fail(input.path(), smsimage::pictureFaultReason(fault, "tilemap"));
  return 0;
}

// The picture must have been read first, since its size is what the mask is held against. That
// comes last, so a mask that is both damaged and of another size is refused for the damage.
int readMask(Input& input, const smsimage::CellColours& picture, std::vector<uint8_t>& cells) {
  FILE* file = input.releaseAsFile();
  if (file == nullptr) return failWithErrno(input.path(), errno);
  smsimage::PictureReader reader;
  PictureFault fault = reader.open(file);
  if (!smsimage::failed(fault)) {
    // The flags are allocated inside maskFlags; catching the exception here lets the file still be
    // closed and the failure be worded like the others.
    try {
      fault = maskFlags(reader, cells);
    } catch (const std::bad_alloc&) {
      fault = smsimage::pictureFault(PictureFaultKind::outOfMemory);
    }
  }
  std::fclose(file);
  if (smsimage::failed(fault)) return fail(input.path(), smsimage::pictureFaultReason(fault, "tilemap"));
  const smsimage::PictureInfo& mask = reader.info();
  if (mask.width != picture.width || mask.height != picture.height) {
    return fail(input.path(), "its size " + std::to_string(mask.width) + " x " +
                                  std::to_string(mask.height) + " is not the image's " +
                                  std::to_string(picture.width) + " x " +
                                  std::to_string(picture.height));
  }
  return 0;
}

namespace {

// No valid palette file starts like this: 0x42 and 0x89 have bits set above 00BBGGRR, and the
// words 0x4D42 and 0x5089 above 0000BBBBGGGGRRRR.
bool isPictureFile(const std::vector<uint8_t>& bytes) {
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return (bytes.size() >= 8 && std::memcmp(bytes.data(), png, 8) == 0) ||
         (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M');
}

// An indexed picture's table: 16 colours when it has at most 16 entries,
// else its first 32; missing entries black.
int tableColours(const std::string& path, std::vector<uint8_t>& bytes, smsimage::Console console,
                 std::vector<smsimage::ConsoleColour>& colours) {
  // The stream reads straight from `bytes`, which must stay unchanged until it is closed. It is
  // not empty here, as isPictureFile asks for two bytes at least.
  FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  if (file == nullptr) return failWithErrno(path, errno);
  smsimage::PictureReader reader;
  const PictureFault fault = reader.open(file);
  const smsimage::PictureInfo info = reader.info();
  std::fclose(file);
  if (smsimage::failed(fault)) return fail(path, smsimage::pictureFaultReason(fault, "tilemap"));
  if (!info.indexed) {
    return fail(path, "a picture without a colour table (not indexed) cannot give the palettes");
  }
  // A table of 20 entries gives 32 colours, numbers 20 to 31 staying 0; one of 256 gives its first
  // 32.
  colours.assign(info.table.size() <= 16 ? 16 : 32, 0);
  for (size_t n = 0; n < info.table.size() && n < colours.size(); ++n) {
    const smsimage::Rgba& c = info.table[n];
    colours[n] = smsimage::consoleColour(console, c.r, c.g, c.b);
  }
  return 0;
}

}  // namespace

int readPaletteIn(Input& input, smsimage::Console console,
                  std::vector<smsimage::ConsoleColour>& colours) {
  std::vector<uint8_t> bytes;
  const common::Failure f = common::readAll(input, paletteInLimit, bytes);
  input.close();
  if (f) return failWith(f);
  // The content decides, not the file's name, and a picture must be picked out before the bytes
  // are tried as raw colours.
  if (isPictureFile(bytes)) return tableColours(input.path(), bytes, console, colours);
  size_t bad = 0;
  if (smsimage::readPaletteFile(console, bytes, colours, &bad)) return 0;
  const bool gg = console == smsimage::Console::gameGear;
  // The length is ruled out first, because `bad` names a colour to show only when the length is
  // right.
  if (!smsimage::paletteFileLengthOk(console, bytes.size())) {
    return fail(input.path(), std::to_string(bytes.size()) + " bytes: not 16 or 32 " +
                                  smsimage::consoleName(console) + " colours of " +
                                  (gg ? "2 bytes each" : "a byte each") +
                                  ", nor a bitmap or a PNG");
  }
  char value[8];
  // A Game Gear colour is stored low byte first: bytes 34 12 print as 0x1234, which with its
  // ending zero takes 7 of the 8 characters.
  std::snprintf(value, sizeof value, gg ? "0x%04X" : "0x%02X",
                gg ? unsigned(bytes[2 * bad] | bytes[2 * bad + 1] << 8) : unsigned(bytes[bad]));
  return fail(input.path(), "colour " + std::to_string(bad) + " (" + value + ") is not a " +
                                smsimage::consoleName(console) + " colour" +
                                (gg ? " (0000BBBBGGGGRRRR)" : " (00BBGGRR)"));
}
