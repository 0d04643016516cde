// The rules every program keeps for every one of its outputs, run on the
// built programs: a table of outputs (each program, each output it writes)
// against a table of what the output's name may be.
//
// - a regular file (also with the longest name allowed), a link to one, a
//   link to nowhere: written beside and
//   renamed over (the link stays a link, its target replaced or made), the
//   old file's permission bits kept;
// - a device, a FIFO: written in place, still a device or a FIFO after;
// - a folder, a read-only file or folder, an input of the run, another
//   output of the run: refused before anything is written;
// - a full device, a pipe closed early: a failed write, reported, exit 1.
// After a refusal nothing in the folder has changed; after any run no
// temporary file is left.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "robustness.hpp"
#include "tools.hpp"

namespace {

namespace fs = std::filesystem;

// One output of one program. Arguments hold {IN} for the input's path,
// {OUT} for the output under test and {O1} for another output of the run.
struct Target {
  std::string label;
  std::string binary;
  bool onStderr;
  std::string input;
  std::vector<std::string> args;
  std::string suffix;  // the output's name ends so (tilecut's ".pal")
  // Messages: %s the output's path, %F its folder, %I the input's path.
  std::string folder, readOnlyFile, readOnlyFolder, sameAsInput, sameAsOutput, fullDevice;
  std::string closedPipe;  // standard error with standard output a closed pipe
  std::string missing;     // why this output cannot be tried here ("" = it can)
  bool checkBytes = true;  // the bytes equal a plain run's (not for recordings)
  std::vector<std::string> more = {};  // further inputs, {IN2}, {IN3}, ...
};

enum class Name {
  ExistingFile,
  LongName,
  LinkToFile,
  DanglingLink,
  Device,
  Fifo,
  Folder,
  ReadOnlyFile,
  ReadOnlyFolder,
  SameAsInput,
  TwoOutputsSame,
  FullDevice,
  ClosedPipe,
};

const char* nameText(Name n) {
  switch (n) {
    case Name::ExistingFile: return "ExistingFile";
    case Name::LongName: return "LongName";
    case Name::LinkToFile: return "LinkToFile";
    case Name::DanglingLink: return "DanglingLink";
    case Name::Device: return "Device";
    case Name::Fifo: return "Fifo";
    case Name::Folder: return "Folder";
    case Name::ReadOnlyFile: return "ReadOnlyFile";
    case Name::ReadOnlyFolder: return "ReadOnlyFolder";
    case Name::SameAsInput: return "SameAsInput";
    case Name::TwoOutputsSame: return "TwoOutputsSame";
    case Name::FullDevice: return "FullDevice";
    case Name::ClosedPipe: return "ClosedPipe";
  }
  return "";
}

bool hasOtherOutput(const Target& t) {
  for (const std::string& a : t.args) {
    if (a == "{O1}") return true;
  }
  return false;
}

// Empty when the console-side code that `what` (the player, the viewer)
// needs was built; else why an output cannot be tried.
std::string codeMissing(const std::string& code, const std::string& what) {
  if (access(code.c_str(), R_OK) == 0) return "";
  return "needs sdcc to build " + what + " (Debian: apt-get install sdcc)";
}

// A picture of one palette (indices 0-15), which tilemap takes as it is.
std::string onePalettePicture() {
  std::string picture = robustness::bitmap(16, 16);
  for (size_t at = 1078; at < picture.size(); ++at) picture[at] = char(picture[at] & 0x0F);
  return picture;
}

std::vector<Target> targets() {
  std::vector<Target> t;
#ifdef TILECUT_BIN
  for (const std::string kind : {"pattern", "palette"}) {
    const std::string create = "Cannot create " + kind + " file: %s\n";
    const std::string write = "Cannot write to " + kind + " file: %s\n";
    t.push_back({"tilecut_" + kind, TILECUT_BIN, true, robustness::bitmap(16, 16), {"{IN}", "{OUT}"},
                 kind == "palette" ? ".pal" : ".ptn", create, create, create,
                 "Input and output are the same file: %s\n", "", write, write, ""});
  }
#endif
#ifdef TILEMAP_BIN
  const std::vector<std::vector<std::string>> places = {
      {"-p", "{O2}", "{IN}", "{OUT}", "{O1}"},
      {"-p", "{O2}", "{IN}", "{O1}", "{OUT}"},
      {"-p", "{OUT}", "{IN}", "{O1}", "{O2}"}};
  const char* labels[] = {"tilemap_tiles", "tilemap_map", "tilemap_palette"};
  for (size_t n = 0; n < places.size(); ++n) {
    t.push_back({labels[n], TILEMAP_BIN, true, onePalettePicture(), places[n], ".bin",
                 "tilemap: %s: Is a directory\n", "tilemap: %s: Permission denied\n",
                 "tilemap: %s: cannot create a file in %F: Permission denied\n",
                 "tilemap: %s: the same file as the input %I\n",
                 "tilemap: %s: the same file as the output %s\n",
                 "tilemap: %s: cannot write: No space left on device\n",
                 "tilemap: %s: cannot write: Broken pipe\n", ""});
  }
#endif
#ifdef SPRITECUT_BIN
  const std::vector<std::vector<std::string>> sheetPlaces = {
      {"-p", "{O2}", "{IN}", "{OUT}", "{O1}"},
      {"-p", "{O2}", "{IN}", "{O1}", "{OUT}"},
      {"-p", "{OUT}", "{IN}", "{O1}", "{O2}"}};
  const char* sheetLabels[] = {"spritecut_tiles", "spritecut_frames", "spritecut_palette"};
  for (size_t n = 0; n < sheetPlaces.size(); ++n) {
    t.push_back({sheetLabels[n], SPRITECUT_BIN, true, onePalettePicture(), sheetPlaces[n], ".bin",
                 "spritecut: %s: Is a directory\n", "spritecut: %s: Permission denied\n",
                 "spritecut: %s: cannot create a file in %F: Permission denied\n",
                 "spritecut: %s: the same file as the input %I\n",
                 "spritecut: %s: the same file as the output %s\n",
                 "spritecut: %s: cannot write: No space left on device\n",
                 "spritecut: %s: cannot write: Broken pipe\n", ""});
  }
#endif
#ifdef TUNEPRESS_BIN
  t.push_back({"tunepress", TUNEPRESS_BIN, false,
               robustness::vgm(runner::bytes({0x50, 0x9F, 0x62, 0x50, 0x3F, 0x66})), {"-q", "{IN}", "{OUT}"},
               ".sn7", "Cannot open :%s\n", "Cannot open :%s\n", "Cannot open :%s\n",
               "Input and output are the same file :%s\n", "", "Cannot write :%s\n",
               "Cannot write :standard output\n", ""});
#endif
#ifdef CELLSWAP_BIN
  t.push_back({"cellswap", CELLSWAP_BIN, false, runner::bytes({0x08, 0x01, 0x10, 0x02}),
               {"{IN}", "{OUT}"}, ".bin", "Cannot open :%s\n", "Cannot open :%s\n", "Cannot open :%s\n",
               "Input and output are the same file :%s\n", "", "Cannot write to the file.", "", ""});
#endif
#ifdef SMSPLAY_BIN
  const std::string tune = runner::bytes({0x00, 0x00, 0x9F, 0x40, 0xBF, 0x40, 0x60});
  const std::string code = codeMissing(SMSPLAY_CODE, "the player");
  const std::string mame = code.empty() ? tools::missing({"mame"}) : code;
  const Target rom{"smsplay_rom", SMSPLAY_BIN, true, tune,
                   {"--rom", "{OUT}", "--wav", "{O1}", "--seconds", "0.05", "{IN}"}, ".sms",
                   "smsplay: cannot write (Is a directory): %s\n",
                   "smsplay: cannot write (Permission denied): %s\n",
                   "smsplay: cannot write (cannot create a file in %F: Permission denied): %s\n",
                   "smsplay: the output is the tune file itself: %s\n",
                   "smsplay: the output is the same file as the output %s: %s\n",
                   "smsplay: cannot write (No space left on device): %s\n",
                   "smsplay: cannot write (Broken pipe): %s\n", mame};
  t.push_back(rom);
  Target wav = rom;
  wav.label = "smsplay_wav";
  wav.args = {"--rom", "{O1}", "--wav", "{OUT}", "--seconds", "0.05", "{IN}"};
  wav.suffix = ".wav";
  wav.checkBytes = false;  // a recording: checked as a WAV file of sound
  t.push_back(wav);
  Target romOnly = rom;
  romOnly.label = "smsplay_rom_alone";
  romOnly.args = {"--rom", "{OUT}", "{IN}"};
  romOnly.missing = code;
  t.push_back(romOnly);
#endif
#ifdef SMSVIEW_BIN
  // One tile, its colours and a row of 32 name-table entries.
  const std::string viewCode = codeMissing(SMSVIEW_CODE, "the viewer");
  const std::string screen = viewCode.empty() ? tools::missing({"mame"}) : viewCode;
  Target shot{"smsview_screenshot", SMSVIEW_BIN, true, std::string(32, '\x5a'),
              {"--rom", "{O1}", "--screenshot", "{OUT}", "{IN}", "{IN2}", "{IN3}"}, ".png",
              "smsview: %s: Is a directory\n", "smsview: %s: Permission denied\n",
              "smsview: %s: cannot create a file in %F: Permission denied\n",
              "smsview: %s: the same file as the input %I\n",
              "smsview: %s: the same file as the output %s\n",
              "smsview: %s: cannot write: No space left on device\n",
              "smsview: %s: cannot write: Broken pipe\n", screen};
  shot.more = {runner::bytes({0x00, 0x3F, 0x0F, 0x30}), std::string(64, '\0')};
  t.push_back(shot);
  Target view = shot;
  view.label = "smsview_rom";
  view.args = {"--rom", "{OUT}", "--screenshot", "{O1}", "{IN}", "{IN2}", "{IN3}"};
  view.suffix = ".sms";
  t.push_back(view);
  Target viewAlone = view;
  viewAlone.label = "smsview_rom_alone";
  viewAlone.args = {"--rom", "{OUT}", "{IN}", "{IN2}", "{IN3}"};
  viewAlone.missing = viewCode;
  t.push_back(viewAlone);
#endif
  return t;
}

struct Case {
  Target target;
  Name name;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.target.label << " " << nameText(c.name); }


std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Target& t : targets()) {
    for (int n = 0; n <= int(Name::ClosedPipe); ++n) {
      const Name name = Name(n);
      if (name == Name::TwoOutputsSame && !hasOtherOutput(t)) continue;
      all.push_back({t, name});
    }
  }
  return all;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  return info.param.target.label + "_" + nameText(info.param.name);
}

