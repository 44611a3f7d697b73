#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pixora {

// The values of one preference store and their file form. The file form is a
// header line followed by one line per entry: a type letter ('i' integer,
// 's' text), a tab, the key, a tab, the value, with backslash escapes for
// backslash, tab, newline and carriage return. Parse accepts exactly what
// Serialize writes and rejects everything else whole.
class PrefsEntries {
public:
    using Value = std::variant<int, std::string>;

    static constexpr std::string_view header = "pixora-prefs 1";

    bool Has(std::string_view key) const { return values.find(key) != values.end(); }
    // The stored value when it has the asked type.
    std::optional<int> Int(std::string_view key) const;
    std::optional<std::string> String(std::string_view key) const;
    // Returns true when the entry changed.
    bool Set(std::string_view key, Value value);
    bool Erase(std::string_view key);
    bool Clear();
    size_t Size() const { return values.size(); }
    bool operator==(const PrefsEntries& other) const = default;

    std::string Serialize() const;
    static std::optional<PrefsEntries> Parse(std::string_view text);

private:
    std::map<std::string, Value, std::less<>> values;
};

} // namespace pixora
