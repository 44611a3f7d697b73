#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace pixora {

// A content version: whole numbers joined by dots ("2", "1.10.3"), ordered
// number by number, so "1.10" is newer than "1.9". The empty value stands
// for "no content version" and is older than every other. Version texts name
// folders on the device, so nothing else is accepted.
class ContentVersion {
public:
    static constexpr size_t maxLength = 32;

    ContentVersion() = default;
    // The version of text, or the empty value when text is not a version.
    static ContentVersion Parse(std::string_view text);
    static bool IsValid(std::string_view text);

    bool IsEmpty() const { return text.empty(); }
    const std::string& Text() const { return text; }

    std::strong_ordering operator<=>(const ContentVersion& other) const;
    bool operator==(const ContentVersion& other) const { return (*this <=> other) == 0; }

private:
    std::string text;
};

} // namespace pixora
