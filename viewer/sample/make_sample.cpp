// Writes the viewer's sample art into a folder: sample.bmp (the picture) and
// sample.mdmap (the Mega Drive name table) for tilecut and cellswap, and
// background.bmp (one screen) for tilemap.
#include <cstdio>
#include <string>

#include "background_art.hpp"
#include "sample_art.hpp"

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "viewer_sample: cannot create %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "viewer_sample: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string arg = argc == 2 ? argv[1] : "";
  if (arg == "--help" || arg == "-h" || argc != 2) {
    std::FILE* out = argc == 2 ? stdout : stderr;
    std::fprintf(out, "Usage: viewer_sample FOLDER\n"
                      "Writes the viewer's sample art into FOLDER: sample.bmp and\n"
                      "sample.mdmap (for tilecut and cellswap), background.bmp (for tilemap).\n");
    return argc == 2 ? 0 : 1;
  }
  if (arg == "--version") {
    std::printf("viewer_sample %s\n", SMS_VERSION);
    return 0;
  }
  bool ok = writeFile(arg + "/sample.bmp", sampleArt::bitmapFile());
  ok = writeFile(arg + "/sample.mdmap", sampleArt::megaDriveMapFile()) && ok;
  ok = writeFile(arg + "/background.bmp", backgroundArt::bitmapFile()) && ok;
  return ok ? 0 : 1;
}