std::string fill(std::string format, const std::string& out, const std::string& folder,
                 const std::string& input) {
  for (const auto& [mark, text] : {std::pair{std::string("%F"), folder}, {"%I", input}, {"%s", out}}) {
    for (size_t at = format.find(mark); at != std::string::npos; at = format.find(mark, at + text.size())) {
      format.replace(at, mark.size(), text);
    }
  }
  return format;
}

// What a folder holds: each name with its kind and bytes or link target.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) {
      seen[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      seen[name] = "file " + runner::readFile(entry.path().string());
    } else {
      seen[name] = entry.is_directory() ? "folder" : "other";
    }
  }
  return seen;
}

// Names a run left behind that it made for itself (".PROGRAM-XXXXXX").
std::vector<std::string> temporaries(const fs::path& folder) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 1 && name[0] == '.') left.push_back(name);
  }
  return left;
}

// Reads a FIFO from the moment a writer opens it until the writer closes it,
// giving up after a minute.
std::string readFifo(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return "(cannot open the FIFO)";
  std::string got;
  char buffer[65536];
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool writerSeen = false;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, size_t(n));
      writerSeen = true;
    } else if (n == 0 && (writerSeen || (p.revents & POLLHUP))) {
      break;
    }
  }
  close(fd);
  return got;
}

