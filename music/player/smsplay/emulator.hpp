// Running a cartridge image on an emulated console.
#pragma once

#include <string>

// NTSC Master System: 3579545 Hz / (228 clocks x 262 lines).
constexpr double framesPerSecond = 3579545.0 / (228.0 * 262.0);

// Records `seconds` of the console's sound from the tune's first frame on,
// headless in MAME (system sg1000m3) with the sn7tap plugin, and writes it
// to `wavPath`. `work` is a temporary folder of the caller's.
void recordWav(const std::string& romPath, double seconds, const std::string& wavPath,
               const std::string& work);

// Opens an emulator window on the image (mednafen, or else MAME) and waits
// for it to be closed.
void openWindow(const std::string& romPath, const std::string& work);
