// The map string split on arbitrary text: no crash, one value per piece, and
// each value agrees with a plain from_chars reading of its piece. Then the
// text's two halves as a string and its successor: following the second
// from the first changes the values as a whole reading of the second does.
#include "engine/Log.h"
#include "map/MapCellChanges.h"
#include "protocol/records/MapStringSplit.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using pixora::MapStringSplit;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<int32_t> cells;
    auto report = MapStringSplit::Split(text, cells);
    if (report.cells != cells.size())
        std::abort();

    std::vector<std::string_view> pieces;
    for (size_t begin = 0; !text.empty();) {
        size_t bar = text.find('|', begin);
        pieces.push_back(
            text.substr(begin, bar == std::string_view::npos ? std::string_view::npos : bar - begin));
        if (bar == std::string_view::npos)
            break;
        begin = bar + 1;
    }
    if (pieces.size() != cells.size())
        std::abort();
    size_t bad = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string_view piece = pieces[i];
        int32_t value = 0;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        bool good = !piece.empty() && error == std::errc() && end == piece.data() + piece.size();
        if (!good && bad++ == 0 && report.firstBad != i)
            std::abort();
        if (cells[i] != (good ? value : MapStringSplit::badCell))
            std::abort();
    }
    if (bad != report.badCells)
        std::abort();

    const std::string_view before = text.substr(0, size / 2), after = text.substr(size / 2);
    std::vector<int32_t> shown, next;
    MapStringSplit::Split(before, shown);
    MapStringSplit::Split(after, next);
    std::vector<int32_t> followed = shown;
    pixora::ScopedLogCapture quiet;
    auto result = pixora::MapCellChanges::Follow(
        before, after, followed, [](size_t, int32_t) {}, "fuzz");
    if (result.applied != (next.size() == shown.size()) || followed != (result.applied ? next : shown))
        std::abort();
    return 0;
}
