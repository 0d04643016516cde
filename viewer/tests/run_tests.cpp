// The emulator run itself. Interrupted while MAME runs, smsview ends as the
// signal says and leaves no emulator process, no temporary folder and no
// output. (MAME's picture is up a tenth of a second after it starts, and
// smsview stops it then; here MAME is started through a wrapper that drops
// the plugin and -nothrottle, so that MAME would run on for its 30 emulated
// seconds in real time: the signal surely meets it, and only smsview's
// stopping it ends it in time.) When the emulator fails, smsview says so in one line and then
// shows the end of the emulator's own output (which it otherwise keeps to
// itself); a stand-in "mame" on PATH fails in each way MAME can. One that
// saves its file and then hangs is stopped at once: the file is the result.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "checks.hpp"
#include "pictures.hpp"
#include "processes.hpp"
#include "runner.hpp"
#include "screen.hpp"
#include "tools.hpp"

namespace {

struct Mapped {
  std::string tiles, palette, map;
};

Mapped writeArt(const runner::TempDir& dir) {
  pictures::Picture picture = pictures::scattered(4, 4);
  std::vector<std::uint8_t> indices = picture.indices;
  std::string tiles;
  for (int cy = 0; cy < 4; ++cy) {
    for (int cx = 0; cx < 4; ++cx) {
      for (int row = 0; row < 8; ++row) {
        for (int plane = 0; plane < 4; ++plane) {
          int byte = 0;
          for (int x = 0; x < 8; ++x) byte = byte << 1 | (indices[size_t(cy * 8 + row) * 32 + size_t(cx * 8 + x)] >> plane & 1);
          tiles.push_back(char(byte));
        }
      }
    }
  }
  std::string map;
  for (int n = 0; n < 16; ++n) map += runner::bytes({n, 0});
  Mapped m{dir.file("art.tiles"), dir.file("art.pal"), dir.file("art.map")};
  runner::writeFile(m.tiles, tiles);
  runner::writeFile(m.palette, std::string("\x00\x3f\x0c\x30\x03\x15\x2a\x3c\x0f\x33\x05\x0a\x11\x22\x2f\x1f", 16));
  runner::writeFile(m.map, map);
  return m;
}

// The child of `parent` that runs `program` (by the end of its path), or 0.
pid_t childRunning(pid_t parent, const std::string& program) {
  for (const runner::Process& p : runner::processes()) {
    const std::string& path = p.program;
    if (p.parent == parent && path.size() >= program.size() + 1 &&
        path.compare(path.size() - program.size() - 1, std::string::npos, "/" + program) == 0) {
      return p.pid;
    }
  }
  return 0;
}

int entriesIn(const std::string& folder) {
  int count = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) count += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
  }
  return count;
}

