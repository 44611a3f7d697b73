#pragma once

#include "protocol/records/RecordType.h"

#include <string>
#include <string_view>

namespace pixora {

// Reads and writes every wire record by its field table.
//
// Writing: one JSON object with every field in table order under its exact
// key; an absent nested record is written as null, a list as an array.
// Reading: the text must be one JSON object; keys match fields exactly; other
// keys are ignored (but must be valid JSON); a missing key keeps the zero
// value. Integers must be JSON integers within 32 bits, bools true/false,
// texts strings, nested records objects, lists arrays of objects; a null
// stands for "absent" where the field can be absent (text, record, list).
// Anything else fails the whole read and leaves the target untouched.
class RecordJson {
public:
    enum class Style { Compact, Indented };

    template <class R> static std::string Write(const R& record, Style style = Style::Compact) {
        return WriteRecord(&record, R::Type(), style);
    }
    // The first `bytes` of Write's text, followed by "... (cut)" when the
    // record is longer; what lies beyond is never written (big answers in
    // log lines).
    template <class R> static std::string WritePrefix(const R& record, Style style, size_t bytes) {
        return WriteRecordPrefix(&record, R::Type(), style, bytes);
    }

    // Replaces out with the record read from text; on failure out is left as
    // it was and error (when given) names what was wrong and where.
    template <class R> static bool Read(std::string_view text, R& out, std::string* error = nullptr) {
        R fresh;
        if (!ReadInto(text, fresh, error))
            return false;
        out = std::move(fresh);
        return true;
    }

    // The parser reads up to this many bytes past the end of its text.
    static constexpr size_t parserPadding = 64;

    // Fills a freshly constructed record; on failure it holds a partial read
    // and must be dropped. The text is copied once into a padded buffer.
    template <class R> static bool ReadInto(std::string_view text, R& fresh, std::string* error = nullptr) {
        return ReadPadded(PaddedCopy(text), text.size(), fresh, error);
    }
    // The same for a text the caller lends (an answer's body): its spare
    // capacity serves as the padding, so a big answer is read where it lies
    // rather than copied first. The text is as it was on return.
    // A record that names a big text field (bigTextKey, reached through
    // BigText; a map string) has that value taken out of the text before the
    // parse, whose buffers grow with the text it reads: a 2 MB map string
    // would cost some 27 MB of them. Only a value of printable ASCII without
    // escapes is taken (its text is its value); any other is parsed.
    template <class R> static bool ReadInto(std::string& text, R& fresh, std::string* error = nullptr) {
        if constexpr (requires { R::bigTextKey; }) {
            std::string lifted;
            size_t at = 0;
            if (text.size() >= liftedFrom && Lift(text, R::bigTextKey, at, lifted)) {
                const bool ok = ReadLent(text, fresh, error);
                std::string& field = R::BigText(fresh);
                const bool found = ok && field == liftedMark;
                Unlift(text, at, lifted);
                if (found) {
                    field = std::move(lifted);
                    return true;
                }
                if (!ok)
                    return false;
                // The key stood elsewhere than the record's own field: the
                // whole text is read as it is.
                fresh = R{};
            }
        }
        return ReadLent(text, fresh, error);
    }
    // Values shorter than this are read by the parser as they are.
    static constexpr size_t liftedFrom = 256 * 1024;
    // Reads the size bytes at data, followed by parserPadding readable bytes.
    // Compiled for every record of AllRecords.
    template <class R> static bool ReadPadded(const char* data, size_t size, R& fresh, std::string* error);

    static std::string WriteRecord(const void* record, const RecordType& type, Style style);
    static std::string WriteRecordPrefix(const void* record, const RecordType& type, Style style,
                                         size_t bytes);
    static void AppendRecord(std::string& out, const void* record, const RecordType& type, Style style);

private:
    template <class R> static bool ReadLent(std::string& text, R& fresh, std::string* error) {
        const size_t size = text.size();
        text.resize(size + parserPadding); // a body grown by appending has the room
        const bool ok = ReadPadded(text.data(), size, fresh, error);
        text.resize(size);
        return ok;
    }
    // What the parse reads in place of a lifted value: a control character,
    // which a lifted value never holds.
    static constexpr std::string_view liftedMark = "\x01";
    // Moves the value of the first `"key":"` of text into lifted when it is
    // at least liftedFrom bytes of printable ASCII without a backslash,
    // leaving the mark (escaped) where it stood; at: where the value began.
    static bool Lift(std::string& text, std::string_view key, size_t& at, std::string& lifted);
    // Puts the lifted value back where Lift took it (text is as it was).
    static void Unlift(std::string& text, size_t at, const std::string& lifted);
    // text followed by parserPadding zero bytes, in a buffer of the thread
    // that is reused by its next read.
    static const char* PaddedCopy(std::string_view text);
};

} // namespace pixora
