/*
 * Holds one text and works out its compressed forms and checksums on first request, once each,
 * even when several threads ask together. Late callers wait in std::call_once for the first one.
 * Nothing changes after that, so the returned references can be read without a lock while the
 * object lives.
 */
#include "server/http/SharedText.h"

#include "server/http/Compressor.h"

#include <zlib.h>

namespace pixora::server {

SharedText::SharedText(std::string text, bool strong) : text(std::move(text)), strong(strong) {}

const std::string& SharedText::Zstd() const {
    std::call_once(zstdOnce, [this] {
        Compressor::AppendZstd(zstd, text, strong ? Compressor::sharedZstd : Compressor::cheapZstd);
        zstd.shrink_to_fit();
    });
    return zstd;
}

const std::string& SharedText::Deflate() const {
    std::call_once(deflateOnce, [this] {
        Compressor::AppendDeflate(deflate, text,
                                  strong ? Compressor::sharedDeflate : Compressor::cheapDeflate);
        deflate.shrink_to_fit();
    });
    return deflate;
}

uint32_t SharedText::Crc32() const {
    std::call_once(sumsOnce, [this] {
        // Both sums are made in one pass of the flag; 0 and 1 are the starting values zlib defines
        // for them.
        auto data = reinterpret_cast<const Bytef*>(text.data());
        crc = static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(text.size())));
        adler = static_cast<uint32_t>(adler32(1, data, static_cast<uInt>(text.size())));
    });
    return crc;
}

uint32_t SharedText::Adler32() const {
    // Called for its side effect: it fills in `adler` too.
    Crc32();
    return adler;
}

} // namespace pixora::server
