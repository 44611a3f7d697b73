#pragma once

#include <string>
#include <string_view>

namespace pixora {

// Percent-encodes text for an address: every UTF-8 byte outside the
// unreserved set (A-Z a-z 0-9 - _ . ~) as %XX with capital hex digits, so
// spaces read "%20" (never "+") and "&", "#", "+" and "=" cannot end a value.
std::string PercentEncode(std::string_view text);

} // namespace pixora
