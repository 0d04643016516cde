// Running a cartridge image on an emulated console.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// NTSC Master System: 3579545 Hz / (228 clocks x 262 lines).
constexpr double framesPerSecond = 3579545.0 / (228.0 * 262.0);

// Records `seconds` of the console's sound from the tune's first frame on,
// headless in MAME (system sg1000m3) with the sn7tap plugin, and returns
// the WAV file's bytes. `work` is a temporary folder of the caller's.
std::vector<uint8_t> recordWav(const std::string& romPath, double seconds,
                               const std::string& work);

// Opens an emulator window on the image (mednafen, or else MAME) and waits
// for it to be closed.
void openWindow(const std::string& romPath, const std::string& work);
