#pragma once

#include "server/http/AnswerBudget.h"
#include "server/http/AnswerEncoding.h"
#include "server/http/ApiRequest.h"
#include "server/http/HttpSettings.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <functional>
#include <memory>

namespace pixora::server {

// What a connection needs from the server that accepted it.
class SessionHost {
public:
    using Answered = std::function<void(AnswerEncoding::Encoded)>;

    virtual ~SessionHost() = default;
    virtual const HttpSettings& Settings() const = 0;
    // The settings as the last reload left them; only the ones a reload
    // changes (the trusted proxies among them) are read from it.
    virtual std::shared_ptr<const HttpSettings> Current() const = 0;
    // Answers a request, at once or later from another thread: `answered`
    // runs once with the answer as it goes on the wire.
    virtual void Handle(ApiRequest req, Answered answered) = 0;
    // The bound on the answers of every connection together.
    virtual AnswerBudget& Budget() = 0;
    virtual bool Stopping() const = 0;
    // A connection tells when it opens and when it is gone.
    virtual void Opened(const std::shared_ptr<class HttpSession>& session) = 0;
    virtual void Closed(const HttpSession* session) = 0;
};

// One kept-alive connection, served by events on a strand of its own: read
// a request (a deadline for the wait and one for the request), hand it to
// the host (once the host's budget of answers has room), and when its answer
// comes back write it (with a deadline), then read the next one: a
// connection never has more than one answer queued, and a pipelined request
// is not read while the answer before it waits. A
// body above the limit is refused with 413 as soon as it passes the limit,
// and the connection is closed without reading the rest of it.
class HttpSession {
public:
    virtual ~HttpSession() = default;
    // Starts serving an accepted socket, over TLS when `tls` is given.
    static void Serve(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context* tls, SessionHost& host);
    // Closes the connection if it waits for a request; a request being
    // answered is finished first.
    virtual void StopIfIdle() = 0;
};

} // namespace pixora::server
