/*
 * Lays out a cartridge image in memory: the player's code at offset 0, any effects behind it, and
 * the tune either straight after them or at the banked offset. buildCartridge settles the sizes
 * before it allocates, and the placing functions rely on that, as they do no bounds checks of
 * their own. They write addresses into fixed fields behind marks in the code, so the marks are
 * tested first. The header goes in last.
 */
#include "tune_cartridge.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "failure.hpp"

namespace {

constexpr size_t bankBytes = 0x4000;
constexpr size_t markAt = 0x0008;  // "sn7 tune", then bank and address
constexpr char mark[] = "sn7 tune";
// The 8 is the mark's length without its closing zero; the bank then lies at 0x0010 and the
// address at 0x0011 and 0x0012.
constexpr size_t tuneAt = markAt + 8;
constexpr size_t effectsMarkAt = 0x0018;  // "sn7 sfx ", then the table's address
constexpr char effectsMark[] = "sn7 sfx ";
constexpr size_t effectsTableAt = effectsMarkAt + 8;

void put16(std::vector<uint8_t>& image, size_t at, size_t value) {
  image[at] = value & 0xFF;
  image[at + 1] = (value >> 8) & 0xFF;
}

void placeTune(std::vector<uint8_t>& image, uint8_t bank, size_t address) {
  image[tuneAt] = bank;
  put16(image, tuneAt + 1, address);
}

void checkCode(const std::vector<uint8_t>& code, const std::string& codePath) {
  // The 3 covers the bank and address bytes that placeTune overwrites. Code that reaches headerAt
  // is refused too, which keeps headerAt - code.size() in buildCartridge from wrapping.
  if (code.size() < tuneAt + 3 || code.size() >= common::headerAt ||
      std::memcmp(&code[markAt], mark, 8) != 0)
    throw Failure("not the player's built code (no \"sn7 tune\" mark at 0x0008): " + codePath);
}

// The table of effect starts: (frame, address) each, and the closing 0xFFFF.
size_t tableBytes(const std::vector<EffectStart>& starts) { return 4 * starts.size() + 2; }

// The effects after the code at `at`: first the table of (frame, address),
// by frame, ended by frame 0xFFFF; returns where the next byte goes.
size_t placeEffects(std::vector<uint8_t>& image, size_t at, const std::vector<std::vector<uint8_t>>& effects,
                    std::vector<EffectStart> starts) {
  // Starts in the same frame keep the order they were given in. `starts` is a copy, so the
  // caller's list is not reordered.
  std::stable_sort(starts.begin(), starts.end(),
                   [](const EffectStart& a, const EffectStart& b) { return a.frame < b.frame; });
  put16(image, effectsTableAt, at);
  size_t table = at;
  at += tableBytes(starts);
  std::vector<size_t> placed;
  for (const std::vector<uint8_t>& e : effects) {
    // An effect is stored once, however many starts name it. Its offset in the image serves as its
    // address, since the code is linked at 0x0000.
    placed.push_back(at);
    std::memcpy(&image[at], e.data(), e.size());
    at += e.size();
  }
  for (const EffectStart& s : starts) {
    put16(image, table, s.frame);
    put16(image, table + 2, placed.at(s.effect));
    table += 4;
  }
  put16(image, table, 0xFFFF);
  return at;
}

size_t effectBytes(const std::vector<std::vector<uint8_t>>& effects, const std::vector<EffectStart>& starts) {
  // With no starts there is no table, and the effects are left out too. Otherwise three starts
  // with effects of 10 and 20 bytes take 14 + 30 = 44.
  if (starts.empty()) return 0;
  size_t bytes = tableBytes(starts);
  for (const std::vector<uint8_t>& e : effects) bytes += e.size();
  return bytes;
}

}  // namespace

std::vector<uint8_t> buildCartridge(const std::vector<uint8_t>& code,
                                    const std::vector<uint8_t>& stream,
                                    const std::vector<std::vector<uint8_t>>& effects,
                                    const std::vector<EffectStart>& starts,
                                    const std::string& codePath,
                                    const std::string& streamPath) {
  checkCode(code, codePath);
  size_t sfx = effectBytes(effects, starts);
  if (sfx != 0 && (code.size() < effectsTableAt + 2 || std::memcmp(&code[effectsMarkAt], effectsMark, 8) != 0))
    throw Failure("the player's built code has no place for effects (no \"sn7 sfx \" mark at 0x0018): " + codePath);
  if (code.size() + sfx > common::headerAt)
    throw Failure("the effects do not fit below the cartridge's header (" + std::to_string(sfx) +
                  " bytes with their table, at most " + std::to_string(common::headerAt - code.size()) + ")");
  // A stream that ends exactly at headerAt still counts as small.
  bool small = code.size() + sfx + stream.size() <= common::headerAt;
  size_t size = small ? common::smallCartridge : common::cartridgeSize(bankedStreamAt + stream.size());
  if (size == 0)
    throw Failure("too long for a cartridge (" + std::to_string(stream.size()) + " bytes, at most " +
                  std::to_string(maxBankedStream) + "): " + streamPath);
  std::vector<uint8_t> image(size, 0xFF);
  std::memcpy(image.data(), code.data(), code.size());
  size_t at = sfx != 0 ? placeEffects(image, code.size(), effects, starts) : code.size();
  // Effects stay next to the code even in a banked image; only the tune moves.
  if (!small) at = bankedStreamAt;
  std::memcpy(&image[at], stream.data(), stream.size());
  // Bank 0 stands for a tune read without paging. A banked one gets 0x8000 / 0x4000 = bank 2, with
  // the address it has in slot 2.
  if (small)
    placeTune(image, 0, at);
  else
    placeTune(image, at / bankBytes, 0x8000);
  // Has to follow the other writes, as the checksum depends on the bytes already placed.
  common::writeHeader(image, common::Region::masterSystemExport);
  return image;
}
