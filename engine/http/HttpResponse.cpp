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
    if (reason.empty())
        reason = HttpStatus::ReasonPhrase(status);
    std::string text(version);
    text.append(" ").append(std::to_string(status));
    if (!reason.empty())
        text.append(" ").append(reason);
    return text;
}

} // namespace pixora
