#pragma once

#include <array>
#include <cstddef>

namespace pixora::server {

// A cell of a map by row and column; (-1, -1) means no position.
struct CellPos {
    int x = -1;
    int y = -1;

    bool IsNone() const { return x == -1 && y == -1; }
    bool operator==(const CellPos&) const = default;
};

// The last five cells a player stood on, oldest first: the newest is always
// at the last index, which is where other players' screens draw the avatar.
struct PositionTrail {
    static constexpr size_t length = 5;
    std::array<CellPos, length> cells{};

    const CellPos& Newest() const { return cells[length - 1]; }
    // Appends a cell unless the player still stands on it; returns whether
    // the trail changed.
    bool Push(CellPos cell) {
        if (cell == Newest())
            return false;
        for (size_t i = 0; i + 1 < length; ++i)
            cells[i] = cells[i + 1];
        cells[length - 1] = cell;
        return true;
    }
    bool operator==(const PositionTrail&) const = default;
};

} // namespace pixora::server
