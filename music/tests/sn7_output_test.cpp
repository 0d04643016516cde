// Where the sn7 stream goes: a new or existing file (written beside it and
// renamed over it once whole, its permission bits kept), through symbolic
// links, a device or a pipe (written in place); the failures of each, which
// leave what was there as it was and no file of the run's behind; and an
// output that is the input itself, which is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "runner.hpp"
#include "tune_files.hpp"

namespace {

namespace fs = std::filesystem;
using runner::bytes;
using tunes::folderNames;
using tunes::psgWrites;
using tunes::summary;
using tunes::vgm;

// kStream is the expected stream for kTune: a two-byte loop word of 0 (no loop), the two writes as
// they stand, then the end code. The tests build both in the same way for each run, so a case
// differs just in where the stream goes.
const std::string kTune = vgm(psgWrites({0x9F, 0xBF}));
const std::string kStream = tunes::sn7(0, {0x9F, 0xBF});

using Names = std::vector<std::string>;

// fs::status follows symbolic links, so for a link these are the bits of the file it leads to. The
// mask keeps the bits up to 07777.
fs::perms permsOf(const std::string& path) {
  return fs::status(path).permissions() & fs::perms::mask;
}

// The bits a plainly created file gets under the current umask: with 022 that is 0666 & ~022 =
// 0644. Asking at run time keeps the expectation right on machines with another umask.
fs::perms newFilePerms() {
  // POSIX umask() can be read only by setting it, so the second call puts the old value back. The
  // umask belongs to the whole process: a file made by another thread in between would get it as
  // 0.
  mode_t mask = umask(0);
  umask(mask);
  return static_cast<fs::perms>(0666 & ~mask);
}

// The bits are set after the file is written, and chmod does not apply the umask, so 0751 ends up
// as exactly 0751.
void writeWithPerms(const std::string& path, const std::string& data, fs::perms perms) {
  runner::writeFile(path, data);
  fs::permissions(path, perms);
}

// One row of the output table. setUp makes the scene and picks the path, failure decides which
// status and console text are expected, and check looks at what the run left in the folder.
struct OutputCase {
  const char* name;
  // Prepares the folder, which holds in.vgm; returns the output path to give.
  std::function<std::string(const runner::TempDir&)> setUp;
  const char* failure;  // the message ("%s": the output path), or nullptr for success
  // Compared as a vector, so the names must stand in the order folderNames gives them.
  Names namesAfter;     // the folder's names after the run: nothing of the run's left
  // Checked after the run: where the stream landed, what stayed as it was.
  std::function<void(const runner::TempDir&)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class Output : public testing::TestWithParam<OutputCase> {};

TEST_P(Output, WrittenWholeOrLeftAsItWas) {
  const OutputCase& c = GetParam();
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), kTune);
  // The path is made here and not stored in the table because the folder is new for each test.
  std::string out = c.setUp(dir);
  runner::Result r = runner::run(tunes::tunepress(), {dir.file("in.vgm"), out});
  if (c.failure == nullptr) {
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, summary(kTune.size(), kStream.size()));
  } else {
    // failure serves as the format, so a row's message may hold one %s and no other conversion.
    // snprintf cuts at 4095 characters, beyond which a long path would make the comparison fail.
    char message[4096];
    std::snprintf(message, sizeof message, c.failure, out.c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, message);
  }
  // Failure messages are expected on standard output too, so standard error stays empty either
  // way.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(folderNames(dir.path().string()), c.namesAfter);
  c.check(dir);
}

// Comparing hex text makes a mismatch readable, as the stream is binary. Given a link's name, both
// checks look at its target.
void expectStreamAt(const runner::TempDir& dir, const std::string& name, fs::perms perms) {
  EXPECT_EQ(runner::hex(runner::readFile(dir.file(name))), runner::hex(kStream)) << name;
  EXPECT_EQ(permsOf(dir.file(name)), perms) << name;
}

