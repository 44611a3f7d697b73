#include "map/MapCellChanges.h"

#include "protocol/records/MapStringSplit.h"

#include <algorithm>

namespace pixora {

size_t MapCellChanges::Apply(const std::vector<int32_t>& next, std::vector<int32_t>& shown,
                             const Changed& changed) {
    size_t count = 0;
    const size_t cells = std::min(next.size(), shown.size());
    for (size_t i = 0; i < cells; ++i) {
        if (next[i] == shown[i])
            continue;
        shown[i] = next[i];
        ++count;
        changed(i, next[i]);
    }
    return count;
}

size_t MapCellChanges::ApplyString(std::string_view mapString, std::vector<int32_t>& shown,
                                   const Changed& changed) {
    std::vector<int32_t> next;
    MapStringSplit::Split(mapString, next);
    return Apply(next, shown, changed);
}

} // namespace pixora
