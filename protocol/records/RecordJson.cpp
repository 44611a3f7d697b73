#include "protocol/records/RecordJson.h"

#include "protocol/records/AllRecords.h"
#include "protocol/records/JsonWriter.h"

#include <simdjson.h>

#include <bit>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace pixora {
namespace {

namespace dom = simdjson::dom;
using simdjson::error_code;

// Reads one document into a record. The DOM parser validates the whole text
// (extra keys included) before any field is taken, and picks the fastest
// instruction set at run time. The record readers below are compiled per
// record type. On failure the reader keeps the first error and collects the
// path to it while the calls unwind.
class RecordReader {
public:
    template <class R> bool Document(const char* data, size_t size, R& record) {
        // The parser's buffers grow to the largest text it read: after a big
        // one (a map's answers run to megabytes) they go with its read.
        struct Shrink {
            size_t size;
            ~Shrink() {
                if (size > bigDocument)
                    Parser() = dom::parser{};
            }
        } shrink{size};
        dom::element root;
        if (auto e = Parser().parse(data, size, false).get(root))
            return Fail(e);
        dom::object object;
        if (root.get_object().get(object))
            return Fail("the text is not one JSON object");
        return Object(object, record);
    }
    static constexpr size_t bigDocument = 256 * 1024;

    std::string Message(std::string_view recordName) const {
        std::string out = "Invalid ";
        out.append(recordName);
        out.append(" JSON");
        if (!path.empty()) {
            out.append(" at ");
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                if (it != path.rbegin() && (*it)[0] != '[')
                    out.push_back('.');
                out.append(*it);
            }
        }
        out.append(": ");
        out.append(what.empty() ? simdjson::error_message(code) : what);
        return out;
    }

private:
    static dom::parser& Parser() {
        thread_local dom::parser parser;
        return parser;
    }

    // The failure paths stay out of line (and out of the flattened readers).
    [[gnu::noinline, gnu::cold]] bool Fail(error_code e, std::string_view message = {}) {
        code = e;
        what = message;
        return false;
    }
    [[gnu::noinline, gnu::cold]] bool Fail(std::string_view message) {
        return Fail(error_code::INCORRECT_TYPE, message);
    }
    [[gnu::noinline, gnu::cold]] bool At(std::string_view key) {
        path.emplace_back(key);
        return false;
    }
    [[gnu::noinline, gnu::cold]] bool AtIndex(size_t index) {
        path.push_back("[" + std::to_string(index) + "]");
        return false;
    }

