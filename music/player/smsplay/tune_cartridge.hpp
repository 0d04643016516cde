// The cartridge image: the player's built code (crt0, main and sn7play
// linked at 0x0000), the tune, and the "TMR SEGA" header with its checksum.
//
// A stream that fits below the header (0x7FF0) follows the code in a 32 KB
// image and is read where it lies. A longer one starts at 0x8000 (bank 2,
// paged into slot 2) and runs on through the banks after it; the image is
// then 64 KB, 128 KB, ... up to 1 MB. Sound effects, with the table of
// the frames they start at, come right after the code, below the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cartridge.hpp"

constexpr size_t bankedStreamAt = 0x8000;
constexpr size_t maxBankedStream = common::largestCartridge - bankedStreamAt;

// An effect started at a frame of the tune (before that frame's
// sn7_frame), priority 0.
struct EffectStart {
  unsigned frame;
  size_t effect;  // into the effects given with it
};
constexpr unsigned maxEffectFrame = 0xFFFE;

// Throws Failure when the code is not the player's (or has no place for
// effects when some are given) or the stream and effects do not fit; the
// messages name codePath or streamPath.
std::vector<uint8_t> buildCartridge(const std::vector<uint8_t>& code,
                                    const std::vector<uint8_t>& stream,
                                    const std::vector<std::vector<uint8_t>>& effects,
                                    const std::vector<EffectStart>& starts,
                                    const std::string& codePath,
                                    const std::string& streamPath);
