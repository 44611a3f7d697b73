/*
 * Holds typed preference values by key and converts them to and from a line-based text. After a
 * header line, each entry is a type letter, the key and the value, separated by tabs. Escaping
 * keeps tabs and line breaks out of keys and values, so Parse can split on the raw characters
 * before unescaping. Parsing is all or nothing: one malformed line rejects the whole text. The
 * mutators report whether anything changed, which lets a store skip needless writes.
 */
#include "engine/prefs/PrefsEntries.h"

#include <charconv>

namespace pixora {
namespace {

// The backslash is escaped as well, or a stored backslash followed by "t" would read back as a
// tab.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// The reverse of AppendEscaped, and strict: an unknown escape yields nothing instead of a guess.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // AppendEscaped never leaves a raw carriage return, so one here means the text was
        // altered, for instance by a line-ending conversion.
        if (c == '\r')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end has none.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::optional<int> ParseInt(std::string_view text) {
    // from_chars takes no '+' and no spaces, which is what Serialize writes.
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing characters such as "12x", and the error covers values too big
    // for int.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    // "0" passes, while "007" and "-0" are refused, because to_string writes neither.
    if (text.size() > 1 && (text[0] == '0' || (text[0] == '-' && text[1] == '0')))
        return std::nullopt; // one spelling per number
    return value;
}

} // namespace

std::optional<int> PrefsEntries::Int(std::string_view key) const {
    auto it = values.find(key);
    if (it == values.end() || !std::holds_alternative<int>(it->second))
        return std::nullopt;
    return std::get<int>(it->second);
}

std::optional<std::string> PrefsEntries::String(std::string_view key) const {
    auto it = values.find(key);
    if (it == values.end() || !std::holds_alternative<std::string>(it->second))
        return std::nullopt;
    return std::get<std::string>(it->second);
}

bool PrefsEntries::Set(std::string_view key, Value value) {
    auto it = values.find(key);
    if (it == values.end()) {
        values.emplace(std::string(key), std::move(value));
        return true;
    }
    // Values of different types are unequal, so replacing the number 5 with the string "5" is a
    // change.
    if (it->second == value)
        return false;
    it->second = std::move(value);
    return true;
}

bool PrefsEntries::Erase(std::string_view key) {
    auto it = values.find(key);
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

bool PrefsEntries::Clear() {
    // Noted before clearing, so clearing an empty set reports no change.
    bool had = !values.empty();
    values.clear();
    return had;
}

std::string PrefsEntries::Serialize() const {
    std::string out(header);
    out += '\n';
    for (const auto& [key, value] : values) {
        // The letter records the type, so the string "5" does not come back as a number. Key "a"
        // with 5 becomes i, tab, a, tab, 5.
        out += std::holds_alternative<int>(value) ? 'i' : 's';
        out += '\t';
        AppendEscaped(out, key);
        out += '\t';
        if (std::holds_alternative<int>(value))
            out += std::to_string(std::get<int>(value));
        else
            AppendEscaped(out, std::get<std::string>(value));
        out += '\n';
    }
    return out;
}

std::optional<PrefsEntries> PrefsEntries::Parse(std::string_view text) {
    // The header must be a complete first line; the size test comes before the index so that a
    // bare header is not read past its end.
    if (text.substr(0, header.size()) != header || text.size() == header.size() ||
        text[header.size()] != '\n')
        return std::nullopt;
    text.remove_prefix(header.size() + 1);
    PrefsEntries entries;
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt; // a torn last line
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // Three characters is the least a line can have: the type and two tabs, for an empty key
        // with an empty string.
        if (line.size() < 3 || (line[0] != 'i' && line[0] != 's') || line[1] != '\t')
            return std::nullopt;
        std::string_view rest = line.substr(2);
        // Tabs inside a key are escaped, so the first raw one ends the key.
        size_t tab = rest.find('\t');
        if (tab == std::string_view::npos)
            return std::nullopt;
        auto key = Unescape(rest.substr(0, tab));
        std::string_view rawValue = rest.substr(tab + 1);
        // A further raw tab or a repeated key cannot come from Serialize. Duplicates are compared
        // after unescaping, in the form the keys are stored.
        if (!key || rawValue.find('\t') != std::string_view::npos || entries.Has(*key))
            return std::nullopt;
        if (line[0] == 'i') {
            auto value = ParseInt(rawValue);
            if (!value)
                return std::nullopt;
            entries.values.emplace(std::move(*key), *value);
        } else {
            auto value = Unescape(rawValue);
            if (!value)
                return std::nullopt;
            entries.values.emplace(std::move(*key), std::move(*value));
        }
    }
    return entries;
}

} // namespace pixora
