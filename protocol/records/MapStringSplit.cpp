#include "protocol/records/MapStringSplit.h"

#include "engine/Log.h"

#include <bit>
#include <cstring>
#include <string>

namespace pixora {
namespace {

// Reads "d|d|d|d|" (four single digits, each with its separator) from eight
// bytes in one word: each 16-bit lane holds a digit in its low byte and the
// separator in its high byte. No lane sum reaches 0x200, so lanes never carry
// into each other.
bool FourSingleDigits(const char* p, int32_t digits[4]) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    constexpr uint64_t lanes = 0x0001000100010001;
    if ((word & (0xFF00 * lanes)) != 0x7C00 * lanes) // '|' in every high byte
        return false;
    const uint64_t bytes = word & (0x00FF * lanes);
    const bool atLeastZero = ((bytes + 0x00D0 * lanes) & (0x0100 * lanes)) == 0x0100 * lanes;
    const bool atMostNine = ((bytes + 0x0046 * lanes) & (0x0180 * lanes)) == 0;
    if (!atLeastZero || !atMostNine)
        return false;
    const uint64_t values = bytes - 0x0030 * lanes;
    for (int i = 0; i < 4; ++i)
        digits[i] = static_cast<int32_t>((values >> (16 * i)) & 0xFF);
    return true;
}

// Writes the values into a vector sized from the text: a piece with its
// separator takes at least two bytes unless it is empty (a fault), so half
// the text's length bounds the count of a sound string; the cells are written
// through a plain pointer and the vector is cut to size at the end.
class IntoVector {
public:
    IntoVector(std::vector<int32_t>& out, size_t textSize) : out(out), textSize(textSize) {
        out.resize(textSize / 2 + 1);
        cell = out.data();
        limit = cell + out.size();
    }
    bool Room(ptrdiff_t n) const { return limit - cell >= n; }
    void MakeRoom() {
        if (cell != limit)
            return;
        size_t used = Count();
        out.resize(textSize + 1); // at most one piece per byte, plus one
        cell = out.data() + used;
        limit = out.data() + out.size();
    }
    void Four(const int32_t digits[4]) {
        std::memcpy(cell, digits, 4 * sizeof(int32_t));
        cell += 4;
    }
    void One(int32_t value) { *cell++ = value; }
    size_t Count() const { return static_cast<size_t>(cell - out.data()); }
    void Finish() { out.resize(Count()); }

private:
    std::vector<int32_t>& out;
    size_t textSize;
    int32_t* cell = nullptr;
    int32_t* limit = nullptr;
};

// Compares the values with the ones held as they are read, keeping only the
// cells that differ.
class AgainstHeld {
public:
    AgainstHeld(size_t firstCell, std::span<const int32_t> held, std::vector<MapStringSplit::Change>& changes)
        : firstCell(firstCell), held(held), changes(changes) {}
    static bool Room(ptrdiff_t /*n*/) { return true; }
    static void MakeRoom() {}
    void Four(const int32_t digits[4]) {
        const size_t at = firstCell + count;
        if (at + 4 > held.size() || std::memcmp(digits, held.data() + at, 4 * sizeof(int32_t)) != 0)
            for (int i = 0; i < 4; ++i)
                Note(at + static_cast<size_t>(i), digits[i]);
        count += 4;
    }
    void One(int32_t value) {
        Note(firstCell + count, value);
        ++count;
    }
    size_t Count() const { return count; }
    static void Finish() {}

private:
    void Note(size_t at, int32_t value) {
        if (at < held.size() && held[at] != value)
            changes.push_back({at, value});
    }

    size_t firstCell;
    std::span<const int32_t> held;
    std::vector<MapStringSplit::Change>& changes;
    size_t count = 0;
};

// Reads the pieces of text into sink in cell order.
template <class Sink> MapStringSplit::Report Walk(std::string_view text, Sink& sink, bool endsInSeparator) {
    MapStringSplit::Report report;
    if (text.empty()) {
        sink.Finish();
        return report;
    }
    constexpr uint64_t saturated = uint64_t{1} << 32;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (true) {
        // Maps hold single digits almost everywhere: four "d|" pieces at a
        // time while they last, then one at a time.
        while (end - p >= 8 && sink.Room(4)) {
            int32_t digits[4];
            if (!FourSingleDigits(p, digits))
                break;
            sink.Four(digits);
            p += 8;
        }
        while (end - p >= 2 && sink.Room(1)) {
            unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(p[0])) - '0';
            if (digit > 9 || p[1] != '|')
                break;
            sink.One(static_cast<int32_t>(digit));
            p += 2;
        }
        if (endsInSeparator && p == end)
            break;
        bool negative = p != end && *p == '-';
        p += negative ? 1 : 0;
        const char* digits = p;
        uint64_t magnitude = 0;
        while (p != end) {
            unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
            if (digit > 9)
                break;
            // Past 2^32 the exact value no longer matters: it is out of range.
            magnitude = magnitude < saturated ? magnitude * 10 + digit : magnitude;
            ++p;
        }
        sink.MakeRoom();
        bool good = p != digits && (p == end || *p == '|') &&
                    magnitude <= (negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1);
        if (good) {
            sink.One(negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                              : static_cast<int32_t>(magnitude));
        } else {
            if (report.badCells++ == 0)
                report.firstBad = sink.Count();
            sink.One(MapStringSplit::badCell);
            const void* bar = p == end ? nullptr : std::memchr(p, '|', static_cast<size_t>(end - p));
            p = bar ? static_cast<const char*>(bar) : end;
        }
        if (p == end)
            break;
        ++p; // the separator; a separator at the very end leaves one empty (bad) piece
        if (endsInSeparator && p == end)
            break;
    }
    report.cells = sink.Count();
    sink.Finish();
    return report;
}

} // namespace

MapStringSplit::Report MapStringSplit::Split(std::string_view text, std::vector<int32_t>& out) {
    if (text.empty()) {
        out.clear();
        return {};
    }
    IntoVector sink(out, text.size());
    return Walk(text, sink, false);
}

MapStringSplit::Report MapStringSplit::Compare(std::string_view text, size_t firstCell,
                                               std::span<const int32_t> held, std::vector<Change>& changes,
                                               bool endsInSeparator) {
    AgainstHeld sink(firstCell, held, changes);
    return Walk(text, sink, endsInSeparator);
}

MapStringSplit::Report MapStringSplit::SplitAndReport(std::string_view text, std::vector<int32_t>& out,
                                                      std::string_view source) {
    Report report = Split(text, out);
    ReportBad(text, report, source);
    return report;
}

void MapStringSplit::ReportBad(std::string_view text, const Report& report, std::string_view source) {
    if (report.badCells == 0)
        return;
    size_t begin = 0;
    for (size_t i = 0; i < report.firstBad; ++i)
        begin = text.find('|', begin) + 1;
    std::string_view piece = text.substr(begin, std::min(text.find('|', begin), text.size()) - begin);
    std::string line = "Map string of ";
    line.append(source);
    line.append(": ");
    line.append(std::to_string(report.badCells));
    line.append(" of ");
    line.append(std::to_string(report.cells));
    line.append(" cells are no integer, first at cell ");
    line.append(std::to_string(report.firstBad));
    line.append(" (\"");
    line.append(piece.substr(0, 24));
    line.append(piece.size() > 24 ? "...\")" : "\")");
    Log::Warning(line);
}

} // namespace pixora
