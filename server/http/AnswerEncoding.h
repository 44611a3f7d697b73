#pragma once

#include "server/http/ApiRequest.h"
#include "server/http/ApiResponse.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pixora::server {

// Turns a route's answer into what goes on the wire: the body in the
// content coding the client accepts (see ContentCoding) with its headers.
class AnswerEncoding {
public:
    struct Encoded {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // After body, in an answer that goes out as it is: parts written
        // from where they are kept, so a text shared by many answers (a
        // map string) is not copied for each connection.
        std::vector<BodyPart> parts;
        // An event stream that follows the header (see ApiResponse::stream).
        std::shared_ptr<StreamOpening> stream;

        size_t ContentSize() const;
        // The bytes this answer holds of its own (its shared parts aside).
        size_t OwnedBytes() const;
    };

    static Encoded Encode(const ApiRequest& req, ApiResponse res);
    // A refusal made before any route ran (a broken or oversized request).
    static Encoded Refusal(int status, std::string_view detail);
};

} // namespace pixora::server
