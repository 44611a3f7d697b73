#include "map/MapCellChanges.h"

#include "protocol/records/MapStringSplit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pixora {
namespace {

using Change = MapStringSplit::Change;

constexpr size_t block = 256;

size_t CommonBeginning(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i + block <= n && std::memcmp(a.data() + i, b.data() + i, block) == 0)
        i += block;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

size_t CommonEnd(std::string_view a, std::string_view b, size_t limit) {
    size_t i = 0;
    while (i + block <= limit &&
           std::memcmp(a.data() + a.size() - i - block, b.data() + b.size() - i - block, block) == 0)
        i += block;
    while (i < limit && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

// Counts "|" eight bytes at a time: a byte of x is zero exactly where the
// text holds a separator, and the bit sum marks each zero byte once.
size_t Separators(std::string_view text) {
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7F;
    constexpr uint64_t bars = 0x7C7C7C7C7C7C7C7C;
    size_t count = 0;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        const uint64_t x = word ^ bars;
        const uint64_t zero = ~(((x & low7) + low7) | x | low7);
        count += static_cast<size_t>(std::popcount(zero));
    }
    for (; i < text.size(); ++i)
        count += text[i] == '|' ? 1 : 0;
    return count;
}

// The part of two map strings that differs, cut at whole pieces: the
// pieces before it and after it are the same in both.
struct Middle {
    size_t begin = 0;    // the first piece of the part (the same in both)
    size_t endBytes = 0; // bytes after the part (the same in both)
    std::string_view before;
    std::string_view after;
};

Middle MiddleOf(std::string_view before, std::string_view after) {
    Middle m;
    const size_t same = CommonBeginning(before, after);
    m.begin = same;
    while (m.begin > 0 && after[m.begin - 1] != '|')
        --m.begin;
    const size_t tail = CommonEnd(before, after, std::min(before.size(), after.size()) - same);
    // The common end begins with the piece after its first separator.
    const size_t bar = before.find('|', before.size() - tail);
    m.endBytes = bar == std::string_view::npos ? 0 : before.size() - bar - 1;
    m.before = before.substr(m.begin, before.size() - m.endBytes - m.begin);
    m.after = after.substr(m.begin, after.size() - m.endBytes - m.begin);
    return m;
}

void Hand(const std::vector<Change>& changes, std::vector<int32_t>& shown,
          const MapCellChanges::Changed& changed) {
    for (const Change& c : changes) {
        shown[c.index] = c.value;
        changed(c.index, c.value);
    }
}

} // namespace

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
    std::vector<Change> changes;
    MapStringSplit::Compare(mapString, 0, shown, changes);
    Hand(changes, shown, changed);
    return changes.size();
}

MapCellChanges::Followed MapCellChanges::Follow(std::string_view before, std::string_view after,
                                                std::vector<int32_t>& shown, const Changed& changed,
                                                std::string_view source) {
    Followed followed;
    if (!before.empty() && before == after) {
        followed.applied = true;
        return followed;
    }
    std::vector<Change> changes;
    MapStringSplit::Report report;
    size_t cells = 0;
    // Pieces in the middle part alone: the rest of after is before's, whose
    // values shown holds.
    const Middle m = before.empty() ? Middle{} : MiddleOf(before, after);
    bool trimmed = !m.before.empty() && !m.after.empty();
    if (trimmed) {
        const bool barEnded = m.endBytes > 0;
        const size_t middleBefore = Separators(m.before) + (barEnded ? 0 : 1);
        // The cells before the middle and after it, counted on whichever
        // side is shorter: together with the middle they are shown's.
        size_t first = 0, endCells = 0;
        if (m.begin <= m.endBytes)
            first = Separators(after.substr(0, m.begin));
        else if (barEnded)
            endCells = Separators(after.substr(after.size() - m.endBytes)) + 1;
        const size_t around = first + endCells + middleBefore;
        if (around <= shown.size()) {
            (m.begin <= m.endBytes ? endCells : first) = shown.size() - around;
            report = MapStringSplit::Compare(m.after, first, shown, changes, barEnded);
            cells = first + report.cells + endCells;
        } else {
            trimmed = false;
        }
    }
    // A faulty piece is reported over the whole string, as a first reading
    // of it would.
    if (!trimmed || report.badCells > 0) {
        changes.clear();
        report = MapStringSplit::Compare(after, 0, shown, changes);
        cells = report.cells;
        MapStringSplit::ReportBad(after, report, source);
    }
    if (cells != shown.size())
        return followed;
    Hand(changes, shown, changed);
    followed.applied = true;
    followed.changed = changes.size();
    return followed;
}

} // namespace pixora
