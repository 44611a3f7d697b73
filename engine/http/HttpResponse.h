#pragma once

#include <string>

namespace pixora {

// What came back for one request: an HTTP answer (any status), or a network
// failure with no answer at all.
struct HttpResponse {
    // True when no HTTP answer arrived (refused, reset, timeout, TLS failure...).
    bool networkFailure = false;
    // Transport error text when networkFailure is set.
    std::string error;
    // The failure was a kept-alive connection that closed before any answer
    // (the server had just closed it, or closed it on the request).
    bool keptAliveClosed = false;
    // Status code and the status line as sent, e.g. "HTTP/1.1 401 Unauthorized".
    int status = 0;
    std::string statusLine;
    std::string body;

    bool Success() const { return !networkFailure && status >= 200 && status < 300; }
    // "HTTP/<version> <status> <reason>" with the status's standard reason
    // phrase, whatever phrase the server sent (HTTP/2 sends none); the
    // server's own only for a status without a standard phrase.
    std::string StatusText() const;
};

} // namespace pixora
