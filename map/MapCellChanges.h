#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace pixora {

// Brings the cell values a grid shows up to a newer map string (or list of
// values) by touching only the cells whose value changed: the comparison is
// one pass over the values, and a sync answer that changes a few cells of a
// million calls changed a few times.
class MapCellChanges {
public:
    // Called with a cell's index and its new value.
    using Changed = std::function<void(size_t index, int32_t value)>;

    // shown: the values the cells show now, by index; it takes the new ones.
    // Cells past the end of either list are left alone (the grid was built
    // with its own count). Returns the number of cells changed.
    static size_t Apply(const std::vector<int32_t>& next, std::vector<int32_t>& shown,
                        const Changed& changed);
    // The same from a map string (cut as MapStringSplit cuts it), read in
    // place.
    static size_t ApplyString(std::string_view mapString, std::vector<int32_t>& shown,
                              const Changed& changed);

    struct Followed {
        bool applied = false; // false: after holds another count of cells than shown
        size_t changed = 0;
    };
    // Brings shown from the map string before (the one whose values shown
    // holds, or empty when that is unknown) to after. Only the part between
    // the two strings' common beginning and end is read, in place; when after
    // holds another count of cells than shown nothing changes. Pieces that are
    // no integer get one log line naming source.
    static Followed Follow(std::string_view before, std::string_view after, std::vector<int32_t>& shown,
                           const Changed& changed, std::string_view source);
};

} // namespace pixora
