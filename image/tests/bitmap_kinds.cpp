/*
 * Turns an Art into the bytes of a bitmap or a PNG file. bitmapFile builds the information header,
 * masks, colour table and rows as separate strings, because the file header put in front of them
 * needs their lengths; row writes one line, using packed for 32-bit pixels. pngFile fills a
 * pngtest::Picture for pngtest::encode, and pngKinds calls it for a set of kinds. Sizes are not
 * checked: indices and pixels must cover width times height wherever a kind reads them.
 */
#include "bitmap_kinds.hpp"

#include "png_writer.hpp"

namespace bmpkinds {
namespace {

void le16(std::string& s, uint32_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8 & 0xFF));
}

void le32(std::string& s, uint32_t v) {
  le16(s, v & 0xFFFF);
  le16(s, v >> 16);
}

// A 32-bit pixel with each channel where its mask says.
uint32_t packed(const Colour& c, const std::array<uint32_t, 4>& masks) {
  // The number of zero bits below the mask: 0x00FF0000 gives 16. A mask of 0 gives 0; without that
  // test the loop would not end.
  const auto at = [](uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return shift;
  };
  // Channels are shifted, not scaled, so each mask should be eight bits wide; a narrower one could
  // let a channel spill into its neighbour.
  uint32_t v = uint32_t(c.r) << at(masks[0]) | uint32_t(c.g) << at(masks[1]) |
               uint32_t(c.b) << at(masks[2]);
  if (masks[3] != 0) v |= uint32_t(c.a) << at(masks[3]);
  return v;
}

std::string row(const Art& art, const Kind& kind, int32_t y) {
  std::string out;
  const size_t first = size_t(y) * size_t(art.width);
  if (kind.bits <= 8) {
    const unsigned perByte = 8 / kind.bits;
    for (int32_t x = 0; x < art.width; x += int32_t(perByte)) {
      unsigned byte = 0;
      for (unsigned k = 0; k < perByte; ++k) {
        const unsigned index = x + int32_t(k) < art.width ? art.indices[first + size_t(x) + k] : 0;
        // The leftmost pixel takes the highest bits. At 4 bits and width 3, indices 1, 2, 3 give
        // 0x12, 0x30, the missing fourth pixel being 0. An index is not masked, so it must fit in
        // the kind's bits.
        byte |= index << (8 - kind.bits * (k + 1));
      }
      out.push_back(char(byte));
    }
  } else {
    for (int32_t x = 0; x < art.width; ++x) {
      const Colour& c = art.pixels[first + size_t(x)];
      if (kind.bits == 24) {
        out += {char(c.b), char(c.g), char(c.r)};
      } else {
        le32(out, packed(c, kind.masks));
      }
    }
  }
  while (out.size() % 4 != 0) out.push_back('\0');
  return out;
}

}  // namespace

std::string bitmapFile(const Art& art, const Kind& kind) {
  std::string info;
  le32(info, kind.header);
  le32(info, uint32_t(art.width));
  le32(info, uint32_t(kind.topDown ? -art.height : art.height));
  le16(info, 1);
  le16(info, kind.bits);
  le32(info, kind.compression);
  le32(info, 0);  // image size: may be 0 for uncompressed pixels
  le32(info, 2835);
  le32(info, 2835);
  const uint32_t entries = kind.bits <= 8 ? uint32_t(art.table.size()) : 0;
  le32(info, kind.coloursUsedZero ? 0 : entries);
  le32(info, 0);
  std::string masks;
  // With a 40-byte header three masks follow it as a separate block; the longer headers hold all
  // four inside, whatever the compression.
  if (kind.compression == 3 || kind.header > 40) {
    for (size_t n = 0; n < (kind.header > 40 ? 4u : 3u); ++n) le32(masks, kind.masks[n]);
  }
  if (kind.header > 40) {
    info += masks;
    masks.clear();
    info.resize(kind.header, '\0');
    if (kind.header >= 108) info.replace(56, 4, "BGRs");  // the colour space tag
  }
  std::string table;
  for (const Colour& c : art.table) table += {char(c.b), char(c.g), char(c.r), '\0'};
  std::string pixels;
  for (int32_t n = 0; n < art.height; ++n) pixels += row(art, kind, kind.topDown ? n : art.height - 1 - n);
  // With a 40-byte header, no masks and 256 table entries this is 14 + 40 + 1024 = 1078, plus the
  // gap.
  const uint32_t offset = uint32_t(14 + info.size() + masks.size() + table.size() + kind.gap);
  std::string file = "BM";
  le32(file, uint32_t(offset + pixels.size()));
  le32(file, 0);
  le32(file, offset);
  return file + info + masks + table + std::string(kind.gap, '\0') + pixels;
}

