// Long tunes are walked in parts on several threads at once (as many as the
// processors, or TUNEPRESS_THREADS). Whatever the number, the sn7 stream,
// the console and the exit status must be those of one walk from the start:
// here with part bounds falling inside every kind of command, inside data
// blocks and long runs, around loop points, and with parts whose walkers
// never fall into step with the real walk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "runner.hpp"
#include "tune_files.hpp"

namespace {

using tunes::kNoLoop;

// The bytes of a tune that should not end up in a part's own walk much
// sooner than in the real one: writes whose values look like commands, long
// frame-wait runs, other chips' commands with operands that look like
// commands, data blocks holding commands.
std::string mixedCommands(std::mt19937& random, size_t bytes) {
  auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  auto anyByte = [&]() { return static_cast<int>(below(256)); };
  std::string commands;
  while (commands.size() < bytes) {
    unsigned kind = below(100);
    if (kind < 55) {
      for (unsigned i = 1 + below(12); i > 0; --i) commands += runner::bytes({0x50, anyByte()});
    } else if (kind < 80) {
      unsigned frames = 1 + below(below(8) == 0 ? 60 : 3);
      for (unsigned i = 0; i < frames; ++i) commands.push_back(static_cast<char>(0x62 + below(2)));
    } else if (kind < 86) {
      commands += runner::bytes({0x61, anyByte(), anyByte()});
    } else if (kind < 92) {
      // Another chip's command, of each length the format has.
      static const int others[] = {0x30, 0x4F, 0x51, 0x64, 0x68, 0x80, 0x90, 0x93, 0xA0, 0xC0, 0xE0, 0x70};
      int code = others[below(12)];
      commands.push_back(static_cast<char>(code));
      int operands = code == 0x30 || code == 0x4F ? 1 : code == 0x51 || code == 0xA0 ? 2
                   : code == 0x64 || code == 0xC0 ? 3 : code == 0x68 ? 11 : code == 0x90 || code == 0xE0 ? 4
                   : code == 0x93 ? 10 : 0;
      for (int i = 0; i < operands; ++i) commands.push_back(static_cast<char>(anyByte()));
    } else if (kind < 94) {
      // A data block of 1 to 3000 bytes holding writes, waits and blocks.
      unsigned size = 1 + below(3000);
      commands += runner::bytes({0x67, 0x66, 0x00});
      std::string size_field(4, '\0');
      runner::putLe32(size_field, 0, size);
      commands += size_field;
      for (unsigned i = 0; i < size; ++i) {
        static const int look_alikes[] = {0x50, 0x62, 0x63, 0x61, 0x67, 0x66};
        commands.push_back(static_cast<char>(below(2) ? look_alikes[below(6)] : anyByte()));
      }
    } else {
      commands.push_back(static_cast<char>(0x70 + below(16)));
    }
  }
  return commands;
}

// The walker threads of the tunepress runs made while it lives.
class ThreadsAsked {
 public:
  explicit ThreadsAsked(int threads) { setenv("TUNEPRESS_THREADS", std::to_string(threads).c_str(), 1); }
  ~ThreadsAsked() { unsetenv("TUNEPRESS_THREADS"); }
  ThreadsAsked(const ThreadsAsked&) = delete;
  ThreadsAsked& operator=(const ThreadsAsked&) = delete;
};

runner::Result runWithThreads(int threads, const std::vector<std::string>& args) {
  ThreadsAsked asked(threads);
  return runner::run(tunes::tunepress(), args);
}

tunes::Conversion convertWithThreads(const std::string& file, int threads) {
  ThreadsAsked asked(threads);
  return tunes::convert(file);
}

// The run with one thread, then with 2 to 16: all alike.
void expectSameWithAnyThreads(const std::string& name, const std::string& file) {
  SCOPED_TRACE(name);
  tunes::Conversion one = convertWithThreads(file, 1);
  for (int threads : {2, 3, 5, 8, 16}) {
    tunes::Conversion many = convertWithThreads(file, threads);
    ASSERT_EQ(many.status, one.status) << threads << " threads\n" << many.err;
    ASSERT_TRUE(many.sn7 == one.sn7) << threads << " threads: the sn7 streams differ";
    ASSERT_TRUE(many.out == one.out) << threads << " threads: the consoles differ";
  }
}

constexpr size_t kTuneBytes = 4 << 20;  // parts of 256 KiB with 16 threads

TEST(Parts, MixedTunesWithLoopPointsAnywhere) {
  std::mt19937 random(1222);
  std::string commands = mixedCommands(random, kTuneBytes);
  expectSameWithAnyThreads("no loop", tunes::vgm(commands));
  expectSameWithAnyThreads("loop at the first command", tunes::vgm(commands, 0));
  // Loop points on any byte: mostly inside commands (not met), some on
  // one; those far in make the loop word overflow, which fails the run.
  for (int i = 0; i < 4; ++i) {
    long loopAt = static_cast<long>(random() % 40000);
    expectSameWithAnyThreads("loop at " + std::to_string(loopAt), tunes::vgm(commands, loopAt));
  }
  long far = static_cast<long>(kTuneBytes / 2 + random() % 1000);
  expectSameWithAnyThreads("loop far in", tunes::vgm(commands, far));
}

TEST(Parts, SoundDataEndingInAPart) {
  std::mt19937 random(66);
  std::string commands = mixedCommands(random, kTuneBytes);
  commands[kTuneBytes * 5 / 8] = 0x66;  // may well fall inside an operand
  commands.insert(kTuneBytes * 3 / 8, 1, 0x66);
  expectSameWithAnyThreads("0x66 inside", tunes::vgm(commands, 100));
}

// Stretches in which a walk that starts out of step stays out of step:
// a data block over several parts, frame waits in runs of 16 from
// different starts, sample waits whose operands are the command byte, and
// unknown bytes whose notes outgrow a part's notes buffer.
TEST(Parts, WalkersThatNeverFallIntoStep) {
  std::mt19937 random(3);
  struct Stretch {
    const char* name;
    std::function<std::string()> make;
  };
  const std::vector<Stretch> stretches = {
      {"data block over parts",
       [] {
         std::string block = runner::bytes({0x67, 0x66, 0x00, 0x00, 0x00, 0x18, 0x00});
         for (int i = 0; i < 0x180000 / 2; ++i) block += runner::bytes({0x50, 0x62});
         return block;
       }},
      {"frame waits", [] { return std::string(0x180000, 0x62); }},
      {"sample waits", [] { return std::string(0x180000 - 0x180000 % 3, 0x61); }},
      {"unknown bytes", [] { return std::string(0x180000, 0x00); }},
  };
  for (const Stretch& stretch : stretches) {
    std::string commands = mixedCommands(random, kTuneBytes / 4);
    commands += stretch.make();
    commands += mixedCommands(random, kTuneBytes / 4);
    expectSameWithAnyThreads(stretch.name, tunes::vgm(commands, 7));
  }
}

// Where the sn7 stream goes, set up in a fresh folder holding in.vgm; the
// path given to tunepress. Run with one thread and with eight, everything
// the user sees must be alike: the status, the console, the file left.
struct OutputCase {
  const char* name;
  long loopAt;
  std::function<std::string(const runner::TempDir&)> place;
  const char* left;  // the file to read back afterwards, in the folder
};

struct Outcome {
  int status = -1;
  std::string out;
  std::string left;
};

Outcome runInPlace(const OutputCase& c, const std::string& file, int threads) {
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), file);
  std::string output = c.place(dir);
  runner::Result r = runWithThreads(threads, {dir.file("in.vgm"), output});
  Outcome o;
  o.status = r.status;
  // Paths differ from folder to folder.
  o.out = r.out;
  const std::string folder = dir.path().string();
  for (size_t at; (at = o.out.find(folder)) != std::string::npos;) o.out.replace(at, folder.size(), "DIR");
  std::string left = dir.file(c.left);
  if (runner::exists(left)) o.left = runner::readFile(left);
  return o;
}

