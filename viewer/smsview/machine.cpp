#include "machine.hpp"

namespace smsview {

namespace {

// MAME 0.251 draws the Mark III's 256 x 192 screen with 2 border pixels to
// the left and 16 lines above it, in a 268 x 224 visible area; the Game
// Gear's visible area is its window alone.
const Machine masterSystem{"sg1000m3", "sms", 268, 224, 2, 16, 4, masterSystemWindow,
                           common::Region::masterSystemExport};
const Machine gameGear{"gamegear", "gg", 160, 144, 0, 0, 16, gameGearWindow,
                       common::Region::gameGearInternational};

}  // namespace

const Machine& machineFor(bool isGameGear) { return isGameGear ? gameGear : masterSystem; }

}  // namespace smsview
