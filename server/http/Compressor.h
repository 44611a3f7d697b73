#pragma once

#include <string>
#include <string_view>

namespace pixora::server {

// Compresses pieces of answers so that they can be joined: a zstd piece is a
// whole frame (frames one after another decode as their texts one after
// another), a deflate piece is raw deflate blocks that end on a byte with a
// sync flush and are not final. Each thread keeps its own contexts, so an
// answer allocates nothing for them.
class Compressor {
public:
    // Levels: per-answer text is compressed cheaply; text that many answers
    // share is compressed once, harder.
    static constexpr int cheapZstd = 1;
    static constexpr int sharedZstd = 6;
    static constexpr int cheapDeflate = 1;
    static constexpr int sharedDeflate = 6;

    static void AppendZstd(std::string& out, std::string_view text, int level);
    static void AppendDeflate(std::string& out, std::string_view text, int level);
    // The final (empty) block that closes a run of deflate pieces.
    static void AppendDeflateEnd(std::string& out);
};

} // namespace pixora::server
