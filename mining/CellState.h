#pragma once

#include <cstdint>

namespace pixora {

// What a map cell keeps while it is no object (a map can hold a million cells
// and only those near the view are objects): its value, which of its looks
// show, the count a coin overlay shows, and the draws and flags that last for
// the life of the cell. A cell never made into an object has only its value:
// its look is that of the value. The mining clock of the few cells that have
// one is kept beside this record (MapBlock::MiningClock).
struct CellState {
    uint32_t shown = 0;   // bit i: look part i shown (the order of MapBlock::ForEachLook)
    int32_t quantity = 0; // the count a shown coin overlay carries
    int16_t randomShowTimeReducer = 0;
    int8_t value = 0;
    bool saved : 1 = false; // taken from a cell object: shown holds its looks
    bool drawnMoment : 1 = false;
    bool timesShown : 1 = false;
    bool finishMining : 1 = false;
    bool fruitOn : 1 = false;
    bool fruitButton : 1 = false;
    bool ownPixel : 1 = false; // MapBlock::ownPixel
    // Mined-pixel records wait for the cell (kept by the grid, not the cell).
    bool recordsWaiting : 1 = false;
};

} // namespace pixora
