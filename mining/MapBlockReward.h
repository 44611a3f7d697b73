#pragma once

#include "engine/routines/Routine.h"
#include "mining/MapBlock.h"

#include <cstdint>
#include <string>

namespace pixora {

struct MinePixelData;

// The reward side of a cell: the overlay that shows what the player's mined
// pixel held, the reward's flight to its counter and the collection of a
// fruit. It keeps no state of its own: a cell stays as small as it is.
class MapBlockReward {
public:
    // The reward's name in a record ("" without one) and its quantity (0 without content).
    static const std::string& Name(const MinePixelData& r);
    static int32_t Quantity(const MinePixelData& r);
    // Shows the reward of the player's mined pixel on the cell.
    static void CheckReward(MapBlock& cell, const std::string& reward, const MinePixelData& pixelData);
    // Shows a coin overlay with its count (kept when the cell becomes data).
    static void ShowQuantity(MapBlock& cell, const MapBlockLayout::Part& part, int32_t quantity);
    // Sends the reward flying from the cell to its counter.
    static void FlyReward(MapBlock& cell, const std::string& reward, int32_t quantity);
    // The fruit view's answer: the fruits fly to their counter, then the cell shows soil.
    static Routine FruitsCollectAnim(MapBlock& cell, MinePixelData data, float delayTime);
};

} // namespace pixora
