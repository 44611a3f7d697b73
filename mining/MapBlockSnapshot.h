#pragma once

#include "mining/CellState.h"
#include "mining/MapBlock.h"

#include <optional>

namespace pixora {

// Turns a cell object into its compact data and back, for a grid that keeps
// objects only for the cells near the view. What the cell shows, its value,
// its tap-tap draw and its once-per-cell flags travel with the data, so a cell
// that comes back looks and behaves as if it had stayed an object.
//
// Only an idle cell goes back (nothing counts, runs or waits on it), and an
// object serves another cell only while none of its parts with texts of
// their own was built: those stay as they were and would show another cell's.
class MapBlockSnapshot {
public:
    // Nothing runs or waits on the cell: no mining, routine, request, awaited
    // reward or object parented to it, and its looks fit the record.
    static bool Idle(const MapBlock& cell);
    // Something counts, runs or waits on the cell (a mining, a routine, a
    // request, an awaited reward).
    static bool Busy(const MapBlock& cell);
    // The object can serve another cell (see the class comment).
    static bool Reusable(MapBlock& cell);
    // The cell's state, and its clock when it has one (which it then drops).
    static CellState Save(MapBlock& cell, std::optional<MapBlock::MiningClock>& clock);
    // Gives the cell a state (and clock). On an object just made for the
    // cell, the tap-tap moment it drew on creation is the cell's own.
    static void Load(MapBlock& cell, const CellState& state, const MapBlock::MiningClock* clock,
                     bool newObject);

private:
    // Calls fn(part) for every look part that a state records, in bit order.
    template <class Fn> static void ForEachLook(const MapBlockLayout& layout, Fn&& fn);
    static size_t LookCount(const MapBlockLayout& layout);
    static void ShowLooks(MapBlock& cell, const CellState& state);
};

} // namespace pixora
