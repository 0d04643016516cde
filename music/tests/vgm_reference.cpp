#include "vgm_reference.hpp"

namespace reference {
namespace {

unsigned byteAt(const std::string& f, size_t at) {
  return at < f.size() ? static_cast<unsigned char>(f[at]) : 0u;
}

unsigned long le32(const std::string& f, size_t at) {
  return byteAt(f, at) | byteAt(f, at + 1) << 8 | byteAt(f, at + 2) << 16 |
         static_cast<unsigned long>(byteAt(f, at + 3)) << 24;
}

// Bytes a command takes in the VGM format, the command byte included.
size_t commandLength(const std::string& f, size_t at, unsigned long version) {
  unsigned c = byteAt(f, at);
  if (c == 0x67) return 7 + le32(f, at + 3);
  if (c >= 0x30 && c <= 0x3F) return 2;
  if (c >= 0x40 && c <= 0x4E) return version >= 0x160 ? 3 : 2;
  if (c == 0x4F || c == 0x50) return 2;
  if (c >= 0x51 && c <= 0x5F) return 3;
  if (c == 0x61) return 3;
  if (c == 0x64) return 4;
  if (c == 0x68) return 12;
  if (c == 0x90 || c == 0x91 || c == 0x95) return 5;
  if (c == 0x92) return 6;
  if (c == 0x93) return 11;
  if (c == 0x94) return 2;
  if (c >= 0xA0 && c <= 0xBF) return 3;
  if (c >= 0xC0 && c <= 0xDF) return 4;
  if (c >= 0xE0) return 5;
  return 1;  // 0x62, 0x63, 0x66, 0x70-0x8F and the bytes that mean nothing
}

bool forSn76489OrWait(unsigned c) {
  return c == 0x4F || c == 0x50 || c == 0x61 || c == 0x62 || c == 0x63 || c == 0x66 ||
         (c >= 0x70 && c <= 0x7F);
}

}  // namespace

Walk walk(const std::string& f) {
  Walk w;
  unsigned long version = le32(f, 0x08);
  unsigned long dataOffset = le32(f, 0x34);
  w.streamStart = (version >= 0x150 && dataOffset != 0) ? 0x34 + dataOffset : 0x40;
  unsigned long loopOffset = le32(f, 0x1C);
  size_t loopAt = loopOffset != 0 ? 0x1C + loopOffset : 0;
  size_t codes = 0;
  size_t framesInRun = 0;  // frame waits in the run the last command belongs to
  for (size_t at = w.streamStart; at < f.size(); at += commandLength(f, at, version)) {
    bool atLoop = loopOffset != 0 && at == loopAt;
    if (atLoop) {
      w.hasLoop = true;
      w.codesBeforeLoop = codes;
    }
    unsigned c = byteAt(f, at);
    if (c == 0x62 || c == 0x63) {
      if (framesInRun == 0 || framesInRun == 16 || atLoop) {
        framesInRun = 0;
        ++codes;
        ++w.waitCodes;
      }
      ++framesInRun;
      continue;
    }
    framesInRun = 0;
    if (c == 0x66) {
      w.endCommandSeen = true;
      break;
    }
    if (c == 0x50) {
      unsigned v = byteAt(f, at + 1);
      w.psg.push_back(static_cast<unsigned char>(v & 0x80 ? v : v & 0x3F));
      ++codes;
    }
    if (c == 0x61 && ((byteAt(f, at + 1) | byteAt(f, at + 2) << 8) / 17) % 32 != 0) {
      ++codes;
      ++w.waitCodes;
    }
    if (!forSn76489OrWait(c)) ++w.otherCommands;
  }
  return w;
}

}  // namespace reference
