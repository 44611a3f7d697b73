#pragma once

#include <string>
#include <string_view>

namespace pixora::server::test {

// A plain TCP connection to a local port, for requests no HTTP client
// sends: bodies dribbled a byte at a time, endless chunked bodies, many
// idle connections.
class RawConnection {
public:
    RawConnection() = default;
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    ~RawConnection();

    bool Open(int port);
    // False once the peer closed or reset the connection.
    bool Send(std::string_view bytes);
    // Reads one answer (headers and a Content-Length body); empty when the
    // connection closed first or nothing came within `timeoutMs`.
    std::string ReadAnswer(int timeoutMs = 5000);
    // What came next (first what a ReadAnswer left over); empty when the
    // connection closed or nothing came within `timeoutMs`.
    std::string ReadSome(int timeoutMs = 5000);
    // Whether the peer closed the connection within `timeoutMs`.
    bool ClosedWithin(int timeoutMs);

private:
    bool WaitReadable(int timeoutMs);

    int fd = -1;
    std::string pending;
};

} // namespace pixora::server::test