    // Matches a key of the document against a field key: one masked word
    // comparison for keys of up to eight bytes. Reading eight bytes at a key
    // stays inside the parser's string buffer, which simdjson pads.
    static bool KeyEquals(std::string_view key, std::string_view fieldKey, uint64_t head) {
        const size_t n = key.size();
        if (n != fieldKey.size())
            return false;
        uint64_t word;
        std::memcpy(&word, key.data(), sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        const uint64_t mask = n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
        if ((word & mask) != head)
            return false;
        return n <= 8 || std::memcmp(key.data() + 8, fieldKey.data() + 8, n - 8) == 0;
    }

    template <class R, size_t I> using FieldAt = std::tuple_element_t<I, decltype(R::Fields())>;

    template <class R, size_t I> bool ReadField(dom::element value, R& record) {
        using F = FieldAt<R, I>;
        return Value(value, record.*F::member);
    }

    // Our own writer sends the fields in table order: the first pass takes
    // them in that order with one key comparison each, straight-line code.
    // Whatever it leaves (another order, extra keys, duplicates) the second
    // pass takes in document order.
    // Flattened: the simdjson accessors it calls (iteration, keys, values)
    // would otherwise stay out of line, and they are the hot path here.
    template <class R> [[gnu::flatten]] bool Object(dom::object object, R& record) {
        constexpr size_t n = std::tuple_size_v<decltype(R::Fields())>;
        auto it = object.begin();
        const auto end = object.end();
        bool ok = [&]<size_t... I>(std::index_sequence<I...>) {
            return (InOrder<R, I>(it, end, record) && ...);
        }
        (std::make_index_sequence<n>{});
        if (!ok)
            return false;
        const RecordType& type = R::Type();
        size_t hint = 0;
        for (; it != end; ++it) {
            const std::string_view key = it.key();
            size_t index = Find(type, key, hint);
            if (index == n)
                continue;
            bool read = [&]<size_t... I>(std::index_sequence<I...>) {
                bool result = true;
                (void)((index == I ? (result = ReadField<R, I>(it.value(), record), true) : false) || ...);
                return result;
            }
            (std::make_index_sequence<n>{});
            if (!read)
                return At(key);
        }
        return true;
    }

    // A nested record is read out of line: each record's reader is flattened
    // over its own fields only, which keeps the hot path straight while the
    // code (and its compile time) grows with the records, not their nesting.
    template <class R> [[gnu::noinline]] bool Nested(dom::object object, R& record) {
        return Object(object, record);
    }

    template <class R, size_t I>
    bool InOrder(dom::object::iterator& it, const dom::object::iterator& end, R& record) {
        static constexpr std::string_view key = std::get<I>(R::Fields()).key;
        static constexpr uint64_t head = detail::KeyHead(key);
        if (it == end || !KeyEquals(it.key(), key, head))
            return true;
        if (!ReadField<R, I>(it.value(), record))
            return At(key);
        ++it;
        return true;
    }

    static size_t Find(const RecordType& type, std::string_view key, size_t& hint) {
        const size_t n = type.fields.size();
        for (size_t k = 0; k < n; ++k) {
            size_t i = hint + k < n ? hint + k : hint + k - n;
            if (KeyEquals(key, type.fields[i].key, type.fields[i].head)) {
                hint = i + 1 < n ? i + 1 : 0;
                return i;
            }
        }
        return n;
    }

    bool Value(dom::element value, int32_t& out) {
        int64_t number = 0;
        const dom::element_type type = value.type();
        if (type != dom::element_type::INT64 && type != dom::element_type::UINT64)
            return Fail("expected a 32-bit integer");
        if (value.get_int64().get(number) || number < std::numeric_limits<int32_t>::min() ||
            number > std::numeric_limits<int32_t>::max())
            return Fail(error_code::NUMBER_OUT_OF_RANGE, "integer out of 32-bit range");
        out = static_cast<int32_t>(number);
        return true;
    }

    bool Value(dom::element value, bool& out) {
        if (value.get_bool().get(out))
            return Fail("expected true or false");
        return true;
    }

    bool Value(dom::element value, double& out) {
        if (value.get_double().get(out))
            return Fail("expected a number");
        return true;
    }

    // null stands for "absent" in a text, a nested record and a list.
    bool Value(dom::element value, std::string& out) {
        std::string_view text;
        if (value.get_string().get(text))
            return value.is_null() || Fail("expected a string");
        out.assign(text);
        return true;
    }

    template <class R> bool Value(dom::element value, std::optional<R>& out) {
        dom::object object;
        if (value.get_object().get(object))
            return value.is_null() || Fail("expected an object");
        return Nested(object, out.emplace());
    }

    template <class R> bool Value(dom::element value, std::vector<R>& out) {
        dom::array array;
        if (value.get_array().get(array))
            return value.is_null() || Fail("expected an array");
        out.clear();
        out.reserve(array.size());
        size_t index = 0;
        for (dom::element entry : array) {
            dom::object object;
            bool ok = entry.get_object().get(object) ? Fail("expected an object")
                                                     : Nested(object, out.emplace_back());
            if (!ok)
                return AtIndex(index);
            ++index;
        }
        return true;
    }

    error_code code = error_code::SUCCESS;
    std::string what;
    std::vector<std::string> path; // innermost segment first
};

void WriteObject(JsonWriter& writer, const void* record, const RecordType& type) {
    writer.BeginObject();
    for (const FieldSpec& field : type.fields) {
        writer.Key(field.key);
        const void* member = field.Member(record);
        switch (field.kind) {
        case FieldKind::Int32:
            writer.Int(*static_cast<const int32_t*>(member));
            break;
        case FieldKind::Bool:
            writer.Bool(*static_cast<const bool*>(member));
            break;
        case FieldKind::Double:
            writer.Double(*static_cast<const double*>(member));
            break;
        case FieldKind::Text:
            writer.Text(*static_cast<const std::string*>(member));
            break;
        case FieldKind::Record:
            if (field.nested->count(member) == 0)
                writer.Null();
            else
                WriteObject(writer, field.nested->at(member, 0), field.nested->type());
            break;
        case FieldKind::List: {
            writer.BeginArray();
            const size_t count = field.nested->count(member);
            for (size_t i = 0; i < count && !writer.Full(); ++i)
                WriteObject(writer, field.nested->at(member, i), field.nested->type());
            writer.EndArray();
            break;
        }
        }
        if (writer.Full())
            break;
    }
    writer.EndObject();
}

} // namespace

