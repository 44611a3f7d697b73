/*
 * Looks at which keys a JSON request body holds at its top level, so that a record with an absent
 * field is refused. Both public checks go through one parsing helper and compare names alone; the
 * values are the record reader's business.
 */
#include "server/http/RequestBody.h"

#include <simdjson.h>

#include <functional>
#include <vector>

namespace pixora::server {
namespace {

// Returns false, without calling `each`, when the text does not parse or its root is not an
// object. The key views point into this thread's parser, so they hold until its next parse.
bool TopLevelKeys(std::string_view body, const std::function<void(std::string_view)>& each) {
    thread_local simdjson::dom::parser parser;
    simdjson::padded_string padded(body);
    simdjson::dom::object object;
    if (parser.parse(padded).get_object().get(object))
        return false;
    for (auto member : object)
        each(member.key);
    return true;
}

} // namespace

bool RequestBody::HasKey(std::string_view body, std::string_view key) {
    bool found = false;
    TopLevelKeys(body, [&](std::string_view k) { found = found || k == key; });
    return found;
}

// Keys unknown to the type are ignored and a repeated key just sets its flag again. The key
// reported is the first missing one in the type's field order.
std::optional<std::string> RequestBody::MissingKeys(std::string_view body, const RecordType& type) {
    std::vector<bool> seen(type.fields.size(), false);
    bool object = TopLevelKeys(body, [&](std::string_view key) {
        for (size_t i = 0; i < type.fields.size(); ++i)
            if (type.fields[i].key == key)
                seen[i] = true;
    });
    if (!object)
        return "Invalid " + std::string(type.name) + " JSON: the text is not one JSON object";
    for (size_t i = 0; i < type.fields.size(); ++i)
        if (!seen[i])
            return "Invalid " + std::string(type.name) + " JSON: missing " + std::string(type.fields[i].key);
    return std::nullopt;
}

} // namespace pixora::server
