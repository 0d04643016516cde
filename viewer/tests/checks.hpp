// What the viewer's tests need beyond the built smsview: the viewer's code
// (assembled when the project is built with sdcc) and, for screenshots,
// MAME. Each says why a test cannot run, or nothing.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace viewerChecks {

// "needs the viewer's built code ... (Debian: apt-get install sdcc)", or "".
std::string codeMissing();

// The code, then MAME.
std::string screenshotMissing();

// Tests that skip, with the reason, when what they need is missing.
class NeedsViewerCode : public testing::Test {
 protected:
  void SetUp() override;
};

class NeedsScreenshots : public testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace viewerChecks
