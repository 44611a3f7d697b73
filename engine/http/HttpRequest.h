#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pixora {

enum class HttpMethod { Get, Post };

// One request as the transport sends it.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent only with POST; a POST without body sends an empty one.
    std::string body;
    // Called on the main thread (inside the transport's Poll) as the answer's
    // body arrives: bytes received so far and the announced length (0 when
    // none). Returning false ends the transfer as a network failure.
    std::function<bool(uint64_t received, uint64_t announced)> onProgress;
    // When set, the body of a success status is handed here piece by piece
    // as it arrives (on the main thread, inside Poll) instead of being kept
    // in the response, so a big answer is never held whole and an event
    // stream is read as it comes. Other statuses keep their body in the
    // response as usual. Returning false (or the owner being gone) ends the
    // transfer as a network failure.
    std::function<bool(std::string_view piece)> onPiece;
    // A long-lived answer (an event stream): the transport's time limit does
    // not end it, and it counts among HttpTransport::Streams.
    bool longLived = false;
    // Milliseconds onPiece may take in one Poll; past that the transfer waits
    // for the next Poll (its bytes wait in the socket), so reading a big
    // answer takes a slice of each frame. 0 = no limit.
    double pieceBudgetMs = 0;
    // The body is of no use to the caller (a load tool's players): it is read
    // off the wire as it comes, neither decoded nor kept, and the response's
    // body stays empty. The request goes out the same, Accept-Encoding too.
    bool dropBody = false;
    // Limit for the whole transfer in milliseconds; 0 = none.
    long timeoutMs = 0;
    // Limit for establishing the connection in milliseconds; 0 = the transport's.
    long connectTimeoutMs = 0;
    // A transfer slower than lowSpeedBytes per second for lowSpeedSeconds in a
    // row ends as a network failure (a stalled download); 0 = no such limit.
    long lowSpeedBytes = 0;
    long lowSpeedSeconds = 0;
};

} // namespace pixora
