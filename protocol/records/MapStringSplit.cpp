#include "protocol/records/MapStringSplit.h"

#include "engine/Log.h"

#include <cstring>
#include <string>

namespace pixora {

MapStringSplit::Report MapStringSplit::Split(std::string_view text, std::vector<int32_t>& out) {
    Report report;
    out.clear();
    if (text.empty())
        return report;
    // Every piece but an empty one takes at least two bytes with its separator.
    out.reserve(text.size() / 2 + 1);
    constexpr uint64_t saturated = uint64_t{1} << 32;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (true) {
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
        bool good = p != digits && (p == end || *p == '|') &&
                    magnitude <= (negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1);
        if (good) {
            out.push_back(negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                                   : static_cast<int32_t>(magnitude));
        } else {
            if (report.badCells++ == 0)
                report.firstBad = out.size();
            out.push_back(badCell);
            const void* bar = p == end ? nullptr : std::memchr(p, '|', static_cast<size_t>(end - p));
            p = bar ? static_cast<const char*>(bar) : end;
        }
        if (p == end)
            break;
        ++p; // the separator; a separator at the very end leaves one empty (bad) piece
    }
    report.cells = out.size();
    return report;
}

MapStringSplit::Report MapStringSplit::SplitAndReport(std::string_view text, std::vector<int32_t>& out,
                                                      std::string_view source) {
    Report report = Split(text, out);
    if (report.badCells == 0)
        return report;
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
    return report;
}

} // namespace pixora
