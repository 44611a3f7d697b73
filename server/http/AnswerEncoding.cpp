/*
 * Converts a route's response into its wire form, moving the content through when it stays
 * uncompressed and otherwise encoding body and parts into one new body. Small answers skip the
 * choice of coding altogether.
 */
#include "server/http/AnswerEncoding.h"

#include "server/http/ContentCoding.h"
#include "server/http/Reply.h"

namespace pixora::server {

AnswerEncoding::Encoded AnswerEncoding::Encode(const ApiRequest& req, ApiResponse res) {
    Encoded encoded;
    encoded.status = res.status;
    encoded.stream = std::move(res.stream);
    bool worthIt = res.ContentSize() >= ContentCoding::minCompressedSize;
    ContentCoding::Kind kind = ContentCoding::Kind::Identity;
    if (worthIt) {
        auto accept = req.headers.find("Accept-Encoding");
        if (accept != req.headers.end())
            kind = ContentCoding::Choose(accept->second);
    }
    // The length is the network layer's to write, for the body as encoded.
    for (auto& [name, value] : res.headers)
        if (HeaderNameLess{}(name, "Content-Length") || HeaderNameLess{}("Content-Length", name))
            encoded.headers.emplace_back(name, std::move(value));
    // Added even when the answer stays uncompressed: the choice depended on the request's header,
    // and a cache must know that.
    if (worthIt)
        encoded.headers.emplace_back("Vary", "Accept-Encoding");
    if (kind != ContentCoding::Kind::Identity)
        encoded.headers.emplace_back("Content-Encoding", ContentCoding::Name(kind));
    if (kind == ContentCoding::Kind::Identity) {
        // Moving the parts keeps shared texts shared; the other branch leaves the parts empty, as
        // their content is already in the encoded body.
        encoded.body = std::move(res.body);
        encoded.parts = std::move(res.parts);
    } else {
        encoded.body = ContentCoding::Encode(kind, res);
    }
    return encoded;
}

size_t AnswerEncoding::Encoded::ContentSize() const {
    size_t size = body.size();
    for (const BodyPart& part : parts)
        size += part.Text().size();
    return size;
}

// With a body of 100 bytes, an own part of 50 and a shared part of 1000, this gives 150 while
// ContentSize gives 1150.
size_t AnswerEncoding::Encoded::OwnedBytes() const {
    size_t size = body.size();
    for (const BodyPart& part : parts)
        size += part.shared ? 0 : part.text.size();
    return size;
}

AnswerEncoding::Encoded AnswerEncoding::Refusal(int status, std::string_view detail) {
    ApiResponse res;
    Reply::Fail(res, status, detail);
    // The empty request names no accepted coding, so a refusal goes out uncompressed.
    return Encode(ApiRequest{}, std::move(res));
}

} // namespace pixora::server
