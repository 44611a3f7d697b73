#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace pixora {

// Cuts a map string ("1|0|2|...") into cell values. Each piece must be a
// decimal 32-bit integer (optional leading "-", digits only). A piece that is
// not keeps its place, so later cells stay in their cells, and holds badCell,
// a value that shows no cell view. The empty text holds no cells.
class MapStringSplit {
public:
    static constexpr int32_t badCell = std::numeric_limits<int32_t>::min();

    struct Report {
        size_t cells = 0;    // pieces found
        size_t badCells = 0; // pieces that were no 32-bit integer
        size_t firstBad = 0; // index of the first bad piece (valid when badCells > 0)
    };

    // A cell whose value differs from the one held.
    struct Change {
        size_t index;
        int32_t value;
    };

    // Replaces out with the values of text.
    static Report Split(std::string_view text, std::vector<int32_t>& out);
    // Reads text in place (no list of its values is made) as the cells from
    // firstCell on, and appends to changes each cell whose value differs from
    // held[cell]; pieces past the end of held are counted only. With
    // endsInSeparator, text is pieces each followed by "|" (a middle part of
    // a map string). The report's firstBad counts from the text's first piece.
    static Report Compare(std::string_view text, size_t firstCell, std::span<const int32_t> held,
                          std::vector<Change>& changes, bool endsInSeparator = false);
    // Split, then one log line naming the source and the first bad piece when
    // any piece is bad.
    static Report SplitAndReport(std::string_view text, std::vector<int32_t>& out, std::string_view source);
    // The one log line of SplitAndReport for the report of the whole of
    // text (none when all pieces were sound).
    static void ReportBad(std::string_view text, const Report& report, std::string_view source);
};

} // namespace pixora