pid_t startSmsview(const std::vector<std::string>& args, const std::string& tmp,
                   const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("TMPDIR", tmp.c_str(), 1);
    setenv("PATH", path.c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv{const_cast<char*>(SMSVIEW_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(SMSVIEW_BIN, argv.data());
    _exit(127);
  }
  return pid;
}

class InterruptedScreenshot : public viewerChecks::NeedsScreenshots, public testing::WithParamInterface<int> {};

TEST_P(InterruptedScreenshot, LeavesNoEmulatorNoTemporaryFolderNoOutput) {
  const int signal = GetParam();
  runner::TempDir dir;
  const std::string tmp = dir.file("tmp");
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  const std::string bin = dir.file("bin");
  ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
  runner::writeFile(bin + "/mame", "#!/bin/sh\n"
                                   "skip=0\n"
                                   "for a; do\n"
                                   "  shift\n"
                                   "  if [ $skip = 1 ]; then skip=0; continue; fi\n"
                                   "  case $a in -nothrottle) continue ;; -plugin) skip=1; continue ;; esac\n"
                                   "  set -- \"$@\" \"$a\"\n"
                                   "done\n"
                                   "exec " + tools::path("mame") + " \"$@\"\n");
  ASSERT_EQ(chmod((bin + "/mame").c_str(), 0700), 0);
  Mapped m = writeArt(dir);
  const std::string png = dir.file("shot.png");
  const char* path = std::getenv("PATH");
  const pid_t smsview = startSmsview({"--screenshot", png, m.tiles, m.palette, m.map}, tmp,
                                     bin + ":" + (path ? path : ""));
  ASSERT_GT(smsview, 0);
  pid_t mame = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (mame == 0 && std::chrono::steady_clock::now() < giveUp) {
    mame = childRunning(smsview, "mame");
    if (mame == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Well into MAME's run, its threads started.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const bool stillRunning = waitpid(smsview, nullptr, WNOHANG) == 0;
  kill(smsview, signal);
  int status = 0;
  waitpid(smsview, &status, 0);
  ASSERT_NE(mame, 0) << "MAME never ran";
  ASSERT_TRUE(stillRunning) << "smsview ended before the signal";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
  std::vector<pid_t> living = runner::livingInGroup(mame);
  for (int tries = 0; !living.empty() && tries < 500; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    living = runner::livingInGroup(mame);
  }
  EXPECT_EQ(living, std::vector<pid_t>{}) << "processes left in MAME's group " << mame;
  EXPECT_EQ(entriesIn(tmp), 0) << "left in " << tmp;
  EXPECT_FALSE(runner::exists(png));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedScreenshot, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == SIGINT ? "Sigint" : "Sigterm";
                         });

class InstalledSmsview : public viewerChecks::NeedsViewerCode {};

// A stand-in for MAME and the lines smsview must say after it.
struct Failing {
  const char* name;
  const char* script;  // the body of a shell script; 15 lines of output first
  std::string said;
};

void PrintTo(const Failing& f, std::ostream* os) { *os << f.name; }

class FailingEmulator : public viewerChecks::NeedsViewerCode, public testing::WithParamInterface<Failing> {};

std::string lastTen() {
  std::string lines;
  for (int n = 6; n <= 15; ++n) lines += "output line " + std::to_string(n) + "\n";
  return lines;
}

TEST_P(FailingEmulator, SaysSoThenShowsTheEndOfItsOutput) {
  runner::TempDir dir;
  const std::string bin = dir.file("bin");
  ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
  // As the plugin does: written beside, renamed into place.
  runner::writeFile(bin + "/mame", std::string("#!/bin/sh\n"
                                               "save() { printf \"$1\" >\"$SMSSHOT_OUT.part\"; mv \"$SMSSHOT_OUT.part\" \"$SMSSHOT_OUT\"; }\n"
                                               "for n in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do\n"
                                               "  if [ $((n % 2)) = 0 ]; then echo \"output line $n\" >&2;\n"
                                               "  else echo \"output line $n\"; echo; fi\n"
                                               "done\n") + GetParam().script + "\n");
  ASSERT_EQ(chmod((bin + "/mame").c_str(), 0700), 0);
  Mapped m = writeArt(dir);
  const std::string png = dir.file("shot.png");
  const char* path = std::getenv("PATH");
  runner::Result r = runner::run("/usr/bin/env", {"PATH=" + bin + ":" + (path ? path : ""), SMSVIEW_BIN,
                                                  "--screenshot", png, m.tiles, m.palette, m.map});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "smsview: " + GetParam().said + "\n" + lastTen());
  EXPECT_FALSE(runner::exists(png));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FailingEmulator,
    testing::Values(
        Failing{"ExitStatus", "exit 2", "MAME failed (exit status 2)"},
        Failing{"KilledBySignal", "kill -SEGV $$", "MAME failed (exit status 139)"},
        Failing{"PluginError", "save 'error no steady picture after 600 frames\\n'; exit 3",
                "the MAME plugin failed: no steady picture after 600 frames"},
        Failing{"NothingSaved", "exit 0", "MAME ended before the picture was saved"},
        Failing{"FrameCutShort", "save 'smsshot 268 224\\n1234'; sleep 10",
                "the MAME plugin saved a damaged picture"},
        Failing{"OtherScreenSize", "save 'smsshot 1 1\\nRGBA'; sleep 10",
                "MAME's screen is 1 x 1 pixels, not the 268 x 224 smsview knows"}),
    [](const testing::TestParamInfo<Failing>& info) { return info.param.name; });

// Installed, smsview finds its code and the plugin in share/smsconv/viewer.
TEST_F(InstalledSmsview, FindsItsCodeAndPluginInShare) {
  runner::TempDir dir;
  const std::string prefix = dir.file("prefix");
  // The viewer's part of the install (the whole project's needs every program built).
  runner::Result inst =
      runner::run(CMAKE_COMMAND, {"-DCMAKE_INSTALL_PREFIX=" + prefix, "-P", VIEWER_BUILD_DIR "/cmake_install.cmake"});
  ASSERT_EQ(inst.status, 0) << inst.out << inst.err;
  const std::string share = prefix + "/share/smsconv/viewer/";
  for (const char* file : {"smsview-rom.bin", "viewer.s", "README.md", "mame/smsshot/init.lua", "mame/smsshot/plugin.json"}) {
    EXPECT_TRUE(runner::exists(share + file)) << file;
  }
  Mapped m = writeArt(dir);
  std::vector<std::string> shot{"--screenshot", dir.file("installed.png")};
  if (!tools::missingForScreenshot().empty()) shot.clear();  // the ROM alone, without MAME
  std::vector<std::string> args = shot;
  args.insert(args.end(), {"--width", "4", "--rom", dir.file("installed.sms"), m.tiles, m.palette, m.map});
  runner::Result installed = runner::run(prefix + "/bin/smsview", args);
  ASSERT_EQ(installed.status, 0) << installed.err;
  ASSERT_EQ(runner::run(SMSVIEW_BIN, {"--width", "4", "--rom", dir.file("built.sms"), m.tiles, m.palette, m.map}).status, 0);
  EXPECT_EQ(runner::readFile(dir.file("installed.sms")), runner::readFile(dir.file("built.sms")));
  if (!shot.empty()) {
    std::string problem;
    EXPECT_EQ(screen::rgbOfPng(dir.file("installed.png"), 32, 32, problem).size(), 32u * 32 * 3) << problem;
  }
}

}  // namespace
