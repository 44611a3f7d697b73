#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace pixora::server {

// A piece of answer text that many answers carry (a part of a map string,
// a group of players on a map). Each compressed form is made the first time
// an answer needs it and then reused by every answer.
class SharedText {
public:
    // `strong`: compressed at the harder level, for text that changes seldom.
    SharedText(std::string text, bool strong);
    SharedText(const SharedText&) = delete;
    SharedText& operator=(const SharedText&) = delete;

    const std::string& Text() const { return text; }
    const std::string& Zstd() const;
    const std::string& Deflate() const;
    uint32_t Crc32() const;
    uint32_t Adler32() const;

private:
    std::string text;
    bool strong;
    mutable std::once_flag zstdOnce, deflateOnce, sumsOnce;
    mutable std::string zstd, deflate;
    mutable uint32_t crc = 0, adler = 0;
};

} // namespace pixora::server
