// Long tracker-like tunes: runs of PSG writes and frame waits of every
// length, around loop points anywhere in them, over many kilobytes. The
// sn7 stream and the console must be exactly what a plain command-by-command
// walk gives (the one below, written from the format's rules).
#include <gtest/gtest.h>

#include <random>

#include "runner.hpp"
#include "tune_files.hpp"

namespace {

using tunes::kNoLoop;

struct Expected {
  std::string sn7;
  std::string console;  // before the summary line
};

unsigned byteAt(const std::string& commands, size_t at) {
  return at < commands.size() ? static_cast<unsigned char>(commands[at]) : 0u;
}

bool isFrameWait(unsigned c) { return c == 0x62 || c == 0x63; }

// The plain walk, for commands made only of 0x50 dd, 0x61 nn nn, 0x62,
// 0x63, 0x4F dd, 0x70-0x7F and 0x51 aa dd (another chip's, reported).
// loopAt is a position in the commands, or kNoLoop.
Expected plainWalk(const std::string& commands, long loopAt) {
  Expected e;
  std::vector<int> codes;
  unsigned loopWord = 0;
  bool loopMet = false;
  size_t at = 0;
  while (at < commands.size()) {
    if (loopAt != kNoLoop && at == static_cast<size_t>(loopAt)) {
      loopWord = static_cast<unsigned>(2 + codes.size());
      loopMet = true;
    }
    unsigned c = byteAt(commands, at);
    if (c == 0x50) {
      unsigned v = byteAt(commands, at + 1);
      codes.push_back(static_cast<int>(v & 0x80 ? v : v & 0x3F));
      at += 2;
    } else if (isFrameWait(c)) {
      int frames = 0;
      size_t next = at + 1;
      while (frames < 15 && isFrameWait(byteAt(commands, next)) &&
             (loopAt == kNoLoop || next != static_cast<size_t>(loopAt))) {
        ++frames;
        ++next;
      }
      e.console += std::to_string(frames) + "/" + std::to_string(at) + " ";
      codes.push_back(0x40 + frames);
      at = next;
    } else if (c == 0x61) {
      unsigned units = ((byteAt(commands, at + 1) | byteAt(commands, at + 2) << 8) / 17) & 0x1F;
      if (units != 0) codes.push_back(static_cast<int>(0x40 + units));
      at += 3;
    } else if (c == 0x4F) {
      at += 2;
    } else if (c >= 0x70 && c <= 0x7F) {
      at += 1;
    } else {
      if (c != 0x51) ADD_FAILURE() << "the plain walk knows no command " << c;
      e.console += "[IGNORE 0x51],";
      at += 3;
    }
  }
  if (loopAt != kNoLoop && !loopMet) e.console += "warning, the loop point was not met.\n";
  e.sn7 = tunes::sn7(loopWord, codes);
  return e;
}

// Random commands shaped like a tracker's: runs of 1 to 40 writes, then a
// run of 1 to 40 frame waits (either rate) or a sample wait, now and then a
// silent command or another chip's; about `bytes` long.
std::string randomCommands(std::mt19937& random, size_t bytes) {
  auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  std::string commands;
  while (commands.size() < bytes) {
    unsigned writes = 1 + below(below(4) == 0 ? 40 : 10);
    for (unsigned i = 0; i < writes; ++i) {
      commands.push_back(0x50);
      commands.push_back(static_cast<char>(below(256)));
    }
    unsigned kind = below(10);
    if (kind < 7) {
      unsigned frames = 1 + below(below(3) == 0 ? 40 : 2);
      for (unsigned i = 0; i < frames; ++i) commands.push_back(static_cast<char>(0x62 + below(2)));
    } else if (kind < 8) {
      commands += runner::bytes({0x61, static_cast<int>(below(256)), static_cast<int>(below(8))});
    } else if (kind < 9) {
      commands.push_back(static_cast<char>(0x70 + below(16)));
      commands += runner::bytes({0x4F, 0xFF});
    } else {
      commands += runner::bytes({0x51, 0x2B, static_cast<int>(below(256))});
    }
  }
  return commands;
}

TEST(LongRuns, SameAsPlainWalkAroundLoopPoints) {
  std::mt19937 random(20261222);
  for (int tune = 0; tune < 60; ++tune) {
    // Tunes of a few hundred bytes to beyond a 4 KiB stretch of diagnostics;
    // loop points on any byte (so also inside commands, not met), or none.
    size_t size = 200 + random() % 20000;
    std::string commands = randomCommands(random, size);
    long loopAt = tune % 6 == 0 ? kNoLoop : static_cast<long>(random() % commands.size());
    Expected e = plainWalk(commands, loopAt);
    if (e.sn7.size() > 65535 && loopAt != kNoLoop) continue;  // loop word might not fit
    std::string file = tunes::vgm(commands, loopAt);
    tunes::Conversion r = tunes::convert(file);
    ASSERT_EQ(r.status, 0) << "tune " << tune;
    ASSERT_TRUE(r.sn7 == e.sn7) << "tune " << tune << ", loop at " << loopAt;
    ASSERT_EQ(r.out, e.console + "vgm = " + std::to_string(file.size()) +
                         ", sn7 = " + std::to_string(e.sn7.size()) + "\n")
        << "tune " << tune << ", loop at " << loopAt;
  }
}

TEST(LongRuns, LoopAtEveryPlaceInRuns) {
  // Forty writes, forty frame waits, forty writes: the loop point on each
  // byte in turn, far enough from the start for runs to be taken whole.
  std::string commands(64, 0x70);
  std::mt19937 random(5);
  for (int i = 0; i < 40; ++i) commands += runner::bytes({0x50, static_cast<int>(random() % 256)});
  commands += std::string(40, 0x62);
  for (int i = 0; i < 40; ++i) commands += runner::bytes({0x50, static_cast<int>(random() % 256)});
  for (size_t loopAt = 60; loopAt < commands.size(); ++loopAt) {
    Expected e = plainWalk(commands, static_cast<long>(loopAt));
    std::string file = tunes::vgm(commands, static_cast<long>(loopAt));
    tunes::Conversion r = tunes::convert(file);
    ASSERT_EQ(r.status, 0) << loopAt;
    ASSERT_EQ(runner::hex(r.sn7), runner::hex(e.sn7)) << loopAt;
    ASSERT_EQ(r.out, e.console + "vgm = " + std::to_string(file.size()) +
                         ", sn7 = " + std::to_string(e.sn7.size()) + "\n")
        << loopAt;
  }
}

}  // namespace
