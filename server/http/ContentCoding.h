#pragma once

#include "server/http/ApiResponse.h"

#include <string>
#include <string_view>

namespace pixora::server {

// Picks the content coding of an answer from the request's Accept-Encoding
// and writes the body in it. Shared parts go in as the compressed forms they
// keep; only the answer's own text is compressed per answer, at a cheap
// level, and small answers go out as they are. Brotli is never picked: its
// useful levels cost far more per answer than the others.
class ContentCoding {
public:
    enum class Kind { Identity, Gzip, Deflate, Zstd };

    // Answers smaller than this are not worth compressing.
    static constexpr size_t minCompressedSize = 1024;

    // The best coding the client accepts (zstd, then gzip, then deflate);
    // identity when it accepts none of them.
    static Kind Choose(std::string_view acceptEncoding);
    // The Content-Encoding value; empty for identity.
    static std::string_view Name(Kind kind);
    // The answer's content in the coding.
    static std::string Encode(Kind kind, const ApiResponse& res);
};

} // namespace pixora::server
