#pragma once

#include <string>

namespace pixora {

// One entry of the request list: a path appended to the server's base address.
struct Request {
    std::string uri;
    // Marks a POST endpoint for readers of the configuration; the client picks
    // the method per call and does not read it.
    bool post = false;
};

} // namespace pixora
