/*
 * Builds an encoded copy of a text byte by byte, passing unreserved characters through and writing
 * each other byte as three.
 */
#include "engine/http/PercentEncoding.h"

namespace pixora {
namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

} // namespace

std::string PercentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    // Worst case is three characters per byte.
    encoded.reserve(text.size() * 3);
    for (char ch : text) {
        // Plain char may be signed, so a byte such as 0xC3 needs the cast to index the table as 12
        // and 3, giving "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0F];
        }
    }
    return encoded;
}

} // namespace pixora
