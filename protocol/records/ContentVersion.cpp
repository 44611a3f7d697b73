/*
 * Validates dotted version texts and orders them number by number, without converting to integers,
 * so long numbers cannot overflow. Parse keeps the original spelling, which means two equal
 * versions may return different Text().
 */
#include "protocol/records/ContentVersion.h"

#include <vector>

namespace pixora {
namespace {

// The numbers of a valid version text; leading zeros do not count ("01" = "1").
std::vector<std::string_view> Parts(std::string_view text) {
    // The views point into the caller's text, which must outlive them; "1.010.3" gives "1", "10"
    // and "3".
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        while (part.size() > 1 && part.front() == '0')
            part.remove_prefix(1);
        parts.push_back(part);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

} // namespace

bool ContentVersion::IsValid(std::string_view text) {
    if (text.empty() || text.size() > maxLength || text.front() == '.' || text.back() == '.')
        return false;
    // Starting as if after a dot lets one test cover both a leading dot and a doubled one.
    char previous = '.';
    for (char c : text) {
        if (c == '.' && previous == '.')
            return false;
        if (c != '.' && (c < '0' || c > '9'))
            return false;
        previous = c;
    }
    return true;
}

ContentVersion ContentVersion::Parse(std::string_view text) {
    ContentVersion version;
    if (IsValid(text))
        version.text = std::string(text);
    return version;
}

std::strong_ordering ContentVersion::operator<=>(const ContentVersion& other) const {
    // False orders before true, so an empty version is older, and two empty ones are equal.
    if (IsEmpty() || other.IsEmpty())
        return !IsEmpty() <=> !other.IsEmpty();
    std::vector<std::string_view> mine = Parts(text);
    std::vector<std::string_view> theirs = Parts(other.text);
    for (size_t i = 0; i < std::max(mine.size(), theirs.size()); ++i) {
        // A missing number counts as zero, making "1.2" equal to "1.2.0".
        std::string_view a = i < mine.size() ? mine[i] : "0";
        std::string_view b = i < theirs.size() ? theirs[i] : "0";
        // Without leading zeros a longer number is the bigger one.
        if (a.size() != b.size())
            return a.size() <=> b.size();
        if (auto order = a.compare(b) <=> 0; order != 0)
            return order;
    }
    return std::strong_ordering::equal;
}

} // namespace pixora
