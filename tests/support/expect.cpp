/*
 * Turns a finished run's status and captured streams into non-fatal expectations, and lists a
 * folder's entries for comparison.
 */
#include "expect.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace runner {

void expectSuccess(const Result& r) {
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
}

void expectRefusal(const Result& r, const std::string& message) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, message + "\n");
  EXPECT_EQ(r.out, "");
}

std::vector<std::string> filesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so without the sort a comparison could vary between
  // machines.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace runner
