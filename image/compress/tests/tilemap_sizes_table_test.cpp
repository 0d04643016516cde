// image/README.md's table of sizes for the real fixtures is what
// image/sizes-table.sh prints from the built tilemap's --sizes: never typed
// by hand, never left behind the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "runner.hpp"

namespace {

// The lines of `text` from the one starting with `first` to the last line
// of the table it starts.
std::string tableFrom(const std::string& text, const std::string& first) {
  std::istringstream in(text);
  std::string table;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside && line == first) inside = true;
    if (inside && (line.empty() || line[0] != '|')) break;
    if (inside) table += line + "\n";
  }
  return table;
}

TEST(TilemapSizesTable, ReadmeTableIsWhatTheScriptPrints) {
  const std::string fixtures = runner::fixture("");
  if (!std::filesystem::is_directory(fixtures + "real/image")) GTEST_SKIP() << "no fixtures at " << fixtures;
  const std::string image = SMS_IMAGE_DIR;
  const runner::Result r = runner::run("/bin/bash", {image + "/sizes-table.sh", TILEMAP_BIN, fixtures});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string header = r.out.substr(0, r.out.find('\n'));
  ASSERT_EQ(header.rfind("| picture |", 0), 0u) << r.out;
  EXPECT_GE(std::count(r.out.begin(), r.out.end(), '\n'), 10) << r.out;  // 8 pictures at least
  EXPECT_EQ(tableFrom(runner::readFile(image + "/README.md"), header), r.out)
      << "image/README.md's table differs; image/sizes-table.sh prints it anew";
}

}  // namespace
