#include "tunes.hpp"

#include <cstdint>
#include <stdexcept>

#include <gtest/gtest.h>

#include "runner.hpp"

namespace {

void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

VgmMaker::VgmMaker(uint32_t rate) : bytes_(0x40, '\0') {
  bytes_.replace(0, 4, "Vgm ");
  put32(bytes_, 0x08, 0x150);
  put32(bytes_, 0x0C, 3579545);
  put32(bytes_, 0x24, rate);
  put32(bytes_, 0x34, 0x0C);
}

VgmMaker& VgmMaker::command(std::initializer_list<int> b) {
  for (int v : b) bytes_.push_back(static_cast<char>(v));
  return *this;
}

VgmMaker& VgmMaker::repeat(int code, unsigned times) {
  for (unsigned i = 0; i < times; ++i) command({code});
  return *this;
}

VgmMaker& VgmMaker::version(uint32_t v) {
  put32(bytes_, 0x08, v);
  return *this;
}

std::string VgmMaker::finish() {
  command({0x66});
  put32(bytes_, 0x04, static_cast<uint32_t>(bytes_.size() - 4));
  if (loopAt_) put32(bytes_, 0x1C, static_cast<uint32_t>(loopAt_ - 0x1C));
  return bytes_;
}

namespace {

// Sound-generator values that change from write to write: latches of every
// register and data bytes with and without bit 6.
class Values {
 public:
  unsigned next() {
    ++n_;
    return n_ % 3 == 0 ? 0x80 | ((n_ * 5) & 0x7F) : (n_ * 13) & 0x7F;
  }

 private:
  unsigned n_ = 0;
};

std::vector<unsigned> sampleCounts(unsigned frame) {
  std::vector<unsigned> counts;
  for (unsigned n = 1; n <= 17; ++n) counts.push_back(n);
  for (unsigned n : {33u, 100u, 544u, frame / 2})
    counts.push_back(n);
  for (unsigned frames : {1u, 2u, 3u, 15u, 16u, 17u, 32u, 33u})
    for (int d : {-2, -1, 0, 1}) counts.push_back(frames * frame + d);
  counts.push_back(65535);
  return counts;
}

// Every kind of sample wait, each followed by a write, with waits that add
// up across commands.
std::string sampleWaits(uint32_t rate, unsigned frame) {
  Values v;
  VgmMaker m(rate);
  m.command({0x67, 0x66, 0x00, 4, 0, 0, 0, 1, 2, 3, 4});  // a sample block for 0x80-0x8F
  m.write(0x9F).write(0xBF);
  for (unsigned n : sampleCounts(frame)) m.samples(n).write(v.next());
  for (int c = 0x70; c <= 0x8F; ++c) m.command({c}).write(v.next());
  m.repeat(0x7F, 46).write(v.next()).repeat(0x8F, 49).write(v.next());
  for (int i = 0; i < 30; ++i) m.samples(50).write(v.next());
  m.command({0x62}).write(v.next()).command({0x63}).write(v.next());
  m.samples(frame - 1).command({0x62}).write(v.next());
  return m.samples(frame + 10).finish();
}

std::string loopFromTheMiddle() {
  Values v;
  VgmMaker m(60);
  for (int i = 0; i < 20; ++i) m.write(v.next()).write(v.next()).samples(300 + 37 * i);
  m.samples(1000).loopHere().write(v.next());  // part of a frame left at the loop point
  for (int i = 0; i < 40; ++i) m.write(v.next()).samples(i % 5 == 0 ? 2205 : 500).write(v.next());
  m.command({0x62, 0x62}).write(v.next());
  return m.samples(400).finish();  // part of a frame left at the end
}

std::string frameWaitRuns() {
  Values v;
  VgmMaker m(60);
  for (unsigned run = 1; run <= 40; ++run) {
    m.write(v.next());
    for (unsigned i = 0; i < run; ++i) m.command({i % 3 ? 0x62 : 0x63});
  }
  m.write(v.next()).repeat(0x62, 4).loopHere().repeat(0x62, 20).write(v.next());
  return m.repeat(0x63, 3).finish();
}

std::string crowdedFrame() {
  Values v;
  VgmMaker m(60);
  m.write(0x9F).command({0x62});
  for (int i = 0; i < 120; ++i) m.write(v.next());
  m.command({0x62});
  for (int i = 0; i < 16; ++i) m.write(v.next()).command({0x62});
  return m.finish();
}

// Over 48 KB of sn7 codes: the stream runs through three banks and its
// loop goes back two of them.
std::string longBanked() {
  Values v;
  VgmMaker m(60);
  for (int i = 0; i < 30; ++i) m.write(v.next()).command({0x62});
  m.loopHere();
  for (int frame = 0; frame < 2300; ++frame) {
    for (int i = 0; i < 20; ++i) m.write(v.next());
    m.repeat(0x62, 1 + frame % 3);
  }
  return m.finish();
}

// Frames of writes that change from frame to frame (a congruential
// sequence), so that only what a tune means to repeat does.
class Phrase {
 public:
  explicit Phrase(unsigned seed) : x_(seed * 2654435761u + 1) {}
  void frames(VgmMaker& m, unsigned count) {
    for (unsigned f = 0; f < count; ++f) {
      for (int w = 0; w < 3; ++w) {
        x_ = x_ * 1103515245u + 12345u;
        unsigned v = x_ >> 16;
        m.write(0x80 | (v & 0x7F)).write((v >> 7) & 0x3F);
      }
      m.command({0x62});
    }
  }

