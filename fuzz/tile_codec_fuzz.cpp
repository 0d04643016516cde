// Fuzz harness for the STC0, STC4, 1bpp and 2bpp tile formats: one program
// per check, the check named by TILE_CODEC_CHECK when it is compiled.
//
//   FORMAT-encode   the input is data for the encoder: it must decode (with
//                   the decoders of image/compress/decoders) to exactly that
//                   data, and be no longer than the greedy encoder of
//                   image/compress/tests. For 1bpp and 2bpp, byte 0 bit 0 set
//                   first draws the data into the format's rule (two pixel
//                   values chosen by byte 1; planes 2 and 3 cleared), so that
//                   both the refusals and the files are reached; a refusal must
//                   name a pixel that really breaks the rule, the first one.
//   FORMAT-decode   the input is a hostile stream for the decoder: it must
//                   either be refused at a byte inside the stream (or at its
//                   end) or decode to data that the encoder writes again in
//                   no more bytes (STC0, STC4: they write the fewest) and that
//                   decodes to the same. STC4: byte 0 bit 0 set gives the
//                   loader's buffer (bytes 1-4) from an earlier load.
//                   1bpp: byte 0 holds color0 (high 4 bits) and color1.
//
// Usage: FORMAT-CHECK_fuzz FUZZ-INPUT [IGNORED]
// Exit status 0 when the check holds; abort() (a crash to the fuzzer) when not.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bpp_decoder.hpp"
#include "bpp_tiles.hpp"
#include "fuzz_files.hpp"
#include "greedy_tiles.hpp"
#include "harness.hpp"
#include "stc0_decoder.hpp"
#include "stc0compr.hpp"
#include "stc4_decoder.hpp"
#include "stc4compr.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

void check(bool holds, const char* what) {
  if (!holds) fuzzharness::fail(TILE_CODEC_CHECK, what);
}

Bytes whole(const Bytes& data, size_t unit) { return Bytes(data.begin(), data.end() - data.size() % unit); }

uint8_t pixelOf(const Bytes& tiles, size_t tile, unsigned x, unsigned y) {
  uint8_t v = 0;
  for (int p = 0; p < 4; ++p) v |= uint8_t(((tiles[32 * tile + 4 * y + p] >> (7 - x)) & 1) << p);
  return v;
}

void stc0Encode(const Bytes& input) {
  const Bytes data = whole(input, 4), out = stc0Compress(data);
  check(smsdecode::decodeStc0(out) == data, "decodes to other data");
  check(out.size() <= testfmt::greedyStc0(data).size(), "longer than the greedy encoder");
}

void stc4Encode(const Bytes& input) {
  const Bytes data = whole(input, 4), out = stc4Compress(data);
  check(smsdecode::decodeStc4(out).bytes == data, "decodes to other data (or reads the earlier buffer)");
  check(out.size() <= testfmt::greedyStc4(data).size(), "longer than the greedy encoder");
}

// Byte 0 bit 0: draw the rest into two values (byte 1's nibbles), a bit of
// the data picking one for each pixel.
Bytes twoValued(const Bytes& input) {
  Bytes rest = whole(Bytes(input.begin() + std::min<size_t>(input.size(), 2), input.end()), 32);
  if (input.empty() || !(input[0] & 1)) return rest;
  const uint8_t a = input.size() > 1 ? input[1] >> 4 : 0, b = input.size() > 1 ? input[1] & 15 : 0;
  for (size_t row = 0; row < rest.size(); row += 4) {
    const uint8_t pick = rest[row];
    for (int p = 0; p < 4; ++p)
      rest[row + p] = uint8_t(((a >> p & 1) ? ~pick : 0) | ((b >> p & 1) ? pick : 0));
  }
  return rest;
}

// The misfit is a pixel of a third value, and every pixel before it holds
// one of the two named values.
void checkThirdValue(const Bytes& tiles, const BppMisfit& m) {
  check(m.tile < tiles.size() / 32 && m.x < 8 && m.y < 8, "misfit outside the tiles");
  check(pixelOf(tiles, m.tile, m.x, m.y) == m.value, "misfit names another value");
  check(m.value != m.held[0] && m.value != m.held[1], "misfit holds a value already held");
  for (size_t at = 0; at < 64 * m.tile + 8 * m.y + m.x; ++at) {
    const uint8_t v = pixelOf(tiles, at / 64, at % 8, at % 64 / 8);
    check(v == m.held[0] || v == m.held[1], "an earlier pixel breaks the rule");
  }
}

void oneBppEncode(const Bytes& input) {
  const Bytes tiles = twoValued(input);
  const BppTiles out = oneBppTiles(tiles);
  if (out.misfit) return checkThirdValue(tiles, *out.misfit);
  check(out.color0 <= out.color1, "color0 not the lower value");
  check(out.bytes == testfmt::plain1bpp(tiles, out.color0 == out.color1 ? 16 : out.color1),
        "bits other than the plain encoder's");
  if (tiles.empty() || out.bytes.size() > 0xFFFF) return;  // no load of 0 or over 65535 bytes
  check(smsdecode::decode1bpp(out.bytes, out.color0, out.color1) == tiles, "decodes to other tiles");
}

