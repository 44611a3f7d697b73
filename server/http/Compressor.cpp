/*
 * Appends compressed pieces to a caller's buffer. Both formats work alike: grow the buffer to the
 * worst case, compress into the new space, then shrink to what was written. Compression contexts
 * are kept per thread, so no locking is needed. Deflate pieces stay open until AppendDeflateEnd
 * closes the run, while each zstd piece is complete by itself.
 */
#include "server/http/Compressor.h"

#include <zlib.h>
#include <zstd.h>

#include <memory>
#include <stdexcept>

namespace pixora::server {
namespace {

struct ZstdContext {
    ZSTD_CCtx* ctx = ZSTD_createCCtx();
    ~ZstdContext() { ZSTD_freeCCtx(ctx); }
};

// A raw deflate stream at one level, reset between pieces.
struct DeflateContext {
    explicit DeflateContext(int level) : level(level) {
        // The negative window size asks zlib for raw deflate with a 32 KiB window and no header or
        // checksum; the caller writes those around the joined pieces.
        if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("cannot start a deflate stream");
    }
    ~DeflateContext() { deflateEnd(&stream); }
    z_stream stream{};
    int level;
};

// The cheap level has a slot of its own and all other levels share the second, so alternating
// between cheap and one shared level rebuilds nothing. Two different shared levels in turn would
// recreate that context each time.
DeflateContext& DeflateAt(int level) {
    thread_local std::unique_ptr<DeflateContext> cheap, shared;
    std::unique_ptr<DeflateContext>& slot = level == Compressor::cheapDeflate ? cheap : shared;
    if (!slot || slot->level != level)
        slot = std::make_unique<DeflateContext>(level);
    return *slot;
}

} // namespace

void Compressor::AppendZstd(std::string& out, std::string_view text, int level) {
    thread_local ZstdContext context;
    size_t from = out.size();
    out.resize(from + ZSTD_compressBound(text.size()));
    size_t made =
        ZSTD_compressCCtx(context.ctx, out.data() + from, out.size() - from, text.data(), text.size(), level);
    if (ZSTD_isError(made))
        throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(made));
    // With 10 bytes already there, a bound of 100 and 40 bytes made, the buffer goes from 10 to
    // 110 and then to 50.
    out.resize(from + made);
}

void Compressor::AppendDeflate(std::string& out, std::string_view text, int level) {
    DeflateContext& context = DeflateAt(level);
    z_stream& s = context.stream;
    // Forgets the previous piece, so this one cannot refer back to text that may not precede it in
    // the joined answer.
    deflateReset(&s);
    size_t from = out.size();
    // The bound of a whole stream plus room for the flush marker.
    out.resize(from + deflateBound(&s, static_cast<uLong>(text.size())) + 16);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data() + from);
    s.avail_out = static_cast<uInt>(out.size() - from);
    int rc = deflate(&s, Z_SYNC_FLUSH);
    // Unread input would mean a truncated piece, so it counts as a failure even when zlib reports
    // success.
    if (rc != Z_OK || s.avail_in != 0)
        throw std::runtime_error("deflate could not compress a piece");
    out.resize(out.size() - s.avail_out);
}

void Compressor::AppendDeflateEnd(std::string& out) {
    // A final block of the fixed code holding only its end code.
    out.append("\x03\x00", 2);
}

} // namespace pixora::server
