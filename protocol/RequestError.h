#pragma once

#include <string>

namespace pixora {

// What a failure continuation receives.
struct RequestError {
    // The request layer's message: for an HTTP error status the status with
    // its standard reason phrase ("HTTP/1.1 401 Unauthorized", also when the
    // server wrote another); otherwise the network
    // failure or the reason the answer could not be read.
    std::string message;
    // The answer body the server sent with an error status; empty when no
    // answer came or the answer was a success that could not be read.
    std::string body;
    // HTTP status, 0 when no HTTP answer came.
    int status = 0;
};

} // namespace pixora
