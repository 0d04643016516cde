// The compressed form's encoder weighs references by a model of the
// player's time (music/sn7z_cost.hpp); its figures must be the player's
// own, as music/bench/sn7play-cycles.py counts them from the built
// player's listing.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "console.hpp"
#include "runner.hpp"
#include "tools.hpp"

namespace {

// name -> value of every "constexpr unsigned NAME = VALUE;" in the header.
std::map<std::string, unsigned> modelFigures(const std::string& header) {
  std::map<std::string, unsigned> figures;
  // Matches plain decimal values in exactly this spelling. A constant written otherwise is absent
  // from the map, and the test then stops at its ASSERT_NE.
  std::regex figure(R"(constexpr unsigned (\w+) = (\d+);)");
  for (std::sregex_iterator it(header.begin(), header.end(), figure), end; it != end; ++it)
    figures[(*it)[1]] = static_cast<unsigned>(std::stoul((*it)[2]));
  return figures;
}

// Returns the number at the first place where `words` is followed by a space and digits, or 0 when
// there is none. A line reworded in the script's output thus shows up as a mismatch with any
// nonzero model figure.
unsigned after(const std::string& text, const std::string& words) {
  std::smatch m;
  // `words` is used as a pattern, not as literal text: parentheses in it must be escaped, or m[1]
  // would no longer be the number.
  if (!std::regex_search(text, m, std::regex(words + R"( (\d+))"))) return 0;
  return static_cast<unsigned>(std::stoul(m[1]));
}

// Takes one figure per name from the script's output and compares it with the constant of that
// name. A constant in the header with no entry in `counted` is not compared.
TEST(CostModel, HoldsThePlayersFigures) {
  std::string missing = playerCodeMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  if (!tools::missing({"python3"}).empty()) GTEST_SKIP() << tools::missing({"python3"});
  runner::Result r = runner::run(tools::path("python3"), {SN7PLAY_CYCLES, SMSPLAY_DATA_DIR});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, unsigned> model = modelFigures(runner::readFile(SN7Z_COST_HEADER));
  const std::string& out = r.out;
  std::map<std::string, unsigned> counted = {
      {"frame_extra", after(out, "frame_extra")},       {"pop_outer", after(out, "pop_outer")},
      {"pop_inner", after(out, "pop_inner")},           {"read_near_one", after(out, "near, 1 wait")},
      {"read_near_two", after(out, "near, 2 waits")},   {"read_far", after(out, "far")},
      {"read_counted", after(out, "counted")},          {"push_outer", after(out, "push_outer")},
      {"push_inner", after(out, "push_inner")},         {"to_the_end", after(out, "to_the_end")},
      {"skip", after(out, "skip")},                     {"frame_reading", after(out, "a frame that reads codes:")},
      {"frame_waiting", after(out, "a frame in a wait")}, {"write_data", after(out, "plus")},
      {"end_loop", after(out, R"(crossed \(banked, a bank's end: \d+\),)")},
      {"end_stop", after(out, "the end that silences the tune")}};
  for (const auto& [name, figure] : counted) {
    // Comes before model[name], which would insert a 0 for a missing name. A missing name ends the
    // test, while differing figures are reported one after another.
    ASSERT_NE(model.count(name), 0u) << name << " not in the model";
    EXPECT_EQ(model[name], figure) << name << ": the model holds " << model[name] << ", the listing counts "
                                   << figure << "\n" << out;
  }
}

}  // namespace
