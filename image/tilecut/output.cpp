// Writing the output file: the last stage of every run. The file is
// written whole beside its old self and put in its place only then
// (common/outputs.hpp), so a failed or interrupted run leaves an existing
// output as it was.
#include <cstdio>

#include "tilecut.hpp"

Output::Output(const char* outputPath) : path(outputPath), outputs("tilecut") {
  outputs.add(outputPath);
}

int32_t writeOutput(Output& output, const uint8_t* data, size_t count,
                    const char* createMessage, const char* writeMessage) {
  common::Failure failed = output.prepared;
  if (!failed) failed = output.outputs.writeWhole({std::vector<uint8_t>(data, data + count)});
  if (!failed) return 0;
  const bool written = failed.step == common::Step::write || failed.step == common::Step::replace;
  std::fprintf(stderr, written ? writeMessage : createMessage, output.path);
  return 1;
}
