// Running the built tilecut on a bitmap written into a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner.hpp"

namespace bmptest {

inline const std::string tilecut = TILECUT_BIN;

// What an earlier run left at the output path; a failed run must keep it.
inline const std::string earlierOutput = "left from an earlier run";

struct Outcome {
  runner::Result result;
  std::string output;   // the output file after the run ("" if none)
  bool outputExists = false;
};

// Runs tilecut IN OUT HEIGHTS... with `input` as IN's bytes, in `dir`. When
// `seedOutput` is set, OUT holds `earlierOutput` beforehand.
inline Outcome convert(const runner::TempDir& dir, const std::string& input,
                   const std::string& outName,
                   const std::vector<std::string>& heights = {},
                   bool seedOutput = false) {
  const std::string in = dir.file("in.bmp");
  const std::string out = dir.file(outName);
  runner::writeFile(in, input);
  if (seedOutput) runner::writeFile(out, earlierOutput);
  std::vector<std::string> args{in, out};
  args.insert(args.end(), heights.begin(), heights.end());
  Outcome run{runner::run(tilecut, args), "", false};
  run.outputExists = runner::exists(out);
  if (run.outputExists) run.output = runner::readFile(out);
  return run;
}

inline void expectSuccess(const Outcome& run) {
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.result.out, "");
}

// Exit status 1, exactly `message` on standard error, nothing on standard
// output, and the earlier output file left as it was.
inline void expectRefusal(const Outcome& run, const std::string& message) {
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.err, message);
  EXPECT_EQ(run.result.out, "");
  EXPECT_TRUE(run.outputExists);
  EXPECT_EQ(run.output, earlierOutput);
}

}  // namespace bmptest
