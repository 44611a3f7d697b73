#pragma once

#include "engine/routines/Routine.h"
#include "mining/MapBlock.h"

#include <cstdint>

namespace pixora {

struct MinePixelData;

// The mining clock of a cell: the record the cell owns once it mines (few
// cells of a map ever do, so a cell holds only a pointer until then), the
// per-frame count while the cell mines, the timer and fill views, the tap-tap
// offer and the end of mining. It keeps no state of its own.
class MapBlockClock {
public:
    // The cell's clock, made now when it has none.
    static MapBlock::MiningClock& Clock(MapBlock& cell);
    // The cell's clock, or nullptr when it has none.
    static const MapBlock::MiningClock* Find(const MapBlock& cell);
    static void Drop(MapBlock& cell);
    // Sets the running time (a cell without a clock gets one only for a time
    // other than 0).
    static void SetRunningTime(MapBlock& cell, float seconds);
    // Sets the running time from the finish time stamp of the server's record.
    static void GetPixelTimer(MapBlock& cell, const MinePixelData& r);
    // Starts the per-frame count unless it runs or the cell is not active.
    static void EnsureCounting(MapBlock& cell);
    // Draws the timer, the percents and the fill of the running time.
    static void DisplayTime(MapBlock& cell);

private:
    static Routine Counting(MapBlock& cell);
    static void FrameStep(MapBlock& cell, float deltaTime);
    static Routine ViewAlternation(MapBlock& cell, uint8_t run);
    static void TapTapShow(MapBlock& cell);
    static void FinishedMining(MapBlock& cell);
};

} // namespace pixora
