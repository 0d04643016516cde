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

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int tilecut_main(int argc, char** argv);

namespace {

std::string readAll(const char* path) {
  std::string data;
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::perror(path);
    std::exit(2);
  }
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
  std::fclose(f);
  return data;
}

void writeAll(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

long fileLength(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}

uint32_t le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
         uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

uint32_t be32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
         uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

// Pixel count the image header declares, or -1 when the header is too short
// to tell. Bitmap: width and height at offsets 18 and 22 (little-endian);
// PNG: width and height in IHDR at offsets 16 and 20 (big-endian).
long long declaredPixels(const std::string& image) {
  if (image.size() >= 24 && image.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0)
    return (long long)be32(image, 16) * be32(image, 20);
  if (image.size() >= 26) return (long long)int32_t(le32(image, 18)) * int32_t(le32(image, 22));
  return -1;
}

// Rewrites the CRC of each chunk of a PNG file that lies whole in `image`:
// 4-byte big-endian length, 4-byte type, the data, then the CRC-32 of type
// and data.
void fixPngCrcs(std::string& image) {
  if (image.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) return;
  size_t at = 8;
  while (at + 12 <= image.size()) {
    const uint64_t length = be32(image, at);
    if (length > image.size() - at - 12) return;
    const auto* start = reinterpret_cast<const Bytef*>(image.data() + at + 4);
    const uint32_t crc = uint32_t(crc32(0, start, uInt(length + 4)));
    for (int i = 0; i < 4; ++i) image[at + 8 + length + i] = char(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

void fail(const char* what, long got) {
  std::fprintf(stderr, "tilecut_fuzz: %s (got %ld)\n", what, got);
  std::abort();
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
  const std::string input = readAll(argv[1]);
  const std::string folder = argv[2];
  size_t at = 0;
  const unsigned control = input.empty() ? 0 : uint8_t(input[at++]);
  const bool palette = control & 1;
  const unsigned heightCount = (control >> 1) & 7;

  std::vector<std::string> texts = {"tilecut", folder + "/image",
                                    folder + (palette ? "/out.pal" : "/out.ptn")};
  for (unsigned i = 0; i < heightCount; ++i) {
    std::string height;
    while (at < input.size() && input[at] != '\0' && height.size() < 15) height += input[at++];
    if (at < input.size() && input[at] == '\0') ++at;
    texts.push_back(height);
  }
  std::string image = input.substr(at);
  if (control & 0x10) fixPngCrcs(image);
  writeAll(texts[1], image);
  std::remove(texts[2].c_str());

  std::vector<char*> args;
  for (std::string& t : texts) args.push_back(t.data());
  args.push_back(nullptr);
  const int status = tilecut_main(int(texts.size()), args.data());
  if (status != 0 && status != 1) fail("exit status other than 0 or 1", status);
  if (status == 0) checkSuccess(palette, texts[2], image);
  return status;
}
