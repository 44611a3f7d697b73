/*
 * Picks a content coding from an Accept-Encoding value and writes a response in it, joining
 * compressed pieces instead of compressing the whole. Choose yields a Kind, and Encode with that
 * Kind emits the body first and then the parts in order. Parts with shared text bring their
 * compressed bytes and checksums along, while other text is compressed on the spot at the cheap
 * level. For gzip and deflate, DeflateRun gathers the checksums and the length that the trailers
 * draw on.
 */
#include "server/http/ContentCoding.h"

#include "server/http/Compressor.h"
#include "server/http/HeaderMap.h"

#include <zlib.h>

#include <charconv>
#include <cstdint>

namespace pixora::server {
namespace {

// Ignores case in a only, so b must be given in lower case.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

// Whether a member of the list ("gzip;q=0.5") allows its coding: any q but 0.
bool Allowed(std::string_view parameters) {
    size_t at = parameters.find("q=");
    if (at == std::string_view::npos)
        return true;
    // "0.5" has a character besides 0 and the dot, so it is allowed; "0.00" has none and is
    // refused.
    std::string_view q = TrimHeaderSpace(parameters.substr(at + 2));
    // "0", "0.", "0.0", "0.00", "0.000" are the forms of zero.
    return !(q.size() >= 1 && q[0] == '0' && q.find_first_not_of("0.") == std::string_view::npos);
}

// Two byte orders are needed because gzip writes its trailer lowest byte first and zlib highest
// byte first: 0x01020304 comes out as 04 03 02 01 here and as 01 02 03 04 from PutBig32.
void PutLittle32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void PutBig32(std::string& out, uint32_t value) {
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

uint32_t Crc(std::string_view text) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

uint32_t Adler(std::string_view text) {
    return static_cast<uint32_t>(
        adler32(1, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// The content as deflate pieces, with the checksums of the whole.
struct DeflateRun {
    // The starting values 0 and 1 are the CRC-32 and Adler-32 of empty input, which combining has
    // to start from.
    uint32_t crc = 0;
    uint32_t adler = 1;
    uint64_t size = 0;

    void Add(std::string& out, std::string_view own, const SharedText* shared) {
        std::string_view text = shared ? std::string_view(shared->Text()) : own;
        if (text.empty())
            return;
        auto length = static_cast<z_off_t>(text.size());
        if (shared) {
            out.append(shared->Deflate());
            // Combining needs only the piece's checksum and length, so shared text is not read
            // again. Pieces must be added in output order, since the result depends on it.
            crc = static_cast<uint32_t>(crc32_combine(crc, shared->Crc32(), length));
            adler = static_cast<uint32_t>(adler32_combine(adler, shared->Adler32(), length));
        } else {
            Compressor::AppendDeflate(out, text, Compressor::cheapDeflate);
            crc = static_cast<uint32_t>(crc32_combine(crc, Crc(text), length));
            adler = static_cast<uint32_t>(adler32_combine(adler, Adler(text), length));
        }
        size += text.size();
    }
};

} // namespace

ContentCoding::Kind ContentCoding::Choose(std::string_view acceptEncoding) {
    bool zstd = false, gzip = false, deflate = false;
    while (!acceptEncoding.empty()) {
        size_t comma = acceptEncoding.find(',');
        std::string_view member = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        size_t semicolon = member.find(';');
        std::string_view name = TrimHeaderSpace(member.substr(0, semicolon));
        bool allowed = semicolon == std::string_view::npos || Allowed(member.substr(semicolon + 1));
        if (!allowed)
            continue;
        if (SameName(name, "zstd"))
            zstd = true;
        else if (SameName(name, "gzip") || SameName(name, "x-gzip") || name == "*")
            gzip = true;
        else if (SameName(name, "deflate"))
            deflate = true;
    }
    // Weights are not compared, only a zero matters: "gzip;q=1, zstd;q=0.1" gives zstd. An empty
    // list gives Identity.
    return zstd ? Kind::Zstd : gzip ? Kind::Gzip : deflate ? Kind::Deflate : Kind::Identity;
}

std::string_view ContentCoding::Name(Kind kind) {
    switch (kind) {
    case Kind::Gzip:
        return "gzip";
    case Kind::Deflate:
        return "deflate";
    case Kind::Zstd:
        return "zstd";
    case Kind::Identity:
        break;
    }
    return {};
}

std::string ContentCoding::Encode(Kind kind, const ApiResponse& res) {
    if (kind == Kind::Identity)
        return res.parts.empty() ? res.body : res.Content();
    std::string out;
    if (kind == Kind::Zstd) {
        // Empty text is skipped, so it adds no frame.
        if (!res.body.empty())
            Compressor::AppendZstd(out, res.body, Compressor::cheapZstd);
        for (const BodyPart& part : res.parts) {
            if (part.shared)
                out.append(part.shared->Zstd());
            else if (!part.text.empty())
                Compressor::AppendZstd(out, part.text, Compressor::cheapZstd);
        }
        return out;
    }
    // The gzip header below holds zero bytes, so its length is given explicitly; without it the
    // view would end after three bytes.
    bool gzip = kind == Kind::Gzip;
    // gzip: magic, deflate, no flags, no time, no extra flags, Unix.
    // zlib: deflate with a 32 KiB window, no dictionary, fastest level.
    out.append(gzip ? std::string_view("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10)
                    : std::string_view("\x78\x01", 2));
    DeflateRun run;
    run.Add(out, res.body, nullptr);
    for (const BodyPart& part : res.parts)
        run.Add(out, part.text, part.shared.get());
    // The pieces hold no final block, so a decoder needs this end before the trailer, even when
    // there was no content.
    Compressor::AppendDeflateEnd(out);
    if (gzip) {
        PutLittle32(out, run.crc);
        // The gzip length field is the size modulo 2^32, which the cast gives.
        PutLittle32(out, static_cast<uint32_t>(run.size));
    } else {
        PutBig32(out, run.adler);
    }
    return out;
}

} // namespace pixora::server
