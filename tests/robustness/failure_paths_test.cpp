// The failure paths a user meets with every program: an input that is not
// there or cannot be read, an output that cannot be created or written in
// full. Each gives its message and exit status 1; none ends with exit status
// 0 and a short file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "robustness.hpp"

namespace {

using robustness::ProgramCase;
namespace fs = std::filesystem;

class FailurePaths : public testing::TestWithParam<ProgramCase> {
 protected:
  void SetUp() override {
    if (GetParam().needsFixtures) SKIP_WITHOUT_FIXTURES();
  }

  runner::TempDir dir;
  std::string input = dir.file("input");
  std::string output = dir.file(GetParam().outputName);

  runner::Result convert(const std::string& from, const std::string& to) {
    return runner::run(GetParam().binary, {from, to});
  }

  // Exit status 1, exactly the message on the program's message stream,
  // nothing on the other one.
  void expectRefused(const runner::Result& r, const std::string& format, const std::string& path) {
    const ProgramCase& program = GetParam();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(robustness::messages(program, r), robustness::message(format, path));
    EXPECT_EQ(robustness::otherStream(program, r), "");
  }
};

TEST_P(FailurePaths, GoodInputConverts) {
  // The input used below is one the program accepts, so each refusal comes
  // from the path under test and not from the data.
  runner::writeFile(input, GetParam().input);
  runner::Result r = convert(input, output);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(runner::exists(output));
}

TEST_P(FailurePaths, MissingInputRefusedOutputUntouched) {
  runner::writeFile(output, "keep");
  expectRefused(convert(input, output), GetParam().inputMissing, input);
  EXPECT_EQ(runner::readFile(output), "keep");
}

TEST_P(FailurePaths, FolderAsInputRefusedOutputUntouched) {
  fs::create_directory(input);
  runner::writeFile(output, "keep");
  expectRefused(convert(input, output), GetParam().inputIsFolder, input);
  EXPECT_EQ(runner::readFile(output), "keep");
}

// Permissions hold for the program run as a user without privileges (as
// nobody when the tests run as root), in a folder that user owns.
TEST_P(FailurePaths, UnreadableInputRefusedOutputUntouched) {
  runner::Unprivileged user(GetParam().binary);
  if (!user.unavailable().empty()) GTEST_SKIP() << user.unavailable();
  user.own(dir.path().string());
  runner::writeFile(input, GetParam().input);
  fs::permissions(input, fs::perms::owner_write);
  runner::writeFile(output, "keep");
  user.own(output);
  expectRefused(user.run({input, output}), GetParam().inputNotReadable, input);
  EXPECT_EQ(runner::readFile(output), "keep");
}

TEST_P(FailurePaths, OutputInMissingFolderRefused) {
  runner::writeFile(input, GetParam().input);
  const std::string nowhere = dir.file("no-such-folder/" + GetParam().outputName);
  expectRefused(convert(input, nowhere), GetParam().outputFolderMissing, nowhere);
  EXPECT_FALSE(runner::exists(dir.file("no-such-folder")));
}

TEST_P(FailurePaths, OutputOnFullDeviceRefused) {
  // /dev/full takes the open but fails every write: the program must notice
  // at the latest when it flushes and closes the file.
  runner::writeFile(input, GetParam().input);
  std::string target = "/dev/full";
  const std::string& name = GetParam().outputName;
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pal") == 0) {
    // The palette kind is picked by the suffix: reach /dev/full through a
    // link that carries it.
    target = dir.file("full.pal");
    fs::create_symlink("/dev/full", target);
  }
  expectRefused(convert(input, target), GetParam().outputDeviceFull, target);
}

TEST_P(FailurePaths, ReadOnlyOutputRefusedAndKept) {
  // The folder is the user's: a program that wrote a new file there and
  // renamed it over the output would not be stopped by the folder.
  runner::Unprivileged user(GetParam().binary);
  if (!user.unavailable().empty()) GTEST_SKIP() << user.unavailable();
  user.own(dir.path().string());
  runner::writeFile(input, GetParam().input);
  user.own(input);
  runner::writeFile(output, "keep");
  user.own(output);
  fs::permissions(output, fs::perms::owner_read);
  expectRefused(user.run({input, output}), GetParam().outputReadOnly, output);
  EXPECT_EQ(runner::readFile(output), "keep");
  EXPECT_EQ(fs::status(output).permissions() & fs::perms::all, fs::perms::owner_read);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, FailurePaths, testing::ValuesIn(robustness::programCases()),
                         [](const testing::TestParamInfo<ProgramCase>& info) {
                           return info.param.label;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FailurePaths);

}  // namespace
