#pragma once

#include "server/http/EventSink.h"
#include "server/http/HeaderMap.h"
#include "server/http/SharedText.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pixora::server {

// A part of an answer's body: its own text, or a text shared with other
// answers (whose compressed forms are made once).
struct BodyPart {
    std::string text;
    std::shared_ptr<const SharedText> shared;

    std::string_view Text() const {
        return shared ? std::string_view(shared->Text()) : std::string_view(text);
    }
};

// An answer as the routes write it; the network layer sends it. A status of
// -1 means no route answered yet. The content is `body` followed by `parts`
// (which stay empty for most answers).
struct ApiResponse {
    int status = -1;
    HeaderMap headers;
    std::string body;
    std::vector<BodyPart> parts;
    // Set by a stream route: after its header the connection stays open and
    // carries events until either end closes it.
    std::shared_ptr<StreamOpening> stream;

    // The whole content as one text.
    std::string Content() const;
    size_t ContentSize() const;

    bool has_header(std::string_view name) const { return headers.find(name) != headers.end(); }
    std::string get_header_value(std::string_view name, std::string_view fallback = {}) const;
    // Replaces every value of the header with this one.
    void set_header(std::string_view name, std::string_view value);
    // The body and its Content-Type (the parts are dropped).
    void set_content(std::string content, std::string_view contentType);
};

} // namespace pixora::server
