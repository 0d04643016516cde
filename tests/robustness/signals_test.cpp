// Signals and runs side by side: a run's outputs are replaced all or none
// whenever a signal comes, two runs writing the same outputs end with one
// run's whole set, a signal ignored at the start (nohup, a background job)
// stays ignored, and an interrupted emulator run leaves no emulator and no
// temporary folder behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "processes.hpp"
#include "robustness.hpp"
#include "tools.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

#ifdef TILEMAP_BIN

// A one-palette picture of 4 x 2 cells whose tiles, map and colours all
// differ with `seed`: its colour table is shifted by it, and from seed 1 on
// its first `seed` cells are drawn alike.
std::string picture(int seed) {
  std::string p = robustness::bitmap(32, 16);
  for (size_t entry = 0; entry < 16; ++entry) {
    for (size_t channel = 0; channel < 3; ++channel) {
      p[54 + 4 * entry + channel] = char((entry * 16 + channel * 85 + size_t(seed) * 64) & 0xFF);
    }
  }
  for (size_t y = 0; y < 16; ++y) {
    for (size_t x = 0; x < 32; ++x) {
      const size_t cell = std::max(x / 8 + 4 * (y / 8), size_t(seed)) - size_t(seed);
      p[1078 + y * 32 + x] = char((x % 8 + 2 * (y % 8) + 3 * cell + size_t(seed)) & 0x0F);
    }
  }
  return p;
}

struct OutputSet {
  std::string tiles, map, palette;
  bool operator==(const OutputSet& o) const {
    return tiles == o.tiles && map == o.map && palette == o.palette;
  }
};

OutputSet readSet(const runner::TempDir& dir) {
  OutputSet s;
  for (auto [name, bytes] : {std::pair{"tiles.bin", &s.tiles}, {"map.bin", &s.map}, {"palette.pal", &s.palette}}) {
    *bytes = runner::exists(dir.file(name)) ? runner::readFile(dir.file(name)) : "(none)";
  }
  return s;
}

std::vector<std::string> tilemapArgs(const runner::TempDir& dir, const std::string& image) {
  return {"-p", dir.file("palette.pal"), image, dir.file("tiles.bin"), dir.file("map.bin")};
}

// The outputs a picture gives, written into a folder of their own.
OutputSet setOf(const std::string& image) {
  runner::TempDir dir;
  const runner::Result r = runner::run(TILEMAP_BIN, tilemapArgs(dir, image));
  EXPECT_EQ(r.status, 0) << r.err;
  return readSet(dir);
}