std::string pngFile(const Art& art, int colorType, int bitDepth, bool interlaced) {
  pngtest::Picture p;
  p.width = uint32_t(art.width);
  p.height = uint32_t(art.height);
  p.colorType = colorType;
  p.bitDepth = bitDepth;
  p.interlaced = interlaced;
  // The count comes from pixels even for a palette PNG, so pixels must be filled there too, and
  // indices be at least as long.
  for (size_t n = 0; n < art.pixels.size(); ++n) {
    const Colour& c = art.pixels[n];
    std::vector<uint8_t> channels;
    switch (colorType) {
      case pngtest::paletteType: channels = {art.indices[n]}; break;
      case pngtest::greyType: channels = {c.r}; break;
      case pngtest::greyAlphaType: channels = {c.r, c.a}; break;
      case pngtest::rgbType: channels = {c.r, c.g, c.b}; break;
      default: channels = {c.r, c.g, c.b, c.a};
    }
    for (const uint8_t v : channels) {
      if (bitDepth == 16) {
        p.samples.insert(p.samples.end(), {v, v});  // v * 257: v again at 8 bits
      } else {
        // Lower depths keep a channel's top bits, 0xAB at 4 bits becoming 0xA; a palette index
        // goes in unchanged.
        p.samples.push_back(colorType == pngtest::paletteType ? v : uint8_t(v >> (8 - bitDepth)));
      }
    }
  }
  if (colorType == pngtest::paletteType) {
    bool alpha = false;
    for (const Colour& c : art.table) {
      p.plte.insert(p.plte.end(), {c.r, c.g, c.b});
      p.trns.push_back(c.a);
      alpha = alpha || c.a != 255;
    }
    if (!alpha) p.trns.clear();
  }
  return pngtest::encode(p);
}

Kind kindOf(unsigned bits, unsigned header, bool topDown) {
  Kind k;
  k.bits = bits;
  k.header = header;
  k.topDown = topDown;
  return k;
}

Kind withMasks(Kind k, std::array<uint32_t, 4> masks) {
  k.compression = 3;
  k.masks = masks;
  return k;
}

std::vector<NamedFile> pngKinds(const Art& art) {
  std::vector<NamedFile> kinds;
  for (bool interlaced : {false, true}) {
    const std::string tail = interlaced ? "Interlaced" : "";
    kinds.push_back({"PngPalette4" + tail, pngFile(art, pngtest::paletteType, 4, interlaced)});
    kinds.push_back({"PngPalette8" + tail, pngFile(art, pngtest::paletteType, 8, interlaced)});
    kinds.push_back({"PngRgb8" + tail, pngFile(art, pngtest::rgbType, 8, interlaced)});
    kinds.push_back({"PngRgb16" + tail, pngFile(art, pngtest::rgbType, 16, interlaced)});
    kinds.push_back({"PngRgba8" + tail, pngFile(art, pngtest::rgbaType, 8, interlaced)});
    kinds.push_back({"PngRgba16" + tail, pngFile(art, pngtest::rgbaType, 16, interlaced)});
  }
  return kinds;
}

}  // namespace bmpkinds
