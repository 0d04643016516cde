// smsview [options] PATTERNS PALETTE NAMES: shows a pattern file, a palette
// file and a name table on an emulated Master System or Game Gear, in a
// MAME window or as a PNG screenshot, or saves the ROM that shows them.
#include <cstdio>
#include <new>

#include "cleanup.hpp"
#include "console.hpp"
#include "messages.hpp"
#include "options.hpp"
#include "view.hpp"

int main(int argc, char** argv) {
  common::ignoreBrokenPipe();
  smsview::Options options;
  smsview::Fault f = smsview::parseOptions(argc, argv, options);
  if (!f && (options.help || options.version)) {
    return common::printChecked(options.help ? smsview::usageText : smsview::versionText) ? 0 : 1;
  }
  try {
    if (!f) f = smsview::view(options);
  } catch (const std::bad_alloc&) {
    std::fputs("smsview: out of memory\n", stderr);
    return 1;
  }
  if (!f) return 0;
  std::fputs(smsview::messageOf(f).c_str(), stderr);
  return 1;
}
