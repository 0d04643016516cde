// The FRAMES file. Each frame's metasprite table is its sprites' triples
// (dx, dy as signed bytes from the origin to the sprite's top-left, then
// the tile number; in tall mode the pair's top) followed by 0x80, the end
// byte SMSlib's SMS_addMetaSprite stops at.
//
// - A path ending in ".c": C source for SDCC, one array NAME_n a frame and
//   the table NAME of them, with a header beside it (".h") declaring them
//   and defining NAME_FRAMES and NAME_TILES.
// - Any other path: n 16-bit little-endian offsets, from the file's start,
//   of the n tables that follow them.
#include <algorithm>
#include <cstring>
#include <set>

#include "spritecut.hpp"

namespace spritecut {
namespace {

constexpr uint8_t tableEnd = 0x80;
constexpr size_t farthestOffset = 0xFFFF;

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isKeyword(const std::string& name) {
  static const std::set<std::string> keywords = {
      "auto", "break", "case", "char", "const", "continue", "default", "do", "double",
      "else", "enum", "extern", "float", "for", "goto", "if", "inline", "int", "long",
      "register", "restrict", "return", "short", "signed", "sizeof", "static", "struct",
      "switch", "typedef", "union", "unsigned", "void", "volatile", "while", "_Alignas",
      "_Alignof", "_Atomic", "_Bool", "_Complex", "_Generic", "_Imaginary", "_Noreturn",
      "_Static_assert", "_Thread_local"};
  return keywords.count(name) != 0;
}

void append(std::vector<uint8_t>& out, const char* text) {
  out.insert(out.end(), text, text + std::strlen(text));
}

void append(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// NAME_n: the name of frame n's array.
void appendArrayName(std::vector<uint8_t>& out, const std::string& name, size_t n) {
  append(out, name);
  append(out, "_");
  append(out, std::to_string(n));
}

// "0x" and two hex digits.
void appendByte(std::vector<uint8_t>& out, uint8_t byte) {
  static const char digits[] = "0123456789abcdef";
  const uint8_t text[4] = {'0', 'x', uint8_t(digits[byte >> 4]), uint8_t(digits[byte & 15])};
  out.insert(out.end(), text, text + 4);
}

}  // namespace

bool isSourceFile(const std::string& path) {
  return path.size() >= 2 && path.compare(path.size() - 2, 2, ".c") == 0;
}

std::string headerPath(const std::string& framesPath) {
  return framesPath.substr(0, framesPath.size() - 2) + ".h";
}

// The base name without ".c", every character C does not take in a name
// turned into '_', '_' before a leading digit, and '_' after a keyword or
// a name the compiler keeps for itself (starting "__").
std::string identifierOf(const std::string& framesPath) {
  std::string name = baseName(framesPath);
  if (isSourceFile(name)) name.resize(name.size() - 2);
  for (char& c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(c >= '0' && c <= '9')) c = '_';
  }
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) name.insert(0, "_");
  if (isKeyword(name) || name.compare(0, 2, "__") == 0) name += "_";
  return name;
}

void appendTable(const Cut& cut, size_t frame, const Options& o, std::vector<uint8_t>& out) {
  const uint32_t tilesPerSprite = o.tall ? 2 : 1;
  for (size_t n = cut.frameStarts[frame]; n < cut.frameStarts[frame + 1]; ++n) {
    const Sprite& s = cut.sprites[n];
    out.push_back(uint8_t(s.x - o.originX));
    out.push_back(uint8_t(s.y - o.originY));
    out.push_back(uint8_t(uint32_t(o.base) + tilesPerSprite * s.pattern));
  }
  out.push_back(tableEnd);
}

Refusal binaryFrames(const Cut& cut, const Options& o, std::vector<uint8_t>& bytes) {
  const size_t count = cut.frameCount();
  bytes.assign(2 * count, 0);
  for (size_t n = 0; n < count; ++n) {
    const size_t offset = bytes.size();
    if (offset > farthestOffset) {
      return refusal(o.frames, "frame " + std::to_string(n) + "'s table would start at byte " +
                                   std::to_string(offset) +
                                   ", past the 65535 a 16-bit offset reaches");
    }
    bytes[2 * n] = uint8_t(offset & 0xFF);
    bytes[2 * n + 1] = uint8_t(offset >> 8);
    appendTable(cut, n, o, bytes);
  }
  return {};
}

std::vector<uint8_t> sourceFrames(const Cut& cut, const Options& o) {
  const std::string name = identifierOf(o.frames);
  const size_t frames = cut.frameCount();
  std::vector<uint8_t> out, table;
  out.reserve(frames * (2 * name.size() + 48) + 16 * cut.sprites.size() + 256);
  append(out,
         "/* Metasprite tables made by spritecut: per sprite dx, dy (signed, from the\n"
         "   origin to the sprite's top-left) and tile; 0x80 ends a table. */\n\n");
  for (size_t n = 0; n < frames; ++n) {
    append(out, "const unsigned char ");
    appendArrayName(out, name, n);
    append(out, "[] = {");
    table.clear();
    appendTable(cut, n, o, table);
    for (size_t k = 0; k < table.size(); ++k) {
      if (k != 0) append(out, k % 3 == 0 ? ", " : ",");
      appendByte(out, table[k]);
    }
    append(out, "};\n");
  }
  if (frames == 0) {
    // C has no empty initialiser: one null entry stands for none.
    append(out, "\nconst unsigned char *const " + name + "[1] = {0};\n");
    return out;
  }
  append(out, "\nconst unsigned char *const " + name + "[] = {\n");
  for (size_t n = 0; n < frames; ++n) {
    append(out, n % 8 == 0 ? "  " : " ");
    appendArrayName(out, name, n);
    append(out, n + 1 == frames ? "\n" : n % 8 == 7 ? ",\n" : ",");
  }
  append(out, "};\n");
  return out;
}

std::vector<uint8_t> headerFrames(const Cut& cut, const Options& o) {
  const std::string name = identifierOf(o.frames);
  const size_t frames = cut.frameCount();
  std::vector<uint8_t> out;
  out.reserve(frames * (name.size() + 40) + 4 * name.size() + 256);
  append(out, "/* Metasprite tables made by spritecut: " + name +
                  "[n] is frame n's table for\n   SMS_addMetaSprite, " + name +
                  "_TILES the tiles in the tile file. */\n");
  append(out, "#ifndef " + name + "_H\n#define " + name + "_H\n\n");
  append(out, "#define " + name + "_FRAMES " + std::to_string(frames) + "\n");
  append(out, "#define " + name + "_TILES " + std::to_string(cut.tileCount) + "\n\n");
  for (size_t n = 0; n < frames; ++n) {
    append(out, "extern const unsigned char ");
    appendArrayName(out, name, n);
    append(out, "[];\n");
  }
  append(out, "extern const unsigned char *const " + name + "[];\n\n#endif\n");
  return out;
}

}  // namespace spritecut
