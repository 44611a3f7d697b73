#include "engine/http/HttpResponse.h"

#include "engine/http/HttpStatus.h"

#include <string_view>

namespace pixora {

std::string HttpResponse::StatusText() const {
    // The status line is "HTTP/x[.y] code[ reason]".
    std::string_view line = statusLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
    std::string_view version = "HTTP/1.1";
    std::string_view reason;
    if (line.starts_with("HTTP/")) {
        size_t space = line.find(' ');
        version = line.substr(0, space);
        if (space != std::string_view::npos) {
            size_t reasonAt = line.find(' ', space + 1);
            if (reasonAt != std::string_view::npos)
                reason = line.substr(reasonAt + 1);
        }
    }
    // The standard phrase whatever the server wrote ("401 Token Expired" is
    // still "Unauthorized"); a code without one keeps the server's.
    if (std::string_view standard = HttpStatus::ReasonPhrase(status); !standard.empty())
        reason = standard;
    std::string text(version);
    text.append(" ").append(std::to_string(status));
    if (!reason.empty())
        text.append(" ").append(reason);
    return text;
}

} // namespace pixora
