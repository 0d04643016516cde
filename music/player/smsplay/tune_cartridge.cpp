#include "tune_cartridge.hpp"

#include <cstring>
#include <string>

#include "failure.hpp"

namespace {

constexpr size_t bankBytes = 0x4000;
constexpr size_t markAt = 0x0008;  // "sn7 tune", then bank and address
constexpr char mark[] = "sn7 tune";
constexpr size_t tuneAt = markAt + 8;

void placeTune(std::vector<uint8_t>& image, uint8_t bank, size_t address) {
  image[tuneAt] = bank;
  image[tuneAt + 1] = address & 0xFF;
  image[tuneAt + 2] = (address >> 8) & 0xFF;
}

void checkCode(const std::vector<uint8_t>& code, const std::string& codePath) {
  if (code.size() < tuneAt + 3 || code.size() >= common::headerAt ||
      std::memcmp(&code[markAt], mark, 8) != 0)
    throw Failure("not the player's built code (no \"sn7 tune\" mark at 0x0008): " + codePath);
}

}  // namespace

std::vector<uint8_t> buildCartridge(const std::vector<uint8_t>& code,
                                    const std::vector<uint8_t>& stream,
                                    const std::string& codePath,
                                    const std::string& streamPath) {
  checkCode(code, codePath);
  bool small = code.size() + stream.size() <= common::headerAt;
  size_t size = small ? common::smallCartridge : common::cartridgeSize(bankedStreamAt + stream.size());
  if (size == 0)
    throw Failure("too long for a cartridge (" + std::to_string(stream.size()) + " bytes, at most " +
                  std::to_string(maxBankedStream) + "): " + streamPath);
  std::vector<uint8_t> image(size, 0xFF);
  std::memcpy(image.data(), code.data(), code.size());
  size_t at = small ? code.size() : bankedStreamAt;
  std::memcpy(&image[at], stream.data(), stream.size());
  if (small)
    placeTune(image, 0, at);
  else
    placeTune(image, at / bankBytes, 0x8000);
  common::writeHeader(image, common::Region::masterSystemExport);
  return image;
}
