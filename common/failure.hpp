// What went wrong, as a value: which step met which file, and the system's
// reason. Library code returns one; each program's main words it in the
// program's own messages.
#pragma once

#include <string>

namespace common {

enum class Step {
  none,
  open,          // an input could not be opened
  read,          // reading an input failed part way (a folder: EISDIR)
  tooLarge,      // an input runs past the limit of its format
  isFolder,      // an output names a folder
  create,        // an output cannot be made or written (no folder, no right)
  createBeside,  // no new file can be made in the output's folder (`other`)
  sameAsInput,   // an output is the input `other`, by any path or link
  sameAsOutput,  // an output is the earlier output `other`
  write,         // writing, flushing or closing an output failed
  replace,       // renaming the finished output over the old one failed
  start,         // a helper program could not be started
};

struct Failure {
  Step step = Step::none;
  std::string path;   // as the user gave it
  int error = 0;      // errno, where the system gave one
  std::string other;  // the other file, or the folder, the step names

  explicit operator bool() const { return step != Step::none; }
};

inline Failure failure(Step step, const std::string& path, int error = 0,
                       const std::string& other = "") {
  return Failure{step, path, error, other};
}

}  // namespace common

namespace common {

// The reason a failure gives, in the words of the programs whose messages
// are "PROGRAM: PATH: reason" (tilemap, spritecut, smsview): the system's
// own text, or what the step met ("the same file as the input IMAGE",
// "cannot write: No space left on device", ...).
std::string describe(const Failure& failure);

}  // namespace common