void twoBppEncode(const Bytes& input) {
  Bytes tiles = whole(Bytes(input.begin() + std::min<size_t>(input.size(), 1), input.end()), 32);
  if (!input.empty() && (input[0] & 1))
    for (size_t row = 0; row < tiles.size(); row += 4) tiles[row + 2] = tiles[row + 3] = 0;
  const BppTiles out = twoBppTiles(tiles);
  if (out.misfit) {
    const BppMisfit& m = *out.misfit;
    check(m.tile < tiles.size() / 32 && m.x < 8 && m.y < 8, "misfit outside the tiles");
    check(m.value > 3 && pixelOf(tiles, m.tile, m.x, m.y) == m.value, "misfit is no pixel over 3");
    for (size_t at = 0; at < 64 * m.tile + 8 * m.y + m.x; ++at)
      check(pixelOf(tiles, at / 64, at % 8, at % 64 / 8) <= 3, "an earlier pixel is over 3");
    return;
  }
  check(out.bytes == testfmt::plain2bpp(tiles), "bytes other than the plain encoder's");
  if (tiles.empty() || out.bytes.size() > 0xFFFF) return;  // no load of 0 or over 65535 bytes
  check(smsdecode::decode2bpp(out.bytes) == tiles, "decodes to other tiles");
}

// A refusal must point into the stream (or just past it, when cut short).
template <typename Decode>
bool decodes(const Bytes& stream, Decode decode) {
  try {
    decode();
    return true;
  } catch (const smsdecode::LoadError& e) {
    check(e.at <= stream.size(), "refused at a byte past the end");
    return false;
  }
}

void stc0Decode(const Bytes& stream) {
  Bytes data;
  if (!decodes(stream, [&] { data = smsdecode::decodeStc0(stream); })) return;
  const Bytes again = stc0Compress(data);
  check(again.size() <= stream.size(), "the encoder writes more than a valid stream");
  check(smsdecode::decodeStc0(again) == data, "the data written again decodes to other data");
}

void stc4Decode(const Bytes& input) {
  std::optional<smsdecode::Stc4Buffer> before;
  size_t skip = input.empty() ? 0 : 1;
  if (!input.empty() && (input[0] & 1) && input.size() >= 5) {
    before = smsdecode::Stc4Buffer{input[1], input[2], input[3], input[4]};
    skip = 5;
  }
  const Bytes stream(input.begin() + skip, input.end());
  smsdecode::Stc4Load load;
  if (!decodes(stream, [&] { load = smsdecode::decodeStc4(stream, before); })) return;
  check(load.bytes.size() % 4 == 0, "not whole groups");
  const Bytes again = stc4Compress(load.bytes);
  // Our stream never reads the earlier buffer: one that does may be shorter.
  bool readsBefore = false;
  if (before) readsBefore = !decodes(stream, [&] { smsdecode::decodeStc4(stream); });
  if (!readsBefore) check(again.size() <= stream.size(), "the encoder writes more than a valid stream");
  check(smsdecode::decodeStc4(again).bytes == load.bytes, "the data written again decodes to other data");
  if (!load.bytes.empty()) check(load.buffer.has_value(), "no buffer after a load that wrote groups");
}

void oneBppDecode(const Bytes& input) {
  const uint8_t colours = input.empty() ? 0 : input[0];
  const Bytes file(input.begin() + (input.empty() ? 0 : 1), input.end());
  Bytes tiles;
  if (!decodes(file, [&] { tiles = smsdecode::decode1bpp(file, colours >> 4, colours & 15); })) return;
  check(tiles.size() == 4 * file.size(), "not 4 bytes a row");
  const BppTiles again = oneBppTiles(tiles);
  check(!again.misfit, "tiles of the loader refused");
  check(smsdecode::decode1bpp(again.bytes, again.color0, again.color1) == tiles, "written again: other tiles");
}

void twoBppDecode(const Bytes& file) {
  Bytes tiles;
  if (!decodes(file, [&] { tiles = smsdecode::decode2bpp(file); })) return;
  const BppTiles again = twoBppTiles(tiles);
  check(!again.misfit && again.bytes == file, "written again: another file");
}

struct Check {
  const char* name;
  void (*run)(const Bytes&);
};

const Check kChecks[] = {
    {"stc0-encode", stc0Encode}, {"stc4-encode", stc4Encode}, {"1bpp-encode", oneBppEncode},
    {"2bpp-encode", twoBppEncode}, {"stc0-decode", stc0Decode}, {"stc4-decode", stc4Decode},
    {"1bpp-decode", oneBppDecode}, {"2bpp-decode", twoBppDecode},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FUZZ-INPUT [IGNORED]\n", argv[0]);
    return 2;
  }
  const std::string data = fuzzfiles::readAll(argv[1]);
  const Bytes input(data.begin(), data.end());
  for (const Check& c : kChecks)
    if (std::strcmp(c.name, TILE_CODEC_CHECK) == 0) {
      c.run(input);
      return 0;
    }
  std::fprintf(stderr, "%s: no such check\n", TILE_CODEC_CHECK);
  return 2;
}