 private:
  unsigned x_;
};

// A phrase played three times, the loop starting halfway into the third:
// in the compressed form a reference plays it, and the loop goes in
// through the entry behind a skip.
std::string loopInsideAReference() {
  VgmMaker m(60);
  Phrase(3).frames(m, 4);
  for (int time = 0; time < 3; ++time) {
    Phrase(1).frames(m, 8);
    if (time == 2) m.loopHere();
    Phrase(2).frames(m, 8);
  }
  Phrase(4).frames(m, 2);
  return m.finish();
}

// 56 KB of frames that do not repeat, a block of them played again 20 KB
// later now and then: a compressed stream of over 48 KB whose references
// reach back over bank edges, looping back two banks.
std::string referencesAcrossBanks() {
  VgmMaker m(60);
  for (unsigned k = 0; k < 200; ++k) {
    if (k == 1) m.loopHere();
    Phrase(k >= 72 && k % 4 == 0 ? 100 + k - 72 : 100 + k).frames(m, 40);
  }
  return m.finish();
}

// Writes between commands 0x40-0x4E of the file's version: one operand
// byte before 1.60, two from then on. The operands read as a frame wait
// and a write, so a walk that takes them for other lengths goes wrong.
std::string reservedCommands(uint32_t version) {
  Values v;
  VgmMaker m(60);
  m.version(version).write(0x9F);
  for (int c = 0x40; c <= 0x4E; ++c) {
    m.command({c, 0x62});
    if (version >= 0x160) m.command({0x50});
    m.write(v.next()).command({0x62});
  }
  return m.finish();
}

// A value as an sn7 write code (data bytes have bits 7 and 6 clear).
char writeCode(unsigned value) { return static_cast<char>(value & 0x80 ? value : value & 0x3F); }

std::string sn7(unsigned loop, const std::string& codes) {
  std::string s;
  s.push_back(static_cast<char>(loop & 0xFF));
  s.push_back(static_cast<char>(loop >> 8));
  return s + codes + '\x60';
}

std::string everyWaitCode() {
  std::string codes;
  for (int k = 0; k < 32; ++k) {
    codes += static_cast<char>(0x80 | (k * 3));
    codes += static_cast<char>(k);
    codes += static_cast<char>(0x40 + k);
  }
  return sn7(0, codes);
}

std::string loopIntoTheMiddle() {
  std::string codes = "\x9f\x41\xbf\x8a\x05\x43";  // intro
  size_t loop = 2 + codes.size();
  codes += "\x90\x3f\x40\xa3\x12\x42\xd1\x4f";
  return sn7(static_cast<unsigned>(loop), codes + "\x9e\x44");
}

// 0xA000 bytes from 0x8000 of bank 2: a wait as the last byte of bank 2,
// the loop at the first byte of bank 3, a frame's writes running from bank
// 3 into bank 4, and the end code in bank 4.
std::string acrossBankEdges() {
  std::string s(0xA000, '\0');
  Values v;
  for (size_t at = 2; at < s.size(); ++at) s[at] = at % 41 == 0 ? static_cast<char>(0x40 + at % 3) : writeCode(v.next());
  s[0] = 0x00;
  s[1] = 0x40;  // loop word 0x4000
  s[0x3FFF] = 0x41;
  s[0x4000] = static_cast<char>(0x9F);
  for (size_t at = 0x7FF8; at < 0x8008; ++at) s[at] = writeCode(v.next());
  s[0x9FFF] = 0x60;
  return s;
}

// Codes that read as the Z80's "ld (0xA000),a", "ld (0x8000),a" and
// "ld (0x4000),a", which other cartridges' mappers are written with: the
// image (banked: over 32 KB of them) must still be taken for a
// Sega-mapper cartridge.
std::string mapperLookalikes() {
  std::string codes;
  for (int frame = 0; frame < 1100; ++frame) {
    codes += static_cast<char>(0x80 | (frame & 0x7F));  // tells the frames apart
    codes += static_cast<char>(frame >> 7);
    for (int i = 0; i < 5; ++i) codes.append("\x32\x00\xa0", 3);
    for (int i = 0; i < 5; ++i) codes.append("\x32\x00\x80", 3);
    codes.append("\x32\x00\x40", 3);  // the wait ends the frame
  }
  return sn7(2, codes);
}

}  // namespace

std::vector<MadeTune> madeVgmTunes() {
  return {{"sample_waits_60hz", sampleWaits(60, 735)},
          {"sample_waits_50hz", sampleWaits(50, 882)},
          {"loop_from_the_middle", loopFromTheMiddle()},
          {"frame_wait_runs", frameWaitRuns()},
          {"crowded_frame", crowdedFrame()},
          {"long_banked", longBanked()},
          {"loop_inside_a_reference", loopInsideAReference()},
          {"references_across_banks", referencesAcrossBanks()},
          {"reserved_commands_1_51", reservedCommands(0x151)},
          {"reserved_commands_1_60", reservedCommands(0x160)}};
}

std::vector<MadeTune> madeSn7Tunes() {
  return {{"every_wait_code", everyWaitCode()},
          {"loop_into_the_middle", loopIntoTheMiddle()},
          {"across_bank_edges", acrossBankEdges()},
          {"mapper_lookalikes", mapperLookalikes()}};
}

std::string madeVgm(const std::string& name) {
  for (const MadeTune& t : madeVgmTunes())
    if (t.name == name) return t.bytes;
  throw std::invalid_argument("no made VGM tune " + name);
}

std::string madeSn7(const std::string& name) {
  for (const MadeTune& t : madeSn7Tunes())
    if (t.name == name) return t.bytes;
  throw std::invalid_argument("no made sn7 tune " + name);
}

std::string pressVgm(const std::string& vgm, const runner::TempDir& dir, bool packed) {
  // Names of its own: callers keep files of theirs in the folder.
  const std::string in = dir.file("pressed.vgm"), out = dir.file(packed ? "pressed.sn7z" : "pressed.sn7");
  runner::writeFile(in, vgm);
  const runner::Result r = runner::run(TUNEPRESS_BIN, {"-q", in, out});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return out;
}