class OutputRules : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!GetParam().target.missing.empty()) GTEST_SKIP() << GetParam().target.missing;
    runner::writeFile(input, target().input);
    for (size_t n = 0; n < target().more.size(); ++n) {
      runner::writeFile(dir.file("input" + std::to_string(n + 2)), target().more[n]);
    }
  }

  const Target& target() const { return GetParam().target; }

  std::vector<std::string> argsWith(const std::string& out, const std::string& other) const {
    std::vector<std::string> args;
    for (const std::string& a : target().args) {
      if (a == "{IN}") args.push_back(input);
      else if (a.rfind("{IN", 0) == 0) args.push_back(dir.file("input" + a.substr(3, a.size() - 4)));
      else if (a == "{OUT}") args.push_back(out);
      else if (a == "{O1}") args.push_back(other.empty() ? dir.file("other1" + target().suffix) : other);
      else if (a == "{O2}") args.push_back(dir.file("other2.bin"));
      else args.push_back(a);
    }
    return args;
  }

  runner::Result run(const std::string& out, const std::string& other = "") const {
    return runner::run(target().binary, argsWith(out, other));
  }

  // A device reached through a name with the output's ending, which picks
  // the kind of output for tilecut.
  std::string device(const std::string& path) const {
    const std::string name = dir.file(fs::path(path).filename().string() + target().suffix);
    fs::create_symlink(path, name);
    return name;
  }

  // The bytes a run writes to a new plain file, in a folder of its own.
  std::string plainBytes() const {
    runner::TempDir plain;
    const std::string out = plain.file("plain" + target().suffix);
    std::vector<std::string> args = argsWith(out, plain.file("other1" + target().suffix));
    for (std::string& a : args) {
      if (a == dir.file("other2.bin")) a = plain.file("other2.bin");
    }
    const runner::Result r = runner::run(target().binary, args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return runner::exists(out) ? runner::readFile(out) : "";
  }

  void expectWritten(const runner::Result& r, const std::string& bytes) const {
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (target().checkBytes) {
      EXPECT_EQ(runner::hex(bytes), runner::hex(plainBytes()));
    } else {
      EXPECT_EQ(bytes.substr(0, 4), "RIFF");
      EXPECT_GT(bytes.size(), 44u);
    }
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
  }

  void expectRefused(const runner::Result& r, const std::string& format, const std::string& out,
                     const std::map<std::string, std::string>& before,
                     const std::string& folder = "") const {
    EXPECT_EQ(r.status, 1);
    const std::string expected = fill(format, out, folder, input);
    EXPECT_EQ(target().onStderr ? r.err : r.out, expected);
    EXPECT_EQ(target().onStderr ? r.out : r.err, "");
    EXPECT_EQ(snapshot(dir.path()), before);
  }

  runner::TempDir dir;
  std::string input = dir.file("input");
};