// read_symlink returns the target as it was stored, unresolved, so target must be spelled as when
// the link was made. The ASSERT leaves this helper alone; the caller's later checks still run.
void expectLink(const runner::TempDir& dir, const std::string& name, const std::string& target) {
  ASSERT_TRUE(fs::is_symlink(dir.file(name))) << name;
  EXPECT_EQ(fs::read_symlink(dir.file(name)).string(), target);
}

const OutputCase kOutputCases[] = {
    {"NewFile",
     [](const runner::TempDir& d) { return d.file("out.sn7"); },
     nullptr,
     {"in.vgm", "out.sn7"},
     [](const runner::TempDir& d) { expectStreamAt(d, "out.sn7", newFilePerms()); }},
    {"LongerFileReplaced",
     [](const runner::TempDir& d) {
       // Far longer than the stream: a write over the old bytes without truncating would leave a
       // tail of x.
       writeWithPerms(d.file("out.sn7"), std::string(100000, 'x'), fs::perms(0644));
       return d.file("out.sn7");
     },
     nullptr,
     {"in.vgm", "out.sn7"},
     [](const runner::TempDir& d) { expectStreamAt(d, "out.sn7", fs::perms(0644)); }},
    {"ShorterFileReplacedKeepingItsBits",
     [](const runner::TempDir& d) {
       // 0640 differs from the 0644 a new file gets under the common umask 022, so bits that were
       // not carried over show up.
       writeWithPerms(d.file("out.sn7"), "ab", fs::perms(0640));
       return d.file("out.sn7");
     },
     nullptr,
     {"in.vgm", "out.sn7"},
     [](const runner::TempDir& d) { expectStreamAt(d, "out.sn7", fs::perms(0640)); }},
    {"ExecutableBitsKept",
     [](const runner::TempDir& d) {
       // Creating a file with 0666 gives no execute bits, whatever the umask, so these can only
       // come from the earlier file.
       writeWithPerms(d.file("out.sn7"), "ab", fs::perms(0751));
       return d.file("out.sn7");
     },
     nullptr,
     {"in.vgm", "out.sn7"},
     [](const runner::TempDir& d) { expectStreamAt(d, "out.sn7", fs::perms(0751)); }},
    {"LinkKeptItsTargetReplaced",
     [](const runner::TempDir& d) {
       writeWithPerms(d.file("real.sn7"), "earlier", fs::perms(0604));
       // A relative target is resolved from the folder holding the link, not from the working
       // directory of the run.
       fs::create_symlink("real.sn7", d.file("out.sn7"));
       return d.file("out.sn7");
     },
     nullptr,
     {"in.vgm", "out.sn7", "real.sn7"},
     [](const runner::TempDir& d) {
       expectLink(d, "out.sn7", "real.sn7");
       expectStreamAt(d, "real.sn7", fs::perms(0604));
     }},
    {"DanglingLinkItsTargetMade",
     [](const runner::TempDir& d) {
       fs::create_directory(d.file("sub"));
       // out.sn7 leads to sub/out.sn7, which leads to ../real.sn7. Taken from sub, that is
       // real.sn7 beside in.vgm; taken from the outer folder, it would fall outside the test's
       // folder. Nothing exists there before the run.
       fs::create_symlink("../real.sn7", d.file("sub/out.sn7"));
       fs::create_symlink("sub/out.sn7", d.file("out.sn7"));
       return d.file("out.sn7");
     },
     nullptr,
     {"in.vgm", "out.sn7", "real.sn7", "sub"},
     [](const runner::TempDir& d) {
       expectLink(d, "out.sn7", "sub/out.sn7");
       expectLink(d, "sub/out.sn7", "../real.sn7");
       expectStreamAt(d, "real.sn7", newFilePerms());
       // Still just the link: a helper file made beside it and forgotten would show here, as
       // folderNames of the outer folder lists sub by name.
       EXPECT_EQ(folderNames(d.file("sub")), Names{"out.sn7"});
     }},
    {"MissingFolder",
     [](const runner::TempDir& d) { return d.file("no-such-folder/out.sn7"); },
     "Cannot open :%s\n",
     {"in.vgm"},
     [](const runner::TempDir&) {}},
    {"FolderInTheWay",
     [](const runner::TempDir& d) {
       fs::create_directory(d.file("out.sn7"));
       return d.file("out.sn7");
     },
     "Cannot open :%s\n",
     {"in.vgm", "out.sn7"},
     [](const runner::TempDir& d) {
       EXPECT_TRUE(fs::is_directory(d.file("out.sn7")));
       EXPECT_TRUE(fs::is_empty(d.file("out.sn7")));
     }},
    {"FullDeviceWrittenInPlace",
     [](const runner::TempDir&) { return std::string("/dev/full"); },
     "Cannot write :%s\n",
     {"in.vgm"},
     [](const runner::TempDir&) { EXPECT_TRUE(fs::is_character_file("/dev/full")); }},
    {"LinkToFullDeviceKept",
     [](const runner::TempDir& d) {
       // /dev/full opens normally and fails on writing with "no space left", hence "Cannot write"
       // and not "Cannot open". Renaming a file over the output path would replace this link,
       // which the check rules out.
       fs::create_symlink("/dev/full", d.file("out.sn7"));
       return d.file("out.sn7");
     },
     "Cannot write :%s\n",
     {"in.vgm", "out.sn7"},
     [](const runner::TempDir& d) { expectLink(d, "out.sn7", "/dev/full"); }},
    {"NullDeviceWrittenInPlace",
     [](const runner::TempDir&) { return std::string("/dev/null"); },
     nullptr,
     {"in.vgm"},
     [](const runner::TempDir&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
};

// GoogleTest takes letters, digits and underscores in these names and wants them unique, so a new
// case's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Files, Output, testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Files, PipeWrittenInPlace) {
  // Standard output is a pipe to the test: with -q the stream alone comes
  // through it.
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), kTune);
  runner::Result r = runner::run(tunes::tunepress(), {"-q", dir.file("in.vgm"), "/dev/stdout"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(runner::hex(r.out), runner::hex(kStream));
  EXPECT_EQ(folderNames(dir.path().string()), Names{"in.vgm"});
}

TEST(Files, StandardOutputToAFileWrittenInPlace) {
  // /dev/stdout leads to the file the shell opened as standard output: that
  // file is written, not replaced by another one.
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), kTune);
  runner::writeFile(dir.file("out.sn7"), "earlier");
  // The inode number tells whether the name still leads to the same file: a rename over it would
  // bring another number, a write in place keeps it.
  auto inode = [&dir] {
    struct stat facts {};
    stat(dir.file("out.sn7").c_str(), &facts);
    return facts.st_ino;
  };
  ino_t before = inode();
  // After the script, "sh" becomes $0 and the output path $1; shift drops it, so "$@" is the
  // tunepress command. Passing paths as arguments spares quoting them inside the script. The
  // redirection empties the file before tunepress starts.
  runner::Result r = runner::run(
      "/bin/sh", {"-c", "out=$1; shift; exec \"$@\" >\"$out\"", "sh", dir.file("out.sn7"),
                  tunes::tunepress(), "-q", dir.file("in.vgm"), "/dev/stdout"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(runner::hex(runner::readFile(dir.file("out.sn7"))), runner::hex(kStream));
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(folderNames(dir.path().string()), (Names{"in.vgm", "out.sn7"}));
}

TEST(Files, FailedWriteLeavesFileAndNoOtherBehind) {
  // A file size limit of a few KiB stops the write of a 50003-byte stream.
  runner::TempDir dir;
  // 50000 one-byte writes, plus the two-byte loop word and the end code, make the 50003 bytes.
  std::string file = vgm(psgWrites(std::vector<int>(50000, 0x9F)));
  runner::writeFile(dir.file("in.vgm"), file);
  writeWithPerms(dir.file("out.sn7"), "earlier", fs::perms(0640));
  // The shell counts the 8 in blocks of 512 or 1024 bytes, so the limit is 4096 or 8192 bytes,
  // well under the stream either way. It binds the shell and what it runs, not the test, which
  // wrote in.vgm itself. Passing the limit raises SIGXFSZ, which ends a process by default; the
  // message and status 1 require tunepress to outlive it.
  runner::Result r =
      runner::run("/bin/sh", {"-c", "ulimit -f 8 && exec \"$@\"", "sh", tunes::tunepress(),
                              dir.file("in.vgm"), dir.file("out.sn7")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Cannot write :" + dir.file("out.sn7") + "\n");
  EXPECT_EQ(runner::readFile(dir.file("out.sn7")), "earlier");
  EXPECT_EQ(permsOf(dir.file("out.sn7")), fs::perms(0640));
  EXPECT_EQ(folderNames(dir.path().string()), (Names{"in.vgm", "out.sn7"}));
}

TEST(Files, OtherHardLinkKeepsTheEarlierStream) {
  // The new file takes the name; another name of the earlier file still
  // names the earlier file.
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), kTune);
  runner::writeFile(dir.file("out.sn7"), "earlier");
  // Both names now lead to one file, so a write in place would change what is read through either.
  fs::create_hard_link(dir.file("out.sn7"), dir.file("other.sn7"));
  runner::Result r = runner::run(tunes::tunepress(), {dir.file("in.vgm"), dir.file("out.sn7")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(runner::readFile(dir.file("out.sn7")), kStream);
  EXPECT_EQ(runner::readFile(dir.file("other.sn7")), "earlier");
}

// Permissions hold for the program run as a user without privileges (as
// nobody when the tests run as root), in a folder that user owns.
struct DeniedCase {
  const char* name;
  // Takes the user as well, so that files it makes can be handed over before permissions are taken
  // away.
  std::function<void(const runner::TempDir&, const runner::Unprivileged&)> setUp;
  std::string earlier;  // what out.sn7 held, empty when there was none
};

void PrintTo(const DeniedCase& c, std::ostream* os) { *os << c.name; }

class DeniedOutput : public testing::TestWithParam<DeniedCase> {};

// The folder and in.vgm are handed over first, since setUp may leave the folder read-only. The
// names are taken after setUp, so they include what it made.
TEST_P(DeniedOutput, RefusedAndLeftAsItWas) {
  const DeniedCase& c = GetParam();
  runner::Unprivileged user(tunes::tunepress());
  if (!user.unavailable().empty()) GTEST_SKIP() << user.unavailable();
  runner::TempDir dir;
  user.own(dir.path().string());
  runner::writeFile(dir.file("in.vgm"), kTune);
  user.own(dir.file("in.vgm"));
  c.setUp(dir, user);
  Names before = folderNames(dir.path().string());
  runner::Result r = user.run({dir.file("in.vgm"), dir.file("out.sn7")});
  // Removing entries needs write permission on their folder, so the owner's bits are given back
  // after the run. The add option leaves the other bits alone.
  fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Cannot open :" + dir.file("out.sn7") + "\n");
  EXPECT_EQ(folderNames(dir.path().string()), before);
  // Where there was no earlier file there is nothing to read back; the names compared above
  // already show that none was made.
  if (!c.earlier.empty()) {
    EXPECT_EQ(runner::readFile(dir.file("out.sn7")), c.earlier);
  }
}

const DeniedCase kDeniedCases[] = {
    {"ReadOnlyFile",
     [](const runner::TempDir& d, const runner::Unprivileged& user) {
       runner::writeFile(d.file("out.sn7"), "earlier");
       user.own(d.file("out.sn7"));
       // The folder stays writable, so a rename could replace this file despite its bits. The
       // refusal has to come from the file's own permissions.
       fs::permissions(d.file("out.sn7"), fs::perms::owner_read);
     },
     "earlier"},
    {"WritableFileInReadOnlyFolder",
     [](const runner::TempDir& d, const runner::Unprivileged& user) {
       runner::writeFile(d.file("out.sn7"), "earlier");
       user.own(d.file("out.sn7"));
       // The reverse case: the file itself may be written, but no new file can be made beside it.
       // out.sn7 is written first, as the test itself may be running without privileges.
       fs::permissions(d.path(), fs::perms(0555));
     },
     "earlier"},
    {"NewFileInReadOnlyFolder",
     [](const runner::TempDir& d, const runner::Unprivileged&) {
       fs::permissions(d.path(), fs::perms(0555));
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(Files, DeniedOutput, testing::ValuesIn(kDeniedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Input and output the same file, by any path: refused before the input is
// read, the file untouched.
struct SameFileCase {
  const char* name;
  std::string input;  // tune.vgm holds the tune; links are made by setUp
  std::string output;
  // Runs once tune.vgm exists, which a hard link needs.
  std::function<void(const runner::TempDir&)> setUp;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

class SameFile : public testing::TestWithParam<SameFileCase> {};

// Four runs per case: plain and gzipped input, each without and with -q. The two -q settings share
// a folder, so the second also relies on the first having changed nothing.
TEST_P(SameFile, RefusedFileUntouched) {
  const SameFileCase& c = GetParam();
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "gzipped" : "plain");
    runner::TempDir dir;
    std::string file = packed ? tunes::gzip(kTune) : kTune;
    runner::writeFile(dir.file("tune.vgm"), file);
    c.setUp(dir);
    Names before = folderNames(dir.path().string());
    for (bool quiet : {false, true}) {
      std::vector<std::string> args = {dir.file(c.input), dir.file(c.output)};
      if (quiet) args.insert(args.begin(), "-q");
      runner::Result r = runner::run(tunes::tunepress(), args);
      EXPECT_EQ(r.status, 1);
      // The message names the output path as given, not resolved, and is expected with -q too.
      EXPECT_EQ(r.out, "Input and output are the same file :" + dir.file(c.output) + "\n");
      EXPECT_EQ(runner::readFile(dir.file("tune.vgm")), file);
      EXPECT_EQ(folderNames(dir.path().string()), before);
    }
  }
}

// A real function rather than an empty std::function, because setUp is called without a check and
// an empty one would throw.
void noLinks(const runner::TempDir&) {}

const SameFileCase kSameFileCases[] = {
    {"SamePath", "tune.vgm", "tune.vgm", noLinks},
    {"ThroughDotSlash", "tune.vgm", "./tune.vgm", noLinks},
    {"ThroughFolderLink", "tune.vgm", "here/tune.vgm",
     [](const runner::TempDir& d) { fs::create_directory_symlink(".", d.file("here")); }},
    {"HardLink", "tune.vgm", "tune.sn7",
     [](const runner::TempDir& d) {
       // Neither name is a link to the other, so resolving the paths still gives two different
       // ones; the match shows in the files' identity, not in their names.
       fs::create_hard_link(d.file("tune.vgm"), d.file("tune.sn7"));
     }},
    {"OutputLinkToInput", "tune.vgm", "tune.sn7",
     [](const runner::TempDir& d) { fs::create_symlink("tune.vgm", d.file("tune.sn7")); }},
    {"InputLinkToOutput", "link.vgm", "tune.vgm",
     [](const runner::TempDir& d) { fs::create_symlink("tune.vgm", d.file("link.vgm")); }},
};

INSTANTIATE_TEST_SUITE_P(Files, SameFile, testing::ValuesIn(kSameFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the SameFile cases: equal contents under two separate files must not be
// refused, and replacing the copy must leave the input as it was.
TEST(Files, CopyOfInputIsNotTheSameFile) {
  runner::TempDir dir;
  runner::writeFile(dir.file("tune.vgm"), kTune);
  runner::writeFile(dir.file("copy.vgm"), kTune);
  runner::Result r = runner::run(tunes::tunepress(), {dir.file("tune.vgm"), dir.file("copy.vgm")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(runner::readFile(dir.file("copy.vgm")), kStream);
  EXPECT_EQ(runner::readFile(dir.file("tune.vgm")), kTune);
}

}  // namespace
