/*
 * Holds one blocking TCP socket to the loopback address and cuts the byte stream it delivers into
 * HTTP answers. ReadAnswer collects bytes in `pending` and takes one answer off the front, so the
 * start of a following answer stays there for the next read. Receives wait in poll first, so a
 * timeout limits each wait for data, not the whole call. Open has to succeed before anything is
 * sent or read.
 */
#include "tests/server/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace pixora::server::test {

RawConnection::~RawConnection() {
    if (fd >= 0)
        ::close(fd);
}

bool RawConnection::Open(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// One send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a
// closed peer into an error return instead of a SIGPIPE that would end the test process.
bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool RawConnection::WaitReadable(int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

std::string RawConnection::ReadAnswer(int timeoutMs) {
    char chunk[16 * 1024];
    for (;;) {
        size_t headerEnd = pending.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            size_t length = 0;
            size_t at = pending.find("Content-Length: ");
            // A match beyond the headers belongs to a body or a later answer. Without a length the
            // answer ends at the blank line.
            if (at != std::string::npos && at < headerEnd)
                length = std::strtoul(pending.c_str() + at + 16, nullptr, 10);
            if (pending.size() >= headerEnd + 4 + length) {
                std::string answer = pending.substr(0, headerEnd + 4 + length);
                pending.erase(0, answer.size());
                return answer;
            }
        }
        if (!WaitReadable(timeoutMs))
            return {};
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return {};
        pending.append(chunk, static_cast<size_t>(n));
    }
}

std::string RawConnection::ReadSome(int timeoutMs) {
    if (!pending.empty())
        return std::exchange(pending, {});
    char chunk[16 * 1024];
    if (!WaitReadable(timeoutMs))
        return {};
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    return n > 0 ? std::string(chunk, static_cast<size_t>(n)) : std::string();
}

// Data that still arrives is thrown away, and each chunk starts the timeout anew.
bool RawConnection::ClosedWithin(int timeoutMs) {
    char chunk[4096];
    for (;;) {
        if (!WaitReadable(timeoutMs))
            return false;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return true;
    }
}

} // namespace pixora::server::test
