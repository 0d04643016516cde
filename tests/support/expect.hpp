// What a test checks of a run the same way for every program: a success
// says nothing, a refusal says exactly its one message, and a folder holds
// no more files than it should (a failed run leaves no temporary file).
#pragma once

#include <string>
#include <vector>

#include "runner.hpp"

namespace runner {

// Exit status 0, nothing on standard output or standard error.
void expectSuccess(const Result& r);

// Exit status 1, exactly `message` and a line end on standard error,
// nothing on standard output.
void expectRefusal(const Result& r, const std::string& message);

// The names of the files in `dir`, sorted.
std::vector<std::string> filesIn(const TempDir& dir);

}  // namespace runner
