// smsplay as a cartridge builder: the image it saves, and what it refuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include "console.hpp"
#include "runner.hpp"

namespace {

constexpr size_t headerAt = 0x7FF0;

unsigned byteAt(const std::string& s, size_t at) { return static_cast<unsigned char>(s[at]); }
unsigned le16(const std::string& s, size_t at) { return byteAt(s, at) | byteAt(s, at + 1) << 8; }


// A valid stream of `bytes` bytes: writes, a wait, the end code.
std::string stream(size_t bytes, unsigned loop = 0) {
  std::string s(bytes, '\x9f');
  s[0] = static_cast<char>(loop & 0xFF);
  s[1] = static_cast<char>(loop >> 8);
  for (size_t at = 2; at + 1 < bytes; at += 5) s[at] = static_cast<char>(0x40 + at % 32);
  s[bytes - 1] = '\x60';
  return s;
}

// The boot ROM's sum: every byte but the 16 of the header at 0x7FF0.
unsigned expectedChecksum(const std::string& rom) {
  unsigned sum = 0;
  for (size_t i = 0; i < rom.size(); ++i)
    if (i < headerAt || i >= 0x8000) sum += byteAt(rom, i);
  return sum & 0xFFFF;
}

struct Layout {
  const char* name;
  size_t streamBytes;
  size_t romBytes;
  unsigned sizeCode;  // low nibble of 0x7FFF
  bool banked;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

class SmsplayImage : public testing::TestWithParam<Layout> {};

TEST_P(SmsplayImage, HoldsCodeTuneAndHeader) {
  std::string missing = playerCodeMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  const Layout& l = GetParam();
  runner::TempDir dir;
  std::string tune = stream(l.streamBytes, l.streamBytes > 3 ? 2 : 0), sn7 = dir.file("t.sn7"), out = dir.file("t.sms");
  runner::writeFile(sn7, tune);
  runner::Result r = runner::run(SMSPLAY_BIN, {"--rom", out, sn7});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  std::string rom = runner::readFile(out), code = runner::readFile(SMSPLAY_CODE);
  ASSERT_EQ(rom.size(), l.romBytes);
  EXPECT_EQ(rom.substr(headerAt, 8), "TMR SEGA");
  EXPECT_EQ(le16(rom, 0x7FFA), expectedChecksum(rom));
  EXPECT_EQ(byteAt(rom, 0x7FFF), 0x40 | l.sizeCode);  // export Master System
  // The code, then where the tune lies: bank (0: not paged) and address.
  EXPECT_EQ(rom.substr(0, 0x10), code.substr(0, 0x10));
  EXPECT_EQ(rom.substr(0x13, code.size() - 0x13), code.substr(0x13));
  size_t romAt = l.banked ? 0x8000 : code.size();
  EXPECT_EQ(byteAt(rom, 0x10), l.banked ? 2u : 0u);
  EXPECT_EQ(le16(rom, 0x11), l.banked ? 0x8000u : code.size());
  EXPECT_EQ(rom.substr(romAt, tune.size()), tune);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SmsplayImage,
    testing::Values(Layout{"tiny", 3, 0x8000, 0xC, false}, Layout{"banked_64k", 0x7FF0, 0x10000, 0xE, true},
                    Layout{"banked_128k", 47574, 0x20000, 0xF, true},
                    Layout{"banked_1m", (1 << 20) - 0x8000, 1 << 20, 0x2, true}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST(SmsplayImage, StreamFillingBelowTheHeaderStaysInSlots0And1) {
  std::string missing = playerCodeMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  size_t code = runner::readFile(SMSPLAY_CODE).size();
  runner::TempDir dir;
  for (size_t bytes : {headerAt - code, headerAt - code + 1}) {
    runner::writeFile(dir.file("t.sn7"), stream(bytes));
    ASSERT_EQ(runner::run(SMSPLAY_BIN, {"--rom", dir.file("t.sms"), dir.file("t.sn7")}).status, 0);
    std::string rom = runner::readFile(dir.file("t.sms"));
    EXPECT_EQ(rom.size(), bytes == headerAt - code ? 0x8000u : 0x10000u) << bytes;
  }
}

TEST(SmsplayImage, ReplacesAnExistingImageWhole) {
  std::string missing = playerCodeMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  runner::TempDir dir;
  runner::writeFile(dir.file("t.sn7"), stream(40));
  runner::writeFile(dir.file("t.sms"), std::string(200000, 'x'));
  ASSERT_EQ(runner::run(SMSPLAY_BIN, {"--rom", dir.file("t.sms"), dir.file("t.sn7")}).status, 0);
  EXPECT_EQ(runner::readFile(dir.file("t.sms")).size(), 0x8000u);
}

TEST(SmsplayCommandLine, HelpAndVersionOnStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    runner::Result r = runner::run(SMSPLAY_BIN, {option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: smsplay [--rom OUT.sms] [--wav OUT.wav [--seconds N]]\n"
                          "               [--sfx=EFFECT.sn7@FRAME]... TUNE.sn7\n",
                          0),
              0u);
    EXPECT_EQ(r.err, "");
  }
  runner::Result r = runner::run(SMSPLAY_BIN, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "smsplay " SMS_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

struct Refusal {
  const char* name;
  const char* bytes;  // nullptr: no such file
  size_t size;
  const char* message;  // before ": PATH"
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class SmsplayRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(SmsplayRefuses, MalformedStreamWithOneLineNamingIt) {
  const Refusal& c = GetParam();
  runner::TempDir dir;
  std::string sn7 = dir.file("bad.sn7"), out = dir.file("out.sms");
  if (c.bytes) runner::writeFile(sn7, std::string(c.bytes, c.size));
  runner::writeFile(out, "kept");
  runner::Result r = runner::run(SMSPLAY_BIN, {"--rom", out, "--wav", dir.file("out.wav"), sn7});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string("smsplay: ") + c.message + ": " + sn7 + "\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(runner::readFile(out), "kept");
  EXPECT_FALSE(runner::exists(dir.file("out.wav")));
}

// An effect is read and checked as the tune is.
TEST_P(SmsplayRefuses, MalformedEffectWithOneLineNamingIt) {
  const Refusal& c = GetParam();
  runner::TempDir dir;
  std::string sn7 = dir.file("bad.sn7"), tune = dir.file("t.sn7"), out = dir.file("out.sms");
  if (c.bytes) runner::writeFile(sn7, std::string(c.bytes, c.size));
  runner::writeFile(tune, runner::bytes({0x00, 0x00, 0x9F, 0x40, 0x60}));
  runner::writeFile(out, "kept");
  runner::Result r = runner::run(SMSPLAY_BIN, {"--rom", out, "--sfx=" + sn7 + "@3", tune});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string("smsplay: ") + c.message + ": " + sn7 + "\n");
  EXPECT_EQ(runner::readFile(out), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SmsplayRefuses,
    testing::Values(
        Refusal{"missing", nullptr, 0, "cannot read sn7 file (No such file or directory)"},
        Refusal{"empty", "", 0, "not an sn7 stream (shorter than 3 bytes)"},
        Refusal{"two_bytes", "\x00\x60", 2, "not an sn7 stream (shorter than 3 bytes)"},
        Refusal{"no_end_code", "\x00\x00\x9f\x40", 4, "not an sn7 stream (no end code 0x60 as its last byte)"},
        Refusal{"loop_word_past_the_end", "\x05\x00\x9f\x40\x60", 5,
                "not an sn7 stream (loop word 5 past the end of its 5 bytes)"},
        // The loop word 1 is the compressed form's mark: the rest is read as that form.
        Refusal{"z_loop_word_past_the_end", "\x01\x00\x9f\x40\x60", 5,
                "not an sn7z stream (loop word 16543 past the end of its 5 bytes)"},
        Refusal{"z_header_only", "\x01\x00\x00\x00", 4,
                "not an sn7z stream (shorter than its 4-byte header and an end code)"},
        Refusal{"z_no_end_code", "\x01\x00\x00\x00\x9f\x40", 6,
                "not an sn7z stream (no end code 0x60 as its last byte)"},
        Refusal{"z_loop_into_the_header", "\x01\x00\x02\x00\x40\x60", 6,
                "not an sn7z stream (loop word 2 points into its header)"},
        Refusal{"z_end_code_before_the_end", "\x01\x00\x00\x00\x60\x40\x60", 7,
                "not an sn7z stream (an end code before the last byte, at offset 4)"},
        Refusal{"z_reference_to_itself", "\x01\x00\x00\x00\x40\x70\x00\x60", 8,
                "not an sn7z stream (a reference that does not point back to the codes before it, at offset 5)"},
        Refusal{"z_reference_into_the_header", "\x01\x00\x00\x00\x40\x70\x06\x60", 8,
                "not an sn7z stream (a reference that does not point back to the codes before it, at offset 5)"},
        Refusal{"z_reference_cut_short", "\x01\x00\x00\x00\x40\x61\x05\x60", 8,
                "not an sn7z stream (a reference cut short, at offset 5)"},
        Refusal{"z_reference_of_no_waits", "\x01\x00\x00\x00\x40\x6e\x00\x05\x00\x60", 10,
                "not an sn7z stream (a reference of no waits, at offset 5)"},
        // R3 (offset 15) plays R2 (11), which plays R1 (8), each before the
        // end of the one it is met in: three pending.
        Refusal{"z_three_pending",
                "\x01\x00\x00\x00\x9f\x40\x9f\x40\x50\x06\x40\x63\x06\x00\x40\x64\x07\x00\x60", 19,
                "not an sn7z stream (more than 2 references pending at once, at offset 8)"},
        // A reference whose codes hold no wait plays itself again and again.
        Refusal{"z_frame_without_end", "\x01\x00\x00\x00\x9f\x9f\x70\x04\x60", 9,
                "not an sn7z stream (a frame that never ends, at offset 5)"},
        Refusal{"z_skip_cut_short", "\x01\x00\x00\x00\x40\x6f\x60", 7,
                "not an sn7z stream (a skip cut short, at offset 5)"},
        Refusal{"z_skip_past_the_end", "\x01\x00\x00\x00\x40\x6f\x09\x60", 8,
                "not an sn7z stream (it plays past its end)"},
        Refusal{"z_loop_without_a_wait", "\x01\x00\x05\x00\x40\x9f\x60", 7,
                "the loop holds no wait, the console would hang in it"},
        Refusal{"end_code_before_the_end", "\x00\x00\x60\x40\x60", 5,
                "not an sn7 stream (an end code before the last byte, at offset 2)"},
        Refusal{"unknown_code", "\x00\x00\x40\x61\x60", 5, "not an sn7 stream (code 0x61 at offset 3)"},
        Refusal{"loop_without_a_wait", "\x03\x00\x40\x9f\x80\x60", 6,
                "the loop holds no wait, the console would hang in it"},
        Refusal{"loop_on_the_end_code", "\x03\x00\x40\x60", 4, "the loop holds no wait, the console would hang in it"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(SmsplayRefuses, AFolderAsTune) {
  runner::TempDir dir;
  runner::Result r = runner::run(SMSPLAY_BIN, {"--rom", dir.file("x.sms"), dir.path().string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "smsplay: cannot read sn7 file (Is a directory): " + dir.path().string() + "\n");
}

TEST(SmsplayRefuses, TheTuneAsItsOwnOutput) {
  runner::TempDir dir;
  std::string sn7 = dir.file("t.sn7"), tune = runner::bytes({0x00, 0x00, 0x9F, 0x40, 0x60});
  runner::writeFile(sn7, tune);
  ASSERT_EQ(symlink(sn7.c_str(), dir.file("link.sms").c_str()), 0);
  for (const std::string& out : {sn7, dir.path().string() + "/./t.sn7", dir.file("link.sms")}) {
    runner::Result r = runner::run(SMSPLAY_BIN, {"--rom", out, sn7});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "smsplay: the output is the tune file itself: " + out + "\n");
    EXPECT_EQ(runner::readFile(sn7), tune);
  }
}

TEST(SmsplayRefuses, AnEffectAsTheOutput) {
  runner::TempDir dir;
  std::string tune = dir.file("t.sn7"), effect = dir.file("e.sn7"), bytes = runner::bytes({0x00, 0x00, 0x9F, 0x40, 0x60});
  runner::writeFile(tune, bytes);
  runner::writeFile(effect, bytes);
  runner::Result r = runner::run(SMSPLAY_BIN, {"--rom", effect, "--sfx=" + effect + "@0", tune});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "smsplay: the output is the effect file " + effect + " itself: " + effect + "\n");
  EXPECT_EQ(runner::readFile(effect), bytes);
}

TEST(SmsplayRefuses, TooLongForACartridge) {
  std::string missing = playerCodeMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  runner::TempDir dir;
  std::string sn7 = dir.file("long.sn7");
  runner::writeFile(sn7, stream((1 << 20) - 0x8000 + 1));
  runner::Result r = runner::run(SMSPLAY_BIN, {"--rom", dir.file("x.sms"), sn7});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "smsplay: too long for a cartridge (1015809 bytes, at most 1015808): " + sn7 + "\n");
  EXPECT_FALSE(runner::exists(dir.file("x.sms")));
}

struct BadLine {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // "" : the usage on standard error
};

void PrintTo(const BadLine& b, std::ostream* os) { *os << b.name; }

class SmsplayCommandLineRefuses : public testing::TestWithParam<BadLine> {};

TEST_P(SmsplayCommandLineRefuses, WithStatus1) {
  const BadLine& c = GetParam();
  runner::Result r = runner::run(SMSPLAY_BIN, c.args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  if (*c.message)
    EXPECT_EQ(r.err, std::string("smsplay: ") + c.message + "\n");
  else
    EXPECT_EQ(r.err.rfind("Usage: smsplay", 0), 0u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SmsplayCommandLineRefuses,
    testing::Values(
        BadLine{"no_tune", {}, ""}, BadLine{"two_tunes", {"a.sn7", "b.sn7"}, ""},
        BadLine{"unknown_option", {"--loud", "a.sn7"}, "unknown option: --loud (see --help)"},
        BadLine{"rom_without_file", {"a.sn7", "--rom"}, "--rom needs a value (see --help)"},
        BadLine{"seconds_without_wav", {"--seconds", "3", "a.sn7"}, "--seconds goes with --wav"},
        BadLine{"seconds_zero", {"--wav", "o.wav", "--seconds", "0", "a.sn7"},
                "--seconds wants a number of seconds above 0 and at most 600: 0"},
        BadLine{"seconds_over_ten_minutes", {"--wav", "o.wav", "--seconds", "600.5", "a.sn7"},
                "--seconds wants a number of seconds above 0 and at most 600: 600.5"},
        BadLine{"seconds_not_a_number", {"--wav", "o.wav", "--seconds", "3s", "a.sn7"},
                "--seconds wants a number of seconds above 0 and at most 600: 3s"},
        BadLine{"sfx_without_frame", {"--sfx=e.sn7", "a.sn7"}, "--sfx wants EFFECT.sn7@FRAME, FRAME from 0 to 65534: e.sn7"},
        BadLine{"sfx_frame_past_65534", {"--sfx=e.sn7@65535", "a.sn7"},
                "--sfx wants EFFECT.sn7@FRAME, FRAME from 0 to 65534: e.sn7@65535"},
        BadLine{"sfx_frame_not_a_number", {"--sfx", "e.sn7@1x", "a.sn7"},
                "--sfx wants EFFECT.sn7@FRAME, FRAME from 0 to 65534: e.sn7@1x"},
        BadLine{"sfx_frame_negative", {"--sfx=e.sn7@-1", "a.sn7"},
                "--sfx wants EFFECT.sn7@FRAME, FRAME from 0 to 65534: e.sn7@-1"},
        BadLine{"sfx_without_effect", {"--sfx=@3", "a.sn7"}, "--sfx wants EFFECT.sn7@FRAME, FRAME from 0 to 65534: @3"},
        BadLine{"hz_is_tunepress_s", {"--hz=50", "a.sn7"},
                "unknown option: --hz=50 (the console smsplay emulates runs at 60 Hz; tunepress --hz=60 makes a stream for it)"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

}  // namespace