static_assert(RecordJson::parserPadding >= simdjson::SIMDJSON_PADDING);

namespace {

constexpr std::string_view escapedMark = "\\u0001";

} // namespace

namespace {

// Whether the bytes are printable ASCII: a JSON string's content that holds
// no quote or backslash is then exactly its value. Eight bytes at a time.
bool PlainAscii(const char* p, size_t size) {
    constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        // A high bit: not ASCII; a byte below 0x20 borrows into its high bit.
        if ((word & highs) != 0 || ((word - 0x20 * ones) & highs) != 0)
            return false;
    }
    for (; i < size; ++i)
        if (static_cast<unsigned char>(p[i]) < 0x20 || static_cast<unsigned char>(p[i]) >= 0x7F)
            return false;
    return true;
}

} // namespace

bool RecordJson::Lift(std::string& text, std::string_view key, size_t& at, std::string& lifted) {
    std::string opening;
    opening.reserve(key.size() + 5);
    opening.append("\"").append(key).append("\":\"");
    const size_t found = text.find(opening);
    if (found == std::string::npos)
        return false;
    at = found + opening.size();
    const size_t end = text.find('"', at);
    if (end == std::string::npos || end - at < liftedFrom)
        return false;
    const std::string_view value(text.data() + at, end - at);
    if (value.find('\\') != std::string_view::npos || !PlainAscii(value.data(), value.size()))
        return false;
    lifted.assign(value);
    text.replace(at, end - at, escapedMark);
    return true;
}

void RecordJson::Unlift(std::string& text, size_t at, const std::string& lifted) {
    text.replace(at, escapedMark.size(), lifted);
}

// simdjson reads a little past the end of its input: a text without room
// behind it is copied once into a reused padded buffer.
const char* RecordJson::PaddedCopy(std::string_view text) {
    thread_local std::vector<char> buffer;
    size_t need = text.size() + parserPadding;
    // A buffer grown for a big text is not kept for the small ones after it.
    if (buffer.size() < need || (buffer.size() > (1u << 20) && need <= (1u << 16)))
        std::vector<char>(need).swap(buffer);
    if (!text.empty())
        std::memcpy(buffer.data(), text.data(), text.size());
    std::memset(buffer.data() + text.size(), 0, parserPadding);
    return buffer.data();
}

template <class R> bool RecordJson::ReadPadded(const char* data, size_t size, R& fresh, std::string* error) {
    RecordReader reader;
    if (reader.Document(data, size, fresh))
        return true;
    if (error)
        *error = reader.Message(R::recordName);
    return false;
}

template <class... R> constexpr auto ReadersOf(RecordList<R...>) {
    return std::tuple{&RecordJson::ReadPadded<R>...};
}

// Taking the address of every record's reader compiles it here, the one place
// that includes simdjson; the variable is external so none is dropped.
extern const decltype(ReadersOf(AllRecords{})) recordReaders;
const decltype(ReadersOf(AllRecords{})) recordReaders = ReadersOf(AllRecords{});

void RecordJson::AppendRecord(std::string& out, const void* record, const RecordType& type, Style style) {
    JsonWriter writer(out, style == Style::Indented);
    WriteObject(writer, record, type);
}

std::string RecordJson::WriteRecord(const void* record, const RecordType& type, Style style) {
    std::string out;
    AppendRecord(out, record, type, style);
    return out;
}

std::string RecordJson::WriteRecordPrefix(const void* record, const RecordType& type, Style style,
                                          size_t bytes) {
    std::string out;
    JsonWriter writer(out, style == Style::Indented);
    // One byte more than kept tells a cut record from one that fits.
    writer.SetLimit(bytes + 1);
    WriteObject(writer, record, type);
    if (out.size() > bytes) {
        out.resize(bytes);
        out += "... (cut)";
    }
    return out;
}

} // namespace pixora
