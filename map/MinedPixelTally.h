#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixora {

// What the statistics count of a map's mined pixels, a byte a cell: whether
// the cell has a record, and whether its latest is the player's own and
// mining. Answers that list only what changed update it cell by cell, so the
// counts cover the map's whole history without keeping its records.
class MinedPixelTally {
public:
    // Every cell without a record, on a map of rows x columns cells.
    void Reset(int32_t rows, int32_t columns);
    // The latest record of the cell at row x, column y (none outside the map).
    void Note(int32_t x, int32_t y, bool own, bool mining);

    size_t Mined() const { return mined; }
    size_t Own() const { return own; }
    size_t OwnMining() const { return ownMining; }

private:
    enum : uint8_t { recorded = 1, ownBit = 2, miningBit = 4 };
    std::vector<uint8_t> flags;
    int32_t columns = 0;
    size_t mined = 0;
    size_t own = 0;
    size_t ownMining = 0;
};

} // namespace pixora
