// Opening the inputs, and reading the tileset (the pictures: pictures.cpp).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "tilemap.hpp"

namespace {

// 512 tiles of 32 bytes: all the pattern memory the console has.
constexpr size_t tilesetLimit = 512 * 32;

}  // namespace

// A folder is refused as soon as it is opened, as the system would refuse
// to read it.
int openInputPath(const std::string& path, Input& input) {
  if (common::Failure f = common::openInput(path, input)) return failWith(f);
  struct stat facts;
  if (fstat(input.fd(), &facts) == 0 && S_ISDIR(facts.st_mode)) return failWithErrno(path, EISDIR);
  return 0;
}

int readTileset(Input& input, std::vector<uint8_t>& tiles) {
  const common::Failure f = common::readAll(input, tilesetLimit, tiles);
  input.close();
  if (f.step == common::Step::tooLarge) {
    return fail(input.path(), "longer than " + std::to_string(tilesetLimit) +
                                  " bytes, the 512 tiles the video memory holds");
  }
  if (f) return failWith(f);
  if (tiles.size() % 32 != 0) {
    return fail(input.path(), "length " + std::to_string(tiles.size()) +
                                  " bytes is not a whole number of 32-byte tiles");
  }
  return 0;
}
