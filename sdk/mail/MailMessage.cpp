/*
 * Turns a MailMessage into the text handed to the relay. Format first refuses bad addresses and a
 * subject with a line break, then writes the headers, an empty line and the body. The checks come
 * first because from, to and a plain subject go into the headers as they are, where a line break
 * would start a header of its own.
 */
#include "sdk/mail/MailMessage.h"

#include <array>
#include <random>

namespace pixora {
namespace {

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The body as quoted-printable: lines of at most 76 characters whatever the
// text holds (a server's error page may be one long line, and relays refuse
// lines over 998), UTF-8 kept exact, line breaks as CRLF.
std::string QuotedPrintable(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 8);
    size_t column = 0;
    // Pieces go in whole, so an =XX is never split. The limit is 75 because a soft break adds its
    // own "=" as the 76th character: at column 73 a three-character piece would reach 76, so the
    // break comes first.
    auto put = [&](std::string_view piece) {
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
            // The soft break has just put this dot at the start of a line, which the column test
            // in the loop could not foresee.
            if (piece == ".")
                piece = "=2E";
        }
        out += piece;
        column += piece.size();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            // CRLF counts as one break; a lone CR or LF becomes CRLF too.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
            column = 0;
            continue;
        }
        // A blank before a break or at the end is written as =20 or =09, since quoted-printable
        // lets trailing blanks be dropped in transit.
        const bool lineEnd = i + 1 == text.size() || text[i + 1] == '\r' || text[i + 1] == '\n';
        const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd);
        // A dot that would begin a line is encoded, so no line reads as the end of the data.
        if (literal && !(c == '.' && column == 0)) {
            const char one[] = {static_cast<char>(c), 0};
            put(one);
        } else {
            const char three[] = {'=', hex[c >> 4], hex[c & 0x0F], 0};
            put(three);
        }
    }
    return out;
}

// A subject with other than printable ASCII goes as an RFC 2047 encoded word.
std::string HeaderText(std::string_view text) {
    bool plain = true;
    for (char c : text)
        plain = plain && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    if (plain)
        return std::string(text);
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded = "=?UTF-8?B?";
    // Three bytes become four characters, with "=" for missing ones: the two bytes C3 A9 give n =
    // 0xC3A900, the indexes 48, 58 and 36, and so "w6k=".
    for (size_t i = 0; i < text.size(); i += 3) {
        uint32_t n = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size())
            n |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size())
            n |= static_cast<unsigned char>(text[i + 2]);
        encoded += alphabet[(n >> 18) & 63];
        encoded += alphabet[(n >> 12) & 63];
        encoded += i + 1 < text.size() ? alphabet[(n >> 6) & 63] : '=';
        encoded += i + 2 < text.size() ? alphabet[n & 63] : '=';
    }
    return encoded + "?=";
}

std::string Domain(std::string_view address) {
    return std::string(address.substr(address.rfind('@') + 1));
}

} // namespace

bool MailMessage::IsValidAddress(std::string_view address) {
    const size_t at = address.rfind('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size() || address.size() > 254)
        return false;
    // Bytes from 0x80 up pass, so UTF-8 addresses are accepted.
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '<' || c == '>' || c == ',' || c == '"')
            return false;
    }
    return true;
}

std::optional<std::string> MailMessage::Format(std::time_t now) const {
    if (!IsValidAddress(from) || !IsValidAddress(to) || HasLineBreak(subject))
        return std::nullopt;
    std::array<char, 64> date{};
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(date.data(), date.size(), "%a, %d %b %Y %H:%M:%S +0000", &utc);
    std::random_device random;
    const std::string id = std::to_string(now) + "." + std::to_string(random()) + "@" + Domain(from);

    std::string text;
    text += "Date: " + std::string(date.data()) + "\r\n";
    text += "Message-ID: <" + id + ">\r\n";
    text += "From: <" + from + ">\r\n";
    text += "To: <" + to + ">\r\n";
    text += "Subject: " + HeaderText(subject) + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: quoted-printable\r\n";
    text += "\r\n";
    text += QuotedPrintable(body);
    // Ends the last line, even when the body is empty.
    text += "\r\n";
    return text;
}

} // namespace pixora
