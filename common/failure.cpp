/*
 * Turns a failure's step into a phrase, adding the other file or the system's reason where the
 * step has one.
 */
#include "failure.hpp"

#include <cstring>

namespace common {

std::string describe(const Failure& f) {
  const std::string reason = f.error != 0 ? std::strerror(f.error) : "";
  switch (f.step) {
    case Step::sameAsInput: return "the same file as the input " + f.other;
    case Step::sameAsOutput: return "the same file as the output " + f.other;
    case Step::createBeside: return "cannot create a file in " + f.other + ": " + reason;
    case Step::write: return "cannot write: " + reason;
    case Step::replace: return "cannot replace: " + reason;
    case Step::tooLarge: return "longer than its format allows";
    case Step::start: return "cannot start: " + reason;
    // Open, read, create and isFolder give the system's text alone, which is empty when `error` is
    // 0.
    default: return reason;
  }
}

}  // namespace common
