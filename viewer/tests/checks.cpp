/*
 * Turns each missing prerequisite into a reason string, empty when all is there, which the
 * fixtures' SetUp passes to GTEST_SKIP so that the test body does not run.
 */
#include "checks.hpp"

#include <unistd.h>

#include "tools.hpp"

namespace viewerChecks {

std::string codeMissing() {
  // R_OK asks for read permission, so a file that exists but cannot be read counts as missing.
  if (access(SMSVIEW_CODE, R_OK) == 0) return "";
  return std::string("needs the viewer's built code ") + SMSVIEW_CODE +
         ", which is built with sdcc (Debian: apt-get install sdcc)";
}

std::string screenshotMissing() {
  std::string why = codeMissing();
  return why.empty() ? tools::missingForScreenshot() : why;
}

void NeedsViewerCode::SetUp() {
  const std::string why = codeMissing();
  if (!why.empty()) GTEST_SKIP() << why;
}

void NeedsScreenshots::SetUp() {
  const std::string why = screenshotMissing();
  if (!why.empty()) GTEST_SKIP() << why;
}

}  // namespace viewerChecks
