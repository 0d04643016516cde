// The one way every program writes its outputs.
//
// - An output is written to a new file with a short name in the folder of
//   its destination and renamed over the destination only once it is whole,
//   with the permission bits (and, where allowed, the owner) of the file it
//   replaces. A symbolic link is followed to its final target, which is what
//   is replaced; the link stays a link (one that points nowhere gets its
//   target made).
// - A name that is no regular file (a device, a FIFO), or that is reached
//   through the process's own open files (/dev/stdout, /dev/fd/N), is written
//   in place and never renamed over. A folder is refused.
// - The outputs of one run are all replaced or none: every new file is
//   written first; the renames then run with the ending signals held, and
//   with a lock on each destination's folder, so that two runs writing the
//   same outputs at once end with one run's whole set.
// - An output that is one of the run's inputs, or two outputs that are one
//   file, are refused before anything is written.
// - A signal during the run removes the new files (see cleanup.hpp); so
//   does the Outputs object going away before commit().
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "failure.hpp"
#include "file_id.hpp"

namespace common {

class Outputs {
 public:
  // `program` names the new files: ".PROGRAM-XXXXXX".
  explicit Outputs(std::string program);
  ~Outputs();
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;

  // Adds an output path; returns its number (0, 1, ...).
  std::size_t add(const std::string& path);

  // Works out where every output goes and refuses, before anything is
  // written, those that cannot be written (Step::isFolder, Step::create,
  // Step::createBeside), that are one of `inputs` (Step::sameAsInput, with
  // `other` = the input's path) or an earlier output (Step::sameAsOutput).
  struct Named {
    std::string path;
    FileId id;
  };
  Failure prepare(const std::vector<Named>& inputs = {});

  // Streams: opens output n's new file (or the device itself), then writes
  // to it. Step::createBeside / Step::create / Step::write.
  Failure open(std::size_t n);
  Failure write(std::size_t n, const void* data, std::size_t size);

  // Every output opened and written: closes them all (Step::write), then
  // renames the new files over their destinations (Step::replace).
  Failure commit();

  // All at once: the contents of output n in contents[n]. The new files are
  // written first, then the devices, then every rename.
  Failure writeWhole(const std::vector<std::vector<uint8_t>>& contents);

  // Whether output n is written in place (a device, a FIFO).
  bool inPlace(std::size_t n) const;

 private:
  struct Output {
    std::string path;         // as given
    std::string folder;       // the destination's folder, as reached
    std::string name;         // the destination's name in it
    bool exists = false;
    bool inPlace = false;     // written through, never renamed over
    FileId id;                // the existing file; or the folder, when new
    mode_t mode = 0;          // permission bits for the new file
    uid_t owner = 0;
    gid_t group = 0;
    int folderFd = -1;
    std::string temporary;    // the new file's name in the folder
    int slot = -1;            // its place in the cleanup registry
    int fd = -1;
  };
  Failure prepareOne(Output& o);
  Failure openNew(Output& o);
  Failure openInPlace(Output& o);
  Failure closeOne(Output& o);
  Failure renameAll();
  void removeNew();

  std::string program_;
  std::vector<Output> outputs_;
};

}  // namespace common