std::vector<std::string> leftovers(const runner::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

class SignalDuringRun : public testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = tools::missing({"strace"});
    if (!missing.empty()) GTEST_SKIP() << missing;
    runner::writeFile(oldImage, picture(1));
    runner::writeFile(newImage, picture(2));
    ASSERT_EQ(runner::run(TILEMAP_BIN, tilemapArgs(dir, oldImage)).status, 0);
    oldSet = readSet(dir);
    newSet = setOf(newImage);
    ASSERT_NE(oldSet.tiles, newSet.tiles);
    ASSERT_NE(oldSet.map, newSet.map);
    ASSERT_NE(oldSet.palette, newSet.palette);
  }

  // tilemap on the new picture under strace, `signal` delivered on entry to
  // the `when`-th call of `syscall`; `prefix` runs first (sh -c 'trap ...').
  runner::Result runWithSignal(const std::string& syscall, int when, const std::string& signal,
                               const std::string& ignored = "") {
    std::vector<std::string> command = {"-qq", "-o", "/dev/null", "-e", "trace=" + syscall,
                                        "-e", "inject=" + syscall + ":signal=" + signal +
                                                  ":when=" + std::to_string(when), "--"};
    // A sanitizer build's leak check cannot run under ptrace.
    const char* asan = std::getenv("ASAN_OPTIONS");
    command.insert(command.end(), {"/usr/bin/env", std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0"});
    if (!ignored.empty()) command.insert(command.end(), {"/bin/sh", "-c", "trap '' " + ignored + "; exec \"$0\" \"$@\""});
    command.push_back(TILEMAP_BIN);
    for (const std::string& a : tilemapArgs(dir, newImage)) command.push_back(a);
    return runner::run(tools::path("strace"), command);
  }

  runner::TempDir dir;
  std::string oldImage = dir.file("old.bmp");
  std::string newImage = dir.file("new.bmp");
  OutputSet oldSet, newSet;
};

// The three renames run with the ending signals held: a SIGTERM that comes
// at any of them takes effect after the last one.
TEST_F(SignalDuringRun, TermAtEachRenameGivesTheWholeNewSet) {
  for (int when = 1; when <= 3; ++when) {
    SCOPED_TRACE("SIGTERM at rename " + std::to_string(when));
    ASSERT_EQ(runner::run(TILEMAP_BIN, tilemapArgs(dir, oldImage)).status, 0);
    const runner::Result r = runWithSignal("renameat", when, "SIGTERM");
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_EQ(readSet(dir), newSet);
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
  }
}

// Before the renames, while the new files are being written, a signal ends
// the run with the old set whole and the new files removed.
TEST_F(SignalDuringRun, TermWhileWritingKeepsTheWholeOldSet) {
  for (int when = 1; when <= 3; ++when) {
    SCOPED_TRACE("SIGTERM at fsync " + std::to_string(when));
    const runner::Result r = runWithSignal("fsync", when, "SIGTERM");
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_EQ(readSet(dir), oldSet);
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
  }
}

TEST_F(SignalDuringRun, HangUpAndInterruptEndTheRunWithTheOldSet) {
  for (const char* signal : {"SIGHUP", "SIGINT"}) {
    SCOPED_TRACE(signal);
    const runner::Result r = runWithSignal("fsync", 1, signal);
    EXPECT_EQ(r.status, 128 + (std::string(signal) == "SIGHUP" ? SIGHUP : SIGINT)) << r.err;
    EXPECT_EQ(readSet(dir), oldSet);
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
  }
}

// Under nohup (SIGHUP ignored) or in a background job (SIGINT ignored) the
// signal is no reason to stop.
TEST_F(SignalDuringRun, SignalIgnoredAtTheStartStaysIgnored) {
  for (const char* signal : {"HUP", "INT"}) {
    SCOPED_TRACE(signal);
    const runner::Result r = runWithSignal("fsync", 1, std::string("SIG") + signal, signal);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readSet(dir), newSet);
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
  }
}