TEST_P(OutputRules, KeptForEveryKindOfName) {
  const Name name = GetParam().name;
  const std::string out = dir.file("out" + target().suffix);
  const std::string old = "the old contents";
  switch (name) {
    case Name::ExistingFile: {
      runner::writeFile(out, old);
      fs::permissions(out, fs::perms(0640));
      const runner::Result r = run(out);
      expectWritten(r, runner::readFile(out));
      EXPECT_EQ(fs::status(out).permissions(), fs::perms(0640));
      break;
    }
    case Name::LongName: {
      // As long as a name may be: the new file beside it has a short name.
      const std::string longest = dir.file(std::string(255 - target().suffix.size(), 'n') + target().suffix);
      runner::writeFile(longest, old);
      const runner::Result r = run(longest);
      expectWritten(r, runner::readFile(longest));
      break;
    }
    case Name::LinkToFile: {
      const std::string aim = dir.file("aim" + target().suffix);
      runner::writeFile(aim, old);
      fs::permissions(aim, fs::perms(0600));
      fs::create_symlink("aim" + target().suffix, out);
      const runner::Result r = run(out);
      EXPECT_TRUE(fs::is_symlink(out));
      EXPECT_EQ(fs::status(aim).permissions(), fs::perms(0600));
      expectWritten(r, runner::readFile(aim));
      break;
    }
    case Name::DanglingLink: {
      const std::string aim = dir.file("made" + target().suffix);
      fs::create_symlink("made" + target().suffix, out);
      const runner::Result r = run(out);
      EXPECT_TRUE(fs::is_symlink(out));
      ASSERT_TRUE(runner::exists(aim));
      expectWritten(r, runner::readFile(aim));
      break;
    }
    case Name::Device: {
      const runner::Result r = run(device("/dev/null"));
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_TRUE(fs::is_character_file("/dev/null"));
      EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
      break;
    }
    case Name::Fifo: {
      const std::string fifo = dir.file("fifo" + target().suffix);
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      std::string got;
      std::thread reader([&] { got = readFifo(fifo); });
      const runner::Result r = run(fifo);
      reader.join();
      EXPECT_TRUE(fs::is_fifo(fifo));
      expectWritten(r, got);
      break;
    }
    case Name::Folder: {
      fs::create_directory(out);
      const auto before = snapshot(dir.path());
      expectRefused(run(out), target().folder, out, before);
      break;
    }
    case Name::ReadOnlyFile:
    case Name::ReadOnlyFolder: {
      const runner::Unprivileged user(target().binary);
      if (!user.unavailable().empty()) GTEST_SKIP() << user.unavailable();
      const std::string locked = dir.file("locked");
      fs::create_directory(locked);
      const std::string inside = locked + "/out" + target().suffix;
      runner::writeFile(inside, old);
      user.own(dir.path().string());
      user.own(input);
      user.own(locked);
      user.own(inside);
      if (name == Name::ReadOnlyFile) fs::permissions(inside, fs::perms(0444));
      if (name == Name::ReadOnlyFolder) fs::permissions(locked, fs::perms(0555));
      const auto before = snapshot(dir.path());
      const runner::Result r = user.run(argsWith(inside, ""));
      fs::permissions(locked, fs::perms(0755));
      expectRefused(r, name == Name::ReadOnlyFile ? target().readOnlyFile : target().readOnlyFolder,
                    inside, before, fs::canonical(locked).string());
      break;
    }
    case Name::SameAsInput: {
      ASSERT_EQ(link(input.c_str(), out.c_str()), 0);
      const auto before = snapshot(dir.path());
      expectRefused(run(out), target().sameAsInput, out, before);
      break;
    }
    case Name::TwoOutputsSame: {
      runner::writeFile(out, old);
      const auto before = snapshot(dir.path());
      expectRefused(run(out, out), target().sameAsOutput, out, before);
      break;
    }
    case Name::FullDevice: {
      const std::string full = device("/dev/full");
      const runner::Result r = run(full);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(target().onStderr ? r.err : r.out, fill(target().fullDevice, full, "", input));
      EXPECT_TRUE(fs::is_character_file("/dev/full"));
      EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
      break;
    }
    case Name::ClosedPipe: {
      const std::string out = device("/dev/stdout");
      const runner::Result r = runner::runIntoClosedPipe(target().binary, argsWith(out, ""));
      EXPECT_EQ(r.status, 1) << "a closed pipe must be a failed write, not a silent end";
      EXPECT_EQ(r.err, fill(target().closedPipe, out, "", input));
      EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOutput, OutputRules, testing::ValuesIn(cases()), caseName);

}  // namespace
