#pragma once

#include <map>
#include <string>
#include <string_view>

namespace pixora::server {

// Orders header names without regard to ASCII case, as HTTP compares them.
struct HeaderNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// The headers of a request or an answer; a name may occur more than once.
using HeaderMap = std::multimap<std::string, std::string, HeaderNameLess>;

// A part of a header value without the spaces and tabs around it.
std::string_view TrimHeaderSpace(std::string_view text);

} // namespace pixora::server
