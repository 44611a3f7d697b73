#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pixora {

// The chat-bot service's send-message call: POST, no body, to
// base + "bot" + token + "/sendMessage?chat_id=" + chat id + "&text=" + text,
// each query value percent-encoded as UTF-8.
class ChatBotRequest {
public:
    // The address, or nothing when the settings cannot make a safe one: an
    // empty or non-http(s) base, or a token with characters other than
    // letters, digits, ':', '_' and '-' (which could change the path).
    static std::optional<std::string> Address(std::string_view baseAddress, std::string_view token,
                                              std::string_view chatId, std::string_view text);
    static bool IsValidToken(std::string_view token);
};

} // namespace pixora
