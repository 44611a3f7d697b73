#include "protocol/records/RecordJson.h"

#include "protocol/records/JsonWriter.h"

#include <simdjson.h>

#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace pixora {
namespace {

namespace dom = simdjson::dom;
using simdjson::error_code;

// Reads one document into a record. The DOM parser validates the whole text
// (extra keys included) before any field is taken, and picks the fastest
// instruction set at run time. On failure the reader keeps the first error and
// collects the path to it while the calls unwind.
class RecordReader {
public:
    bool Document(std::string_view text, void* record, const RecordType& type) {
        dom::element root;
        if (auto e = Parser().parse(Padded(text), text.size(), false).get(root))
            return Fail(e);
        dom::object object;
        if (root.get_object().get(object))
            return Fail("the text is not one JSON object");
        return Object(object, record, type);
    }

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

    // simdjson reads a little past the end of its input; answers arrive as
    // plain strings, so they are copied once into a reused padded buffer.
    static const char* Padded(std::string_view text) {
        thread_local std::vector<char> buffer;
        size_t need = text.size() + simdjson::SIMDJSON_PADDING;
        if (buffer.size() < need)
            buffer.resize(need);
        if (!text.empty())
            std::memcpy(buffer.data(), text.data(), text.size());
        std::memset(buffer.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
        return buffer.data();
    }

    bool Fail(error_code e, std::string_view message = {}) {
        code = e;
        what = message;
        return false;
    }
    bool Fail(std::string_view message) { return Fail(error_code::INCORRECT_TYPE, message); }
    bool At(std::string segment) {
        path.push_back(std::move(segment));
        return false;
    }

    // Matches a key of the document against a field: one masked word
    // comparison for keys of up to eight bytes. Reading eight bytes at a key
    // stays inside the parser's string buffer, which simdjson pads.
    static bool KeyEquals(const FieldSpec& field, std::string_view key) {
        const size_t n = key.size();
        if (n != field.key.size())
            return false;
        uint64_t word;
        std::memcpy(&word, key.data(), sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        const uint64_t mask = n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
        if ((word & mask) != field.head)
            return false;
        return n <= 8 || std::memcmp(key.data() + 8, field.key.data() + 8, n - 8) == 0;
    }

    static const FieldSpec* Find(const RecordType& type, std::string_view key, size_t& hint) {
        // Our own writer sends fields in table order, so the field after the
        // last match is tried first.
        const size_t n = type.fields.size();
        for (size_t k = 0; k < n; ++k) {
            size_t i = hint + k < n ? hint + k : hint + k - n;
            if (KeyEquals(type.fields[i], key)) {
                hint = i + 1 < n ? i + 1 : 0;
                return &type.fields[i];
            }
        }
        return nullptr;
    }

    bool Object(dom::object object, void* record, const RecordType& type) {
        size_t hint = 0;
        for (dom::key_value_pair member : object) {
            const FieldSpec* spec = Find(type, member.key, hint);
            if (spec && !Value(member.value, *spec, record))
                return At(std::string(member.key));
        }
        return true;
    }

    bool Value(dom::element value, const FieldSpec& spec, void* record) {
        const dom::element_type type = value.type();
        void* member = spec.member(record);
        switch (spec.kind) {
        case FieldKind::Int32: {
            int64_t number = 0;
            if (type != dom::element_type::INT64 && type != dom::element_type::UINT64)
                return Fail("expected a 32-bit integer");
            if (value.get_int64().get(number) || number < std::numeric_limits<int32_t>::min() ||
                number > std::numeric_limits<int32_t>::max())
                return Fail(error_code::NUMBER_OUT_OF_RANGE, "integer out of 32-bit range");
            *static_cast<int32_t*>(member) = static_cast<int32_t>(number);
            return true;
        }
        case FieldKind::Bool:
            if (type != dom::element_type::BOOL)
                return Fail("expected true or false");
            *static_cast<bool*>(member) = bool(value);
            return true;
        case FieldKind::Double:
            if (value.get_double().get(*static_cast<double*>(member)))
                return Fail("expected a number");
            return true;
        case FieldKind::Text:
            if (type == dom::element_type::NULL_VALUE)
                return true;
            if (type != dom::element_type::STRING)
                return Fail("expected a string");
            static_cast<std::string*>(member)->assign(std::string_view(value));
            return true;
        case FieldKind::Record:
            if (type == dom::element_type::NULL_VALUE)
                return true;
            if (type != dom::element_type::OBJECT)
                return Fail("expected an object");
            return Object(dom::object(value), spec.nested->add(member), spec.nested->type());
        case FieldKind::List:
            if (type == dom::element_type::NULL_VALUE)
                return true;
            if (type != dom::element_type::ARRAY)
                return Fail("expected an array");
            return List(dom::array(value), spec, member);
        }
        return Fail("unknown field kind");
    }

    bool List(dom::array array, const FieldSpec& spec, void* member) {
        spec.nested->clear(member);
        spec.nested->reserve(member, array.size());
        size_t index = 0;
        for (dom::element entry : array) {
            bool ok = entry.type() == dom::element_type::OBJECT
                          ? Object(dom::object(entry), spec.nested->add(member), spec.nested->type())
                          : Fail("expected an object");
            if (!ok)
                return At("[" + std::to_string(index) + "]");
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
            for (size_t i = 0; i < count; ++i)
                WriteObject(writer, field.nested->at(member, i), field.nested->type());
            writer.EndArray();
            break;
        }
        }
    }
    writer.EndObject();
}

} // namespace

void RecordJson::AppendRecord(std::string& out, const void* record, const RecordType& type, Style style) {
    JsonWriter writer(out, style == Style::Indented);
    WriteObject(writer, record, type);
}

std::string RecordJson::WriteRecord(const void* record, const RecordType& type, Style style) {
    std::string out;
    AppendRecord(out, record, type, style);
    return out;
}

bool RecordJson::ReadRecord(std::string_view text, void* record, const RecordType& type, std::string* error) {
    RecordReader reader;
    if (reader.Document(text, record, type))
        return true;
    if (error)
        *error = reader.Message(type.name);
    return false;
}

} // namespace pixora
