// spritecut: a sprite sheet to sprite tiles and metasprite tables.
//
//   spritecut [OPTION]... SHEET TILES FRAMES
//
// The run: the sheet opened; outputs checked (writable, none naming another
// or the sheet); the sheet read and cut; every output written, or none;
// then the warnings.
#include <cstdio>
#include <new>
#include <stdexcept>

#include "cleanup.hpp"
#include "outputs.hpp"
#include "spritecut.hpp"

namespace {

using common::Failure;
using spritecut::Options;
using spritecut::Refusal;

int fail(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "spritecut: %s: %s\n", path.c_str(), reason.c_str());
  return 1;
}

// The shared library's failures in spritecut's words.
int failWith(const Failure& f) { return fail(f.path, common::describe(f)); }

int failWith(const Refusal& r) { return fail(r.path, r.reason); }

// The outputs' paths, in the order they are checked against each other.
struct Paths {
  std::vector<std::string> list;
  explicit Paths(const Options& o) : list{o.tiles, o.frames} {
    if (spritecut::isSourceFile(o.frames)) list.push_back(spritecut::headerPath(o.frames));
    if (o.palette) list.push_back(*o.palette);
  }
};

Refusal contentsOf(const spritecut::Sheet& sheet, const spritecut::Cut& cut, const Options& o,
                   std::vector<std::vector<uint8_t>>& contents) {
  contents.emplace_back();
  if (Refusal r = spritecut::tilesFile(o.tiles, cut, contents.back())) return r;
  if (spritecut::isSourceFile(o.frames)) {
    contents.push_back(spritecut::sourceFrames(cut, o));
    contents.push_back(spritecut::headerFrames(cut, o));
  } else {
    contents.emplace_back();
    if (Refusal r = spritecut::binaryFrames(cut, o, contents.back())) return r;
  }
  if (o.palette) contents.emplace_back(sheet.palette.begin(), sheet.palette.end());
  return {};
}

int run(const Options& o) {
  common::Input input;
  if (Failure f = common::openInput(o.sheet, input)) return failWith(f);
  common::Outputs outputs("spritecut");
  for (const std::string& path : Paths(o).list) outputs.add(path);
  if (Failure f = outputs.prepare({{o.sheet, input.id()}})) return failWith(f);
  spritecut::Sheet sheet;
  spritecut::Cut cut;
  std::vector<std::vector<uint8_t>> contents;
  if (Refusal r = spritecut::readSheet(input, sheet)) return failWith(r);
  if (Refusal r = spritecut::cutSheet(sheet, o, cut)) return failWith(r);
  if (Refusal r = contentsOf(sheet, cut, o, contents)) return failWith(r);
  if (Failure f = outputs.writeWhole(contents)) return failWith(f);
  if (!sheet.warning.empty()) fail(o.sheet, "warning: " + sheet.warning);
  for (const std::string& warning : cut.warnings) fail(o.sheet, warning);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  common::ignoreBrokenPipe();
  Options options;
  int status = 0;
  switch (spritecut::parseCommandLine(argc, argv, options, status)) {
    case spritecut::Parsed::answered:
      return status;
    case spritecut::Parsed::refused:
      return 1;
    case spritecut::Parsed::run:
      break;
  }
  try {
    return run(options);
  } catch (const std::bad_alloc&) {
    return fail(options.sheet, "out of memory");
  } catch (const std::exception& e) {
    // The compressor's argument checks, which the run's own checks meet.
    return fail(options.sheet, e.what());
  }
}
