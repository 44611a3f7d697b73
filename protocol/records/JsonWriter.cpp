/*
 * Builds JSON by appending to the caller's string, with no tree in between. Every key and value
 * first passes through BeforeValue, which uses depth, first and afterKey to decide on a comma or
 * line break. The caller must therefore pair each Begin with its End and follow each Key with one
 * value.
 */
#include "protocol/records/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace pixora {
namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // Continuation bytes (0x80 to 0xBF) and the leads 0xC0 and 0xC1, which could only start
    // overlong forms, give 0.
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    // The length test must come before the loop, which reads up to s[i + len - 1].
    if (len == 0 || c > 0xF4 || i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    }
    unsigned char second = byte(i + 1);
    if (c == 0xE0 && second < 0xA0)
        return 0; // overlong
    if (c == 0xED && second >= 0xA0)
        return 0; // surrogate
    if (c == 0xF0 && second < 0x90)
        return 0; // overlong
    if (c == 0xF4 && second >= 0x90)
        return 0; // above U+10FFFF
    return len;
}

bool IsPlain(unsigned char c) {
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

} // namespace

void JsonWriter::AppendEscaped(std::string& out, std::string_view value) {
    static constexpr char hex[] = "0123456789abcdef";
    size_t i = 0;
    while (i < value.size()) {
        size_t run = i;
        while (run < value.size() && IsPlain(static_cast<unsigned char>(value[run])))
            ++run;
        out.append(value.data() + i, run - i);
        i = run;
        if (i == value.size())
            break;
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c >= 0x80) {
            size_t len = Utf8SequenceLength(value, i);
            if (len == 0) {
                out.append("\xEF\xBF\xBD");
                // Skips one byte only, so a valid sequence right after a broken one survives: E2
                // 82 41 becomes two U+FFFD and then "A".
                ++i;
            } else {
                out.append(value.data() + i, len);
                i += len;
            }
            continue;
        }
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default:
            out.append("\\u00");
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
        ++i;
    }
}

void JsonWriter::NewLine() {
    out.push_back('\n');
    out.append(static_cast<size_t>(depth) * 4, ' ');
}

void JsonWriter::BeforeValue() {
    // A value after its key needs no comma or line break, since Key already placed them for the
    // whole member.
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (depth == 0)
        return;
    if (!first)
        out.push_back(',');
    first = false;
    if (indented)
        NewLine();
}

void JsonWriter::BeginObject() {
    BeforeValue();
    out.push_back('{');
    ++depth;
    first = true;
}

void JsonWriter::EndObject() {
    // Depth drops before NewLine so the bracket lines up with the line that opened it. An empty
    // object stays "{}" on one line.
    --depth;
    if (indented && !first)
        NewLine();
    out.push_back('}');
    // The closed object is itself a member of its parent, so the next sibling needs a comma, even
    // if this object was empty.
    first = false;
}

void JsonWriter::BeginArray() {
    BeforeValue();
    out.push_back('[');
    ++depth;
    first = true;
}

void JsonWriter::EndArray() {
    --depth;
    if (indented && !first)
        NewLine();
    out.push_back(']');
    first = false;
}

void JsonWriter::Key(std::string_view key) {
    BeforeValue();
    out.push_back('"');
    AppendEscaped(out, key);
    out.append(indented ? "\": " : "\":");
    afterKey = true;
}

void JsonWriter::Int(int64_t value) {
    BeforeValue();
    // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out.append(value ? "true" : "false");
}

void JsonWriter::Double(double value) {
    if (!std::isfinite(value)) {
        // Null calls BeforeValue itself; calling it here too would write a second comma in an
        // array.
        Null();
        return;
    }
    BeforeValue();
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void JsonWriter::Text(std::string_view value) {
    BeforeValue();
    out.push_back('"');
    // The opening quote already counts: with a limit of 10 and 7 bytes held, at most 3 bytes of
    // value are taken. Escapes can still push the output past the limit. Testing Full first keeps
    // the subtraction from wrapping.
    const size_t room = limit == std::string::npos ? value.size() : (Full() ? 0 : limit - out.size());
    AppendEscaped(out, value.substr(0, room));
    out.push_back('"');
}

void JsonWriter::Null() {
    BeforeValue();
    out.append("null");
}

} // namespace pixora
