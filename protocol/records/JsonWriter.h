#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pixora {

// Appends JSON text to a string, token by token, in the order the caller
// writes it. Compact by default; indented output puts every member on its own
// line with four spaces per level (for log lines people read).
class JsonWriter {
public:
    explicit JsonWriter(std::string& out, bool indented = false) : out(out), indented(indented) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next object member.
    void Key(std::string_view key);

    void Int(int64_t value);
    void Bool(bool value);
    // Shortest text that reads back to the same double; NaN and infinities,
    // which JSON cannot hold, are written as null.
    void Double(double value);
    // A JSON string. Bytes that are not valid UTF-8 are written as U+FFFD so
    // the output is always valid JSON.
    void Text(std::string_view value);
    void Null();

    // Appends text as a JSON string body (without quotes), escaping as needed.
    static void AppendEscaped(std::string& out, std::string_view value);

    // Stops writing string bodies once the output holds about `bytes`, for log
    // lines that keep only a prefix of a big record: the rest is never made.
    void SetLimit(size_t bytes) { limit = bytes; }
    bool Full() const { return out.size() >= limit; }

private:
    void BeforeValue();
    void NewLine();

    std::string& out;
    bool indented;
    int depth = 0;
    bool first = true;     // no member written yet at this level
    bool afterKey = false; // a key was written and waits for its value
    size_t limit = std::string::npos;
};

} // namespace pixora
