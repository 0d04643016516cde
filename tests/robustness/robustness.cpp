/*
 * Builds small input files in memory, tables how each program is run and what it says on failure,
 * and checks runs on shortened inputs. The program table takes its inputs from the bitmap, VGM and
 * gzip builders or from a fixture, and has entries just for the programs whose path macros are
 * defined. The cut runner writes a prefix of the input to a new folder, runs the program on it,
 * then compares exit status, both streams and the output file with the expected Cut.
 */
#include "robustness.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace robustness {

std::string message(const std::string& format, const std::string& path) {
  std::string text = format;
  // Plain text replacement, so a '%' in the path does no harm. Only the first "%s" is replaced,
  // and a format without one, such as Cellswap's write error, comes back unchanged.
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

void PrintTo(const ProgramCase& program, std::ostream* out) { *out << program.label; }

std::vector<ProgramCase> programCases() {
  std::vector<ProgramCase> cases;
#ifdef TILECUT_BIN
  const std::string image = bitmap(16, 16);
  // The six messages are matched to the fields of ProgramCase by position. All are strings, so two
  // in the wrong order would still compile.
  cases.push_back({"TilecutPatterns", TILECUT_BIN, image, "tiles.ptn", true,
                   "Cannot open BMP file: %s\n", "Cannot read file header from BMP file: %s\n",
                   "Cannot open BMP file: %s\n", "Cannot create pattern file: %s\n",
                   "Cannot write to pattern file: %s\n", "Cannot create pattern file: %s\n"});
  cases.push_back({"TilecutPalette", TILECUT_BIN, image, "colours.pal", true,
                   "Cannot open BMP file: %s\n", "Cannot read file header from BMP file: %s\n",
                   "Cannot open BMP file: %s\n", "Cannot create palette file: %s\n",
                   "Cannot write to palette file: %s\n", "Cannot create palette file: %s\n"});
  // An indexed PNG goes through the same output stages.
  const std::string pngPath = runner::fixture("interop/p16x24__pil_png.png");
  // Without the fixtures the case is still listed, with an empty input; the final true sets
  // needsFixtures to mark it.
  const std::string png = runner::fixturesMissing().empty() ? runner::readFile(pngPath) : "";
  cases.push_back({"TilecutPngPatterns", TILECUT_BIN, png, "tiles.ptn", true,
                   "Cannot open BMP file: %s\n", "Cannot read file header from BMP file: %s\n",
                   "Cannot open BMP file: %s\n", "Cannot create pattern file: %s\n",
                   "Cannot write to pattern file: %s\n", "Cannot create pattern file: %s\n", true});
#endif
#ifdef TUNEPRESS_BIN
  // PSG writes only: no diagnostics before the output is written.
  const std::string tune = vgm(runner::bytes({0x50, 0x9F, 0x50, 0x3F, 0x66}));
  cases.push_back({"Tunepress", TUNEPRESS_BIN, tune, "tune.sn7", false, "Cannot open :%s\n",
                   "Cannot read :%s\n", "Cannot open :%s\n", "Cannot open :%s\n",
                   "Cannot write :%s\n", "Cannot open :%s\n"});
  cases.push_back({"TunepressVgz", TUNEPRESS_BIN, gzipped(tune), "tune.sn7", false,
                   "Cannot open :%s\n", "Cannot read :%s\n", "Cannot open :%s\n",
                   "Cannot open :%s\n", "Cannot write :%s\n", "Cannot open :%s\n"});
#endif
#ifdef CELLSWAP_BIN
  cases.push_back({"Cellswap", CELLSWAP_BIN, runner::bytes({0x00, 0x05, 0x18, 0xFF}), "map.bin",
                   false, "Cannot open :%s\n", "Cannot read :%s\n", "Cannot open :%s\n",
                   "Cannot open :%s\n", "Cannot write to the file.", "Cannot open :%s\n"});
#endif
  return cases;
}

std::string bitmap(int width, int height) {
  const unsigned pixels = unsigned(width) * unsigned(height);
  // 14 bytes of file header, 40 of info header and 256 colours of 4 bytes make 1078. Rows get no
  // padding, so the width must be a multiple of 4, as BMP rows are.
  std::string file(1078, '\0');
  file[0] = 'B';
  file[1] = 'M';
  runner::putLe32(file, 2, 1078 + pixels);
  runner::putLe32(file, 10, 1078);
  runner::putLe32(file, 14, 40);
  runner::putLe32(file, 18, unsigned(width));
  runner::putLe32(file, 22, unsigned(height));
  runner::putLe16(file, 26, 1);
  runner::putLe16(file, 28, 8);
  runner::putLe32(file, 34, pixels);
  runner::putLe32(file, 46, 256);
  // The remainders keep blue at 0x40 or more, green at 0x80 or more and red at 0xC0 or more: entry
  // 64 gives 0x40, 0xC0, 0xC0.
  for (int n = 0; n < 256; ++n) {
    file[54 + 4 * n] = char(0x40 + (n * 3) % 0xC0);  // blue
    file[55 + 4 * n] = char(0x80 + (n * 5) % 0x80);  // green
    file[56 + 4 * n] = char(0xC0 + (n * 7) % 0x40);  // red
  }
  for (unsigned i = 0; i < pixels; ++i) file.push_back(char(i % 32));
  return file;
}

std::string vgm(const std::string& commands) {
  std::string file(0x40, '\0');
  file.replace(0, 4, "Vgm ");
  // The VGM end offset counts from its own position, 4: five command bytes give 0x41 for a file of
  // 0x45 bytes.
  runner::putLe32(file, 0x04, 0x40 + commands.size() - 4);
  runner::putLe32(file, 0x08, 0x150);
  runner::putLe32(file, 0x0C, 3579545);
  // Also relative to its own field: 0x34 + 0x0C = 0x40, where the commands start.
  runner::putLe32(file, 0x34, 0x0C);
  return file + commands;
}

std::string gzipped(const std::string& plain) {
  // -n leaves name and time out of the gzip header, so the bytes don't vary with the time of the
  // run.
  runner::Result packed = runner::run("/bin/gzip", {"-n", "-c"}, &plain);
  if (packed.status != 0) throw std::runtime_error("gzip failed: " + packed.err);
  return packed.out;
}

// A length beyond the end gives the whole input, not an error.
std::string cut(const std::string& data, size_t length) { return data.substr(0, length); }

// The reference points into result, which must outlive it.
const std::string& messages(const ProgramCase& program, const runner::Result& result) {
  return program.messagesOnStderr ? result.err : result.out;
}

const std::string& otherStream(const ProgramCase& program, const runner::Result& result) {
  return program.messagesOnStderr ? result.out : result.err;
}

// The pointer is kept, not the text, so the message must outlive the Cut. It must not be null,
// since null marks an accepted cut.
Cut refused(size_t length, const char* message) { return Cut{length, message, "", ""}; }

Cut accepted(size_t length, const std::string& output, const std::string& console) {
  return Cut{length, nullptr, output, console};
}

void runCuts(const std::string& binary, const std::string& input, const std::string& outputName,
             bool onStderr, const std::vector<Cut>& cuts) {
  for (const Cut& c : cuts) {
    SCOPED_TRACE("input cut to " + std::to_string(c.length) + " bytes");
    // A new folder for each cut, so an output file found below can only come from this run.
    runner::TempDir dir;
    const std::string in = dir.file("input");
    const std::string out = dir.file(outputName);
    runner::writeFile(in, cut(input, c.length));
    runner::Result r = runner::run(binary, {in, out});
    const std::string& said = onStderr ? r.err : r.out;
    if (c.refusal) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(said, message(c.refusal, in));
      EXPECT_EQ(onStderr ? r.out : r.err, "");
      EXPECT_FALSE(runner::exists(out));
    } else {
      // ASSERT leaves the function here, so the remaining cuts are not run; the EXPECT checks let
      // the loop go on.
      ASSERT_EQ(r.status, 0) << said;
      EXPECT_EQ(runner::hex(runner::readFile(out)), runner::hex(c.output));
      EXPECT_EQ(r.out, c.console);
      EXPECT_EQ(r.err, "");
    }
  }
}

}  // namespace robustness