pid_t start(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Twenty runs at once, ten on each of two pictures, all writing the same
// three outputs: the folder ends with one picture's whole set.
TEST(RunsSideBySide, EndWithOneRunsWholeSet) {
  runner::TempDir dir;
  const std::string a = dir.file("a.bmp"), b = dir.file("b.bmp");
  runner::writeFile(a, picture(3));
  runner::writeFile(b, picture(4));
  const OutputSet setA = setOf(a), setB = setOf(b);
  ASSERT_NE(setA.tiles, setB.tiles);
  ASSERT_NE(setA.map, setB.map);
  ASSERT_NE(setA.palette, setB.palette);
  for (int round = 0; round < 3; ++round) {
    std::vector<pid_t> runs;
    for (int n = 0; n < 20; ++n) runs.push_back(start(TILEMAP_BIN, tilemapArgs(dir, n % 2 ? b : a)));
    for (pid_t pid : runs) EXPECT_EQ(waitFor(pid), 0);
    const OutputSet now = readSet(dir);
    EXPECT_TRUE(now == setA || now == setB) << "round " << round << ": a mix of the two pictures";
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
  }
}

// Every program, its one output under a SIGTERM that comes while it is
// being written: the old output stays whole and no new file is left.
struct Writer {
  std::string label;
  std::string binary;
  std::string input;
  std::vector<std::string> before;  // arguments before the input and output
};

void PrintTo(const Writer& w, std::ostream* out) { *out << w.label; }

std::vector<Writer> writers() {
  std::vector<Writer> w;
#ifdef TILECUT_BIN
  w.push_back({"tilecut", TILECUT_BIN, robustness::bitmap(16, 16), {}});
#endif
#ifdef SPRITECUT_BIN
  w.push_back({"spritecut", SPRITECUT_BIN, picture(1), {}});
#endif
#ifdef TUNEPRESS_BIN
  w.push_back({"tunepress", TUNEPRESS_BIN, robustness::vgm(runner::bytes({0x50, 0x9F, 0x62, 0x66})), {"-q"}});
#endif
#ifdef CELLSWAP_BIN
  w.push_back({"cellswap", CELLSWAP_BIN, runner::bytes({0x08, 0x01, 0x10, 0x02}), {}});
#endif
  return w;
}

class SignalWhileWriting : public testing::TestWithParam<Writer> {};

TEST_P(SignalWhileWriting, KeepsTheOldOutput) {
  const std::string missing = tools::missing({"strace"});
  if (!missing.empty()) GTEST_SKIP() << missing;
  runner::TempDir dir;
  runner::writeFile(dir.file("input"), GetParam().input);
  runner::writeFile(dir.file("out.bin"), "the old output");
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> command = {"-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                                      "inject=fsync:signal=SIGTERM:when=1", "--", "/usr/bin/env",
                                      std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0",
                                      GetParam().binary};
  command.insert(command.end(), GetParam().before.begin(), GetParam().before.end());
  command.insert(command.end(), {dir.file("input"), dir.file("out.bin")});
  if (GetParam().label == "spritecut") command.push_back(dir.file("frames.bin"));
  const runner::Result r = runner::run(tools::path("strace"), command);
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.out << r.err;
  EXPECT_EQ(runner::readFile(dir.file("out.bin")), "the old output");
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, SignalWhileWriting, testing::ValuesIn(writers()),
                         [](const testing::TestParamInfo<Writer>& info) { return info.param.label; });

#endif

#ifdef SMSPLAY_BIN

// The child that smsplay started (the emulator), once it is there.
pid_t helperOf(pid_t parent) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    for (const runner::Process& p : runner::processes()) {
      if (p.parent == parent) return p.pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

TEST(InterruptedRecording, LeavesNoEmulatorAndNoTemporaryFolder) {
  const std::string code = SMSPLAY_CODE;
  if (access(code.c_str(), R_OK) != 0) GTEST_SKIP() << "needs sdcc to build the player (Debian: apt-get install sdcc)";
  const std::string mame = tools::missing({"mame"});
  if (!mame.empty()) GTEST_SKIP() << mame;
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    runner::TempDir dir, scratch;
    runner::writeFile(dir.file("tune.sn7"), runner::bytes({0x00, 0x00, 0x9F, 0x4F, 0x60}));
    setenv("TMPDIR", scratch.path().c_str(), 1);
    const pid_t smsplay = start(SMSPLAY_BIN, {"--wav", dir.file("out.wav"), "--seconds", "60",
                                              dir.file("tune.sn7")});
    unsetenv("TMPDIR");
    const pid_t emulator = helperOf(smsplay);
    ASSERT_GT(emulator, 0) << "smsplay started no emulator";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(smsplay, signal);
    EXPECT_EQ(waitFor(smsplay), 128 + signal);
    // The kernel may take a moment to reap the killed group.
    for (int n = 0; n < 100 && !runner::livingInGroup(emulator).empty(); ++n) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(runner::livingInGroup(emulator), std::vector<pid_t>{});
    EXPECT_TRUE(fs::is_empty(scratch.path())) << "a temporary folder was left";
    EXPECT_FALSE(runner::exists(dir.file("out.wav")));
  }
}

#endif

}  // namespace
