#include "timeline.hpp"

#include <cstdio>
#include <stdexcept>

namespace {

constexpr unsigned psgPort = 0x7F;

uint32_t le32(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return 0;
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

unsigned byteAt(const std::string& s, size_t at) {
  return at < s.size() ? static_cast<unsigned char>(s[at]) : 0;
}

// Bytes taken by a VGM command other than the ones the walk looks into.
// 0x40-0x4E have two operand bytes from version 1.60 on, one before.
size_t commandLength(unsigned c, uint32_t version) {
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
  return 1;
}

struct Walk {
  Timeline t;
  uint32_t version = 0;
  uint64_t clock = 0;
  uint64_t samplesPerFrame = 735;
  void passWholeFrames() {
    t.endFrame += clock / samplesPerFrame;
    clock %= samplesPerFrame;
  }
  void write(unsigned value) {
    passWholeFrames();
    t.writes.push_back({t.endFrame, psgPort, value & 0x80 ? value : value & 0x3F});
  }
  void loopPoint() {
    passWholeFrames();
    t.loops = true;
    t.loopFrame = t.endFrame;
    t.loopFirstWrite = t.writes.size();
    clock = 0;
  }
};

size_t commandsStart(const std::string& vgm) {
  uint32_t version = le32(vgm, 0x08), offset = le32(vgm, 0x34);
  return version >= 0x150 && offset != 0 ? 0x34 + offset : 0x40;
}

// One command at `at`: its effect on the walk; returns its length, 0 at
// the end of the sound data.
size_t step(const std::string& vgm, size_t at, Walk& w) {
  unsigned c = byteAt(vgm, at);
  if (c == 0x66) return 0;
  if (c == 0x50) {
    w.write(byteAt(vgm, at + 1));
  } else if (c == 0x61) {
    w.clock += byteAt(vgm, at + 1) | byteAt(vgm, at + 2) << 8;
  } else if (c == 0x62 || c == 0x63) {
    w.passWholeFrames();
    w.t.endFrame += 1;
  } else if (c >= 0x70 && c <= 0x7F) {
    w.clock += (c & 0x0F) + 1;
  } else if (c >= 0x80 && c <= 0x8F) {
    w.clock += c & 0x0F;
  } else if (c == 0x67) {
    return 7 + static_cast<size_t>(le32(vgm, at + 3));
  }
  return commandLength(c, w.version);
}

}  // namespace

Timeline vgmTimeline(const std::string& vgm) {
  Walk w;
  w.version = le32(vgm, 0x08);
  if (le32(vgm, 0x24) == 50) w.samplesPerFrame = 882;
  uint32_t loopOffset = le32(vgm, 0x1C);
  size_t loopAt = loopOffset ? 0x1C + static_cast<size_t>(loopOffset) : 0;
  for (size_t at = commandsStart(vgm); at < vgm.size();) {
    if (loopOffset && at == loopAt) w.loopPoint();
    size_t length = step(vgm, at, w);
    if (length == 0) break;
    at += length;
  }
  w.passWholeFrames();
  return w.t;
}

Timeline sn7Timeline(const std::string& sn7) {
  Timeline t;
  size_t loop = byteAt(sn7, 0) | byteAt(sn7, 1) << 8;
  for (size_t at = 2; at < sn7.size(); ++at) {
    unsigned c = byteAt(sn7, at);
    if (loop && at == loop) {
      t.loops = true;
      t.loopFrame = t.endFrame;
      t.loopFirstWrite = t.writes.size();
    }
    if (c == 0x60) break;
    if (c >= 0x40 && c < 0x80)
      t.endFrame += (c & 0x1F) + 1;
    else
      t.writes.push_back({t.endFrame, psgPort, c});
  }
  return t;
}

std::vector<PsgWrite> writesBefore(const Timeline& t, uint64_t horizon) {
  std::vector<PsgWrite> out;
  for (const PsgWrite& w : t.writes)
    if (w.frame < horizon) out.push_back(w);
  if (!t.loops) {
    if (t.endFrame < horizon)
      for (unsigned v : {0x9Fu, 0xBFu, 0xDFu, 0xFFu}) out.push_back({t.endFrame, psgPort, v});
    return out;
  }
  uint64_t pass = t.endFrame - t.loopFrame;
  if (pass == 0) throw std::logic_error("a loop without a wait never leaves its frame");
  for (uint64_t shift = pass; t.loopFrame + shift < horizon; shift += pass)
    for (size_t i = t.loopFirstWrite; i < t.writes.size(); ++i) {
      PsgWrite w = t.writes[i];
      w.frame += shift;
      if (w.frame < horizon) out.push_back(w);
    }
  return out;
}

uint64_t horizonOf(const Timeline& t, uint64_t again, uint64_t after) {
  if (!t.loops) return t.endFrame + 1 + after;
  uint64_t pass = t.endFrame - t.loopFrame;
  return t.endFrame + (pass < again ? pass : again);
}

std::string describe(const std::vector<PsgWrite>& writes, size_t from, size_t count) {
  std::string text;
  for (size_t i = from; i < writes.size() && i < from + count; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "  #%zu: frame %llu port %02x value %02x\n", i,
                  static_cast<unsigned long long>(writes[i].frame), writes[i].port, writes[i].value);
    text += line;
  }
  return text;
}