TEST(Parts, OutputFilesAsInOneWalk) {
  std::mt19937 random(7);
  const std::string commands = mixedCommands(random, kTuneBytes / 2);
  auto earlier = [](const runner::TempDir& dir) {
    runner::writeFile(dir.file("out.sn7"), "earlier stream");
    return dir.file("out.sn7");
  };
  const std::vector<OutputCase> cases = {
      {"existing output replaced", 0, earlier, "out.sn7"},
      {"loop point in the middle", 300000, earlier, "out.sn7"},
      {"loop word overflows, output kept", kTuneBytes / 4, earlier, "out.sn7"},
      {"output is the input", 0, [](const runner::TempDir& d) { return d.file("in.vgm"); }, "in.vgm"},
      {"output is a hard link to the input", 0,
       [](const runner::TempDir& d) {
         std::filesystem::create_hard_link(d.file("in.vgm"), d.file("link.sn7"));
         return d.file("link.sn7");
       },
       "in.vgm"},
      {"output is a symbolic link to the input", 0,
       [](const runner::TempDir& d) {
         std::filesystem::create_symlink(d.file("in.vgm"), d.file("link.sn7"));
         return d.file("link.sn7");
       },
       "in.vgm"},
      {"output folder missing", 0, [](const runner::TempDir& d) { return d.file("missing/out.sn7"); },
       "missing/out.sn7"},
      {"output on a full device", 0, [](const runner::TempDir&) { return std::string("/dev/full"); }, "none"},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = tunes::vgm(commands, c.loopAt);
    Outcome one = runInPlace(c, file, 1);
    Outcome many = runInPlace(c, file, 8);
    size_t tail = std::min<size_t>(many.out.size(), 200);
    EXPECT_EQ(many.status, one.status) << many.out.substr(many.out.size() - tail);
    EXPECT_TRUE(many.out == one.out) << "the consoles differ";
    EXPECT_TRUE(many.left == one.left) << "the files left differ";
    if (std::string(c.name) == "loop word overflows, output kept") {
      EXPECT_EQ(one.status, 1);
      EXPECT_EQ(many.left, "earlier stream");
    }
    if (std::string(c.name).rfind("output is", 0) == 0) {
      EXPECT_EQ(one.status, 0);
      EXPECT_NE(many.left, file) << "converted in place";
    }
  }
}

