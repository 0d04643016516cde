// Fuzz harness for tilecut: one fuzz input carries a whole command line and
// the image file, so the fuzzer varies the output kind and the height
// arguments as freely as the image bytes.
//
// Layout of a fuzz input:
//   byte 0       bit 0: 1 = palette output (".pal"), 0 = pattern output;
//                bits 1 to 3: number of height arguments (0 to 7);
//                bit 4: make the CRC of every whole PNG chunk right, so that
//                changed chunk contents get past the CRC check and reach
//                the checks behind it
//   then         each height argument as text ended by a 0 byte
//                (at most 15 characters; the input's end also ends it)
//   the rest     the image file, byte for byte
//
// Usage: tilecut_fuzz FUZZ-INPUT WORK-FOLDER
// The image is written to WORK-FOLDER/image, the output goes to
// WORK-FOLDER/out.ptn or WORK-FOLDER/out.pal, and the program's own main
// (compiled in under another name) runs on them. A run that claims success
// with an output of the wrong length, or that returns anything but 0 or 1,
// aborts, so the fuzzer keeps it as a crash.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "harness.hpp"

int tilecut_main(int argc, char** argv);

namespace {

using fuzzfiles::be32;
using fuzzfiles::fileLength;
using fuzzfiles::le32;

// Pixel count the image header declares, or -1 when the header is too short
// to tell. Bitmap: width and height at offsets 18 and 22 (little-endian);
// PNG: width and height in IHDR at offsets 16 and 20 (big-endian).
long long declaredPixels(const std::string& image) {
  if (image.size() >= 24 && image.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0)
    return (long long)be32(image, 16) * be32(image, 20);
  if (image.size() >= 26) return (long long)int32_t(le32(image, 18)) * int32_t(le32(image, 22));
  return -1;
}

[[noreturn]] void fail(const char* what, long got) {
  fuzzharness::fail("tilecut_fuzz", std::string(what) + " (got " + std::to_string(got) + ")");
}

// A successful run must have left a complete output file.
void checkSuccess(bool palette, const std::string& outPath, const std::string& image) {
  long length = fileLength(outPath);
  if (palette) {
    if (length < 0 || length > 256 || length % 16 != 0)
      fail("palette file of a bad length", length);
    return;
  }
  long long pixels = declaredPixels(image);
  if (pixels < 0 || length != pixels / 2) fail("pattern file not half the pixel count", length);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tilecut_fuzz FUZZ-INPUT WORK-FOLDER\n");
    return 2;
  }
  const std::string input = fuzzfiles::readAll(argv[1]);
  const std::string folder = argv[2];
  fuzzharness::Cursor in{input};
  const unsigned control = in.byte();
  const bool palette = control & 1;
  const unsigned heightCount = (control >> 1) & 7;

  std::vector<std::string> texts = {"tilecut", folder + "/image",
                                    folder + (palette ? "/out.pal" : "/out.ptn")};
  for (unsigned i = 0; i < heightCount; ++i) texts.push_back(in.text());
  std::string image = input.substr(in.at);
  if (control & 0x10) fuzzfiles::fixPngCrcs(image);
  fuzzfiles::writeAll(texts[1], image);
  std::remove(texts[2].c_str());

  const int status = fuzzharness::runMain(tilecut_main, texts);
  if (status != 0 && status != 1) fail("exit status other than 0 or 1", status);
  if (status == 0) checkSuccess(palette, texts[2], image);
  return status;
}
