// The viewer's cartridge: the built code from 0x0000 (rom/viewer.s), the
// blocks it loads after it, the load list at 0x0010 that says where each
// block goes in video memory, and the "TMR SEGA" header with its checksum.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cartridge.hpp"
#include "fault.hpp"

namespace smsview {

struct RomContent {
  std::vector<uint8_t> patterns;    // loaded from tile `base` on; below tile 448
  int base = 0;
  std::vector<uint16_t> nameTable;  // loaded at VRAM 0x3800
  std::vector<uint8_t> colours;     // colour RAM from entry 0
  common::Region region = common::Region::masterSystemExport;
};

// Why::codeDamaged when `code` is not the viewer's built code.
Fault checkCode(const std::vector<uint8_t>& code, const std::string& path);

// The 32 KB image.
std::vector<uint8_t> buildRom(const std::vector<uint8_t>& code, const RomContent& content);

}  // namespace smsview
