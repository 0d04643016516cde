/*
 * Steps through a VGM file command by command and tallies what the converter's output is checked
 * against. walk finds the stream start and frame length in the header, then lets commandLength
 * move it on while samplesOf and forSn76489OrWait sort each command. Waits go to one of two
 * totals, switched at the loop point.
 */
#include "vgm_reference.hpp"

namespace reference {
namespace {

unsigned byteAt(const std::string& f, size_t at) {
  // Reads past the end give 0, as the converter's zero padding does, so cut-off operands agree.
  return at < f.size() ? static_cast<unsigned char>(f[at]) : 0u;
}

unsigned long le32(const std::string& f, size_t at) {
  return byteAt(f, at) | byteAt(f, at + 1) << 8 | byteAt(f, at + 2) << 16 |
         static_cast<unsigned long>(byteAt(f, at + 3)) << 24;
}

// Bytes a command takes in the VGM format, the command byte included.
size_t commandLength(const std::string& f, size_t at, unsigned long version) {
  unsigned c = byteAt(f, at);
  // The block's size follows three bytes in: a size of 0x10 makes 7 + 16 = 23 bytes.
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

// Samples a wait command waits; 0 for any other command.
unsigned samplesOf(const std::string& f, size_t at) {
  unsigned c = byteAt(f, at);
  if (c == 0x61) return byteAt(f, at + 1) | byteAt(f, at + 2) << 8;
  // 0x70 waits 1 sample and 0x7F waits 16, while 0x80 to 0x8F wait 0 to 15.
  if (c >= 0x70 && c <= 0x7F) return (c & 0x0F) + 1;
  if (c >= 0x80 && c <= 0x8F) return c & 0x0F;  // after a write to the sample chip
  return 0;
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
  w.frameSamples = le32(f, 0x24) == 50 ? 882 : 735;
  unsigned long loopOffset = le32(f, 0x1C);
  size_t loopAt = loopOffset != 0 ? 0x1C + loopOffset : 0;
  Waits* waits = &w.beforeLoop;
  for (size_t at = w.streamStart; at < f.size(); at += commandLength(f, at, version)) {
    // A loop offset pointing inside a command never matches, and hasLoop stays false.
    if (loopOffset != 0 && at == loopAt) {
      w.hasLoop = true;
      waits = &w.fromLoop;
    }
    unsigned c = byteAt(f, at);
    if (c == 0x66) {
      w.endCommandSeen = true;
      break;
    }
    if (c == 0x50) {
      unsigned v = byteAt(f, at + 1);
      // Data bytes stay below 0x40, clear of the wait codes: 0x7F becomes 0x3F.
      w.psg.push_back(static_cast<unsigned char>(v & 0x80 ? v : v & 0x3F));
      if (w.hasLoop) ++w.psgFromLoop;
    }
    if (c == 0x62 || c == 0x63) ++waits->frameWaits;
    waits->samples += samplesOf(f, at);
    w.waits61 += c == 0x61;
    w.waits62 += c == 0x62;
    w.waits63 += c == 0x63;
    // 0x80 to 0x8F count here too, besides adding their samples above.
    if (!forSn76489OrWait(c)) ++w.otherCommands;
  }
  return w;
}

}  // namespace reference