// Someone else cuts the VGM file short while it is being walked: the run
// converts the whole file (done before the cut) or the short one (started
// after it), or fails reading with "Cannot read"; it never crashes nor
// reports success for a stream of neither.
TEST(Parts, InputCutShortDuringTheWalk) {
  std::mt19937 random(31);
  const std::string file = tunes::vgm(mixedCommands(random, kTuneBytes * 2));
  const tunes::Conversion whole = convertWithThreads(file, 1);
  const tunes::Conversion cut = convertWithThreads(file.substr(0, 1000), 1);
  ASSERT_EQ(whole.status, 0);
  ASSERT_EQ(cut.status, 0);
  for (int delay_us : {0, 500, 2000, 5000, 10000}) {
    SCOPED_TRACE(delay_us);
    runner::TempDir dir;
    runner::writeFile(dir.file("in.vgm"), file);
    std::thread cutter([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
      std::filesystem::resize_file(dir.file("in.vgm"), 1000);
    });
    runner::Result r = runWithThreads(8, {dir.file("in.vgm"), dir.file("out.sn7")});
    cutter.join();
    const std::string message = "Cannot read :" + dir.file("in.vgm") + "\n";
    if (r.status == 0) {
      std::string sn7 = runner::readFile(dir.file("out.sn7"));
      EXPECT_TRUE(sn7 == whole.sn7 || sn7 == cut.sn7);
    } else {
      EXPECT_EQ(r.status, 1);
      ASSERT_GE(r.out.size(), message.size());
      EXPECT_EQ(r.out.substr(r.out.size() - message.size()), message);
    }
  }
}

}  // namespace
