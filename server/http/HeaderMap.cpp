/*
 * Compares header names byte by byte after folding only the letters A to Z, independent of the
 * locale.
 */
#include "server/http/HeaderMap.h"

#include <algorithm>

namespace pixora::server {
namespace {

unsigned char Lower(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

} // namespace

// "Host" and "host" are each not less than the other, so the map treats them as one name.
bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

} // namespace pixora::server
