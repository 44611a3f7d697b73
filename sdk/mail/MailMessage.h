#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace pixora {

// One plain-text mail: sender, one recipient, subject and body.
struct MailMessage {
    std::string from;
    std::string to;
    std::string subject;
    std::string body;

    // A bare address (local@domain) with nothing that could end a header or
    // an SMTP command: no blanks, control characters, '<', '>' or ','.
    static bool IsValidAddress(std::string_view address);

    // The message as the relay receives it: Date, Message-ID, From, To,
    // Subject and a UTF-8 text body, every line ending in CRLF. Nothing when
    // an address is invalid or the subject holds a line break.
    std::optional<std::string> Format(std::time_t now) const;
};

} // namespace pixora
