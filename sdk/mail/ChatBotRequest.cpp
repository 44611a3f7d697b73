/*
 * Builds the address of a send-message call from the settings, refusing a base or token that fails
 * its checks.
 */
#include "sdk/mail/ChatBotRequest.h"

#include "engine/http/PercentEncoding.h"

#include <algorithm>

namespace pixora {

bool ChatBotRequest::IsValidToken(std::string_view token) {
    // all_of is true for an empty range, so emptiness needs its own test.
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' ||
               c == '_' || c == '-';
    });
}

std::optional<std::string> ChatBotRequest::Address(std::string_view baseAddress, std::string_view token,
                                                   std::string_view chatId, std::string_view text) {
    const bool web = baseAddress.starts_with("https://") || baseAddress.starts_with("http://");
    if (!web || !IsValidToken(token))
        return std::nullopt;
    std::string address(baseAddress);
    // The base may end in a slash or not; back() is defined because the prefix check has ruled out
    // an empty base.
    if (address.back() != '/')
        address += '/';
    address += "bot";
    address += token;
    address += "/sendMessage?chat_id=" + PercentEncode(chatId) + "&text=" + PercentEncode(text);
    return address;
}

} // namespace pixora
