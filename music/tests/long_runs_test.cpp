// Long tracker-like tunes: runs of PSG writes and frame waits of every
// length, sample waits of every kind, around loop points anywhere in them,
// over many kilobytes, at 60 and 50 Hz. The sn7 stream, the console and the
// exit status must be exactly what a plain command-by-command walk gives
// (the one below, written from the format's rules).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "runner.hpp"
#include "tune_files.hpp"

namespace {

using tunes::kNoLoop;

struct Expected {
  int status = 0;
  std::string sn7;      // when the run converts
  std::string console;  // the whole standard output
};

unsigned byteAt(const std::string& commands, size_t at) {
  return at < commands.size() ? static_cast<unsigned char>(commands[at]) : 0u;
}

bool isFrameWait(unsigned c) { return c == 0x62 || c == 0x63; }

// The plain walk's state: the codes so far, and the samples waited that are
// not yet in them.
struct PlainWalk {
  std::vector<int> codes;
  unsigned long long samples = 0;
  unsigned frameSamples = 735;

  // The whole frames waited become codes of up to 16 frames each.
  void codeWaitedFrames() {
    unsigned long long frames = samples / frameSamples;
    samples %= frameSamples;
    for (; frames >= 16; frames -= 16) codes.push_back(0x4F);
    if (frames != 0) codes.push_back(static_cast<int>(0x40 + frames - 1));
  }
};

// The plain walk, for commands made only of 0x50 dd, 0x61 nn nn, 0x62,
// 0x63, 0x4F dd, 0x70-0x8F and 0x51 aa dd (another chip's, reported).
// loopAt is a position in the commands, or kNoLoop.
Expected plainWalk(const std::string& commands, long loopAt, unsigned frameSamples,
                   size_t fileSize) {
  Expected e;
  PlainWalk w;
  w.frameSamples = frameSamples;
  size_t loopCodes = 0;
  bool loopMet = false;
  size_t at = 0;
  while (at < commands.size()) {
    if (loopAt != kNoLoop && at == static_cast<size_t>(loopAt)) {
      w.codeWaitedFrames();
      w.samples = 0;
      loopCodes = w.codes.size();
      loopMet = true;
      if (2 + loopCodes > 0xFFFF) {
        e.status = 1;
        e.console += "The loop point is beyond 65535 bytes of output :%s\n";
        return e;
      }
    }
    unsigned c = byteAt(commands, at);
    if (c == 0x50) {
      w.codeWaitedFrames();
      unsigned v = byteAt(commands, at + 1);
      w.codes.push_back(static_cast<int>(v & 0x80 ? v : v & 0x3F));
      at += 2;
    } else if (isFrameWait(c)) {
      w.codeWaitedFrames();
      int frames = 0;
      size_t next = at + 1;
      while (frames < 15 && isFrameWait(byteAt(commands, next)) &&
             (loopAt == kNoLoop || next != static_cast<size_t>(loopAt))) {
        ++frames;
        ++next;
      }
      e.console += std::to_string(frames) + "/" + std::to_string(at) + " ";
      w.codes.push_back(0x40 + frames);
      at = next;
    } else if (c == 0x61) {
      w.samples += byteAt(commands, at + 1) | byteAt(commands, at + 2) << 8;
      at += 3;
    } else if (c == 0x4F) {
      at += 2;
    } else if (c >= 0x70 && c <= 0x7F) {
      w.samples += (c & 0x0F) + 1;
      at += 1;
    } else if (c >= 0x80 && c <= 0x8F) {
      w.samples += c & 0x0F;
      char note[32];
      std::snprintf(note, sizeof note, "[IGNORE 0x%02X],", c);
      e.console += note;
      at += 1;
    } else {
      if (c != 0x51) ADD_FAILURE() << "the plain walk knows no command " << c;
      e.console += "[IGNORE 0x51],";
      at += 3;
    }
  }
  w.codeWaitedFrames();
  if (loopAt != kNoLoop && !loopMet) e.console += "warning, the loop point was not met.\n";
  bool loopWaits = std::any_of(w.codes.begin() + static_cast<long>(loopCodes), w.codes.end(),
                               [](int code) { return code >= 0x40 && code <= 0x4F; });
  if (loopMet && !loopWaits) {
    e.status = 1;
    e.console += "The loop holds no wait :%s\n";
    return e;
  }
  e.sn7 = tunes::sn7(loopMet ? static_cast<unsigned>(2 + loopCodes) : 0, w.codes);
  e.console += tunes::summary(fileSize, e.sn7.size());
  return e;
}

// A run of 1 to 40 frame waits (either rate), sample waits of the three
// kinds, or now and then a silent command or another chip's.
void addWaits(std::mt19937& random, std::string& commands) {
  auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  unsigned kind = below(12);
  if (kind < 6) {
    unsigned frames = 1 + below(below(3) == 0 ? 40 : 2);
    for (unsigned i = 0; i < frames; ++i) commands.push_back(static_cast<char>(0x62 + below(2)));
  } else if (kind < 8) {
    // A frame or so at either rate, a part of one, or a long rest.
    const unsigned counts[] = {735, 882, 1470, 367, 368, 17, 12000, 65535};
    unsigned n = below(2) ? counts[below(8)] : below(1500);
    commands += tunes::sampleWait(n);
  } else if (kind < 9) {
    for (unsigned i = below(60); i > 0; --i)
      commands.push_back(static_cast<char>(0x70 + below(32)));
  } else if (kind < 10) {
    commands.push_back(static_cast<char>(0x70 + below(16)));
    commands += runner::bytes({0x4F, 0xFF});
  } else {
    commands += runner::bytes({0x51, 0x2B, static_cast<int>(below(256))});
  }
}

// Random commands shaped like a tracker's: runs of 1 to 40 writes, then one
// or two of addWaits; about `bytes` long.
std::string randomCommands(std::mt19937& random, size_t bytes) {
  std::string commands;
  while (commands.size() < bytes) {
    unsigned writes = 1 + random() % (random() % 4 == 0 ? 40 : 10);
    for (unsigned i = 0; i < writes; ++i) {
      commands.push_back(0x50);
      commands.push_back(static_cast<char>(random() % 256));
    }
    for (unsigned waits = 1 + random() % 2; waits > 0; --waits) addWaits(random, commands);
  }
  return commands;
}

// Runs tunepress on the commands and compares with the plain walk; returns
// the exit status expected.
int expectAsPlainWalk(const std::string& commands, long loopAt, bool at50Hz) {
  std::string file = tunes::vgm(commands, loopAt);
  if (at50Hz) file = tunes::withField(file, 0x24, 50);
  Expected e = plainWalk(commands, loopAt, at50Hz ? 882 : 735, file.size());
  std::string before = "earlier stream";
  tunes::Conversion r = tunes::convert(file, &before);
  if (e.status != 0) {
    e.console.replace(e.console.find("%s"), 2, r.inPath);
    e.sn7 = before;
  }
  EXPECT_EQ(r.status, e.status);
  EXPECT_TRUE(r.sn7 == e.sn7);
  EXPECT_EQ(r.out, e.console);
  return e.status;
}

TEST(LongRuns, SameAsPlainWalkAroundLoopPoints) {
  std::mt19937 random(20261222);
  int refused = 0;
  for (int tune = 0; tune < 80; ++tune) {
    // Tunes of a few hundred bytes to beyond a 4 KiB stretch of notes; loop
    // points on any byte (so also inside commands, not met), near the end
    // (holding no wait, at times), or none.
    size_t size = 200 + random() % 20000;
    std::string commands = randomCommands(random, size);
    long loopAt = static_cast<long>(random() % commands.size());
    if (tune % 6 == 0) loopAt = kNoLoop;
    if (tune % 6 == 1) loopAt = static_cast<long>(commands.size() - 1 - random() % 8);
    SCOPED_TRACE("tune " + std::to_string(tune) + ", loop at " + std::to_string(loopAt));
    refused += expectAsPlainWalk(commands, loopAt, tune % 4 == 3);
    if (HasFailure()) return;
  }
  // The tunes reach the refusal too.
  EXPECT_GT(refused, 0);
}

TEST(LongRuns, LoopAtEveryPlaceInRuns) {
  // Forty writes, forty frame waits, sample waits, forty writes: the loop
  // point on each byte in turn, far enough from the start for runs to be
  // taken whole.
  std::string commands(64, 0x70);
  std::mt19937 random(5);
  for (int i = 0; i < 40; ++i) commands += runner::bytes({0x50, static_cast<int>(random() % 256)});
  commands += std::string(40, 0x62);
  commands += runner::bytes({0x61, 0xDE, 0x02, 0x7F, 0x70, 0x61, 0x00, 0x30});
  for (int i = 0; i < 40; ++i) commands += runner::bytes({0x50, static_cast<int>(random() % 256)});
  commands += runner::bytes({0x61, 0xDF, 0x02});
  for (size_t loopAt = 60; loopAt < commands.size(); ++loopAt) {
    SCOPED_TRACE("loop at " + std::to_string(loopAt));
    expectAsPlainWalk(commands, static_cast<long>(loopAt), false);
    if (HasFailure()) return;
  }
}

}  // namespace
