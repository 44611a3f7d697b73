/*
 * Checks a name one code point at a time and returns the first objection, or nothing. Problem
 * walks the text with Decode, which validates the UTF-8 and advances the index, then puts each
 * code point through the character tests. Blankness is judged last, since it needs the whole name.
 */
#include "protocol/records/NameRule.h"

#include <cstdint>

namespace pixora {
namespace {

// The next code point of text at i, or -1 for a malformed sequence
// (overlong forms, surrogates and values past U+10FFFF included).
int32_t Decode(std::string_view text, size_t& i) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    size_t extra = 0;
    int32_t cp = 0;
    int32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    // The last continuation byte sits at i + extra, so a sequence cut off by the end of the text
    // fails before it is read.
    if (i + extra >= text.size())
        return -1;
    for (size_t k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // least catches overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    // i moves only on success, so a caller that went on after -1 would meet the same byte again.
    i += extra + 1;
    return cp;
}

bool IsControl(int32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

bool IsBidiControl(int32_t cp) {
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

// U+200D is in the range, so emoji sequences joined with it are refused.
bool IsZeroWidth(int32_t cp) {
    return (cp >= 0x200B && cp <= 0x200D) || cp == 0x2060 || cp == 0xFEFF || cp == 0x180E;
}

// Unicode's White_Space characters that are no control characters.
bool IsSpace(int32_t cp) {
    return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

} // namespace

std::optional<std::string> NameRule::Problem(std::string_view name) {
    bool blank = true;
    for (size_t i = 0; i < name.size();) {
        const int32_t cp = Decode(name, i);
        if (cp < 0)
            return "must be valid UTF-8";
        if (IsControl(cp))
            return "must not contain control characters";
        if (IsBidiControl(cp))
            return "must not contain text direction controls";
        if (IsZeroWidth(cp))
            return "must not contain invisible characters";
        blank = blank && IsSpace(cp);
    }
    // An empty name skips the loop and counts as blank too.
    if (blank)
        return "must not be blank";
    return std::nullopt;
}

} // namespace pixora
