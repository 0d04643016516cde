/*
 * Builds VGM files and sn7 streams byte by byte as strings, and runs the converter on them.
 * Command strings from psgWrites and sampleWait go into vgm, whose result can pass through
 * withField, at50Hz or gzip before convert writes it to disk. What convert brings back can be held
 * against summary, silenceWarningFor and sn7.
 */
#include "tune_files.hpp"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "runner.hpp"

namespace tunes {

std::string vgm(const std::string& commands, long loopAt, unsigned version, size_t headerSize) {
  std::string file(headerSize, '\0');
  file.replace(0, 4, "Vgm ");
  // Header offsets count from the field that holds them. With a 0x40-byte header, three command
  // bytes and loopAt 2, this stores 0x43 - 4 = 0x3F, the loop field 0x42 - 0x1C = 0x26 and the
  // data field 0x40 - 0x34 = 0x0C.
  runner::putLe32(file, 0x04, headerSize + commands.size() - 4);
  runner::putLe32(file, 0x08, version);
  runner::putLe32(file, 0x0C, 3579545);  // SN76489 clock
  if (loopAt != kNoLoop) runner::putLe32(file, 0x1C, headerSize + loopAt - 0x1C);
  if (version >= 0x150) runner::putLe32(file, 0x34, headerSize - 0x34);
  return file + commands;
}

std::string withField(std::string file, size_t at, unsigned long value) {
  runner::putLe32(file, at, value);
  return file;
}

std::string at50Hz(const std::string& file) { return withField(file, 0x24, 50); }

std::string gzip(const std::string& data) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // With deflateBound's room, one Z_FINISH call can take the whole input.
  std::string packed(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  int result = deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  // Freed before the result is checked, so that the throw below leaks nothing.
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return packed;
}

std::string psgWrites(const std::vector<int>& values) {
  std::string commands;
  for (int v : values) {
    commands.push_back(0x50);
    commands.push_back(static_cast<char>(v));
  }
  return commands;
}

std::string sampleWait(unsigned samples) {
  return runner::bytes({0x61, static_cast<int>(samples & 0xFF), static_cast<int>(samples >> 8)});
}

Conversion convert(const std::string& file, const std::string* before,
                   const std::vector<std::string>& options) {
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), file);
  if (before) runner::writeFile(dir.file("out.sn7"), *before);
  std::vector<std::string> args = options;
  args.push_back(dir.file("in.vgm"));
  args.push_back(dir.file("out.sn7"));
  runner::Result r = runner::run(tunepress(), args);
  Conversion c;
  c.status = r.status;
  c.out = r.out;
  c.err = r.err;
  c.inPath = dir.file("in.vgm");
  c.outPath = dir.file("out.sn7");
  // Without an output file, sn7 stays empty.
  if (runner::exists(dir.file("out.sn7"))) c.sn7 = runner::readFile(dir.file("out.sn7"));
  c.files = folderNames(dir.path().string());
  return c;
}

std::string summary(size_t vgmLength, size_t sn7Length) {
  return "vgm = " + std::to_string(vgmLength) + ", sn7 = " + std::to_string(sn7Length) + "\n";
}

const char kSilence[] = "no command of the tune writes the sound generator: the stream is silence\n";

std::string silenceWarningFor(const std::string& sn7Stream) {
  // Starts after the loop word and stops before the end code. Codes 0x40 to 0x7F are no writes: 00
  // 00 4F 60 gives the warning, 00 00 9F 40 60 gives "" at 0x9F. A stream without codes counts as
  // silent.
  for (size_t at = 2; at + 1 < sn7Stream.size(); ++at) {
    auto code = static_cast<unsigned char>(sn7Stream[at]);
    if (code < 0x40 || code >= 0x80) return "";
  }
  return kSilence;
}

std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string sn7(unsigned loopWord, const std::vector<int>& codes) {
  std::string stream(2, '\0');
  runner::putLe16(stream, 0, loopWord);
  for (int code : codes) stream.push_back(static_cast<char>(code));
  stream.push_back(0x60);
  return stream;
}

std::string tunepress() { return TUNEPRESS_BIN; }

}  // namespace tunes
