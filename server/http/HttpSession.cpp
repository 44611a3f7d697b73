#include "server/http/HttpSession.h"

#include "engine/Log.h"
#include "server/http/AnswerEncoding.h"
#include "server/http/TrustedProxies.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace pixora::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

constexpr size_t headerLimit = 16 * 1024;
// After a refused body, at most this much more of it is read (and thrown
// away) so that the refusal reaches a client still sending, then the
// connection is closed.
constexpr size_t drainLimit = 64 * 1024;
// An event stream whose reader lets this much pile up is too slow to follow
// its map: it is ended (the client falls back to its sync and reconnects)
// instead of being buffered without bound.
constexpr size_t streamQueueLimit = 256 * 1024;
// A comment line this often keeps proxies from closing a quiet stream and
// finds readers that are gone.
constexpr int heartbeatSeconds = 15;

template <class Stream>
class Session : public HttpSession, public EventSink, public std::enable_shared_from_this<Session<Stream>> {
public:
    template <class... Args>
    Session(SessionHost& host, Args&&... args)
        : host(host), stream(std::forward<Args>(args)...), heartbeat(stream.get_executor()) {
        boost::system::error_code ec;
        auto endpoint = Lowest().socket().remote_endpoint(ec);
        if (!ec)
            remote = endpoint.address().to_string();
    }
    ~Session() override {
        if (opening && opening->detach)
            opening->detach(this);
        host.Closed(this);
    }

    void Deliver(std::shared_ptr<const std::string> event) override {
        net::post(stream.get_executor(),
                  [self = this->shared_from_this(), event = std::move(event)]() mutable {
                      self->Queue(std::move(event));
                  });
    }

    void End() override {
        net::post(stream.get_executor(), [self = this->shared_from_this()] { self->EndStream(); });
    }

    void Start() {
        host.Opened(this->shared_from_this());
        const std::shared_ptr<const HttpSettings> current = host.Current();
        if (current->proxyProtocol && current->trustedProxies.Trusts(remote)) {
            Lowest().expires_after(std::chrono::seconds(Settings().readTimeoutSeconds));
            return net::dispatch(stream.get_executor(),
                                 [self = this->shared_from_this()] { self->ReadProxyLine(); });
        }
        Begin();
    }

private:
    // The PROXY line a trusted load balancer opens its connection with,
    // read a byte at a time so that not a byte past it (a TLS handshake or
    // the first request) is taken from the stream.
    void ReadProxyLine() {
        Lowest().async_read_some(
            net::buffer(&proxyByte, 1), [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                if (ec || n != 1)
                    return self->Lowest().close();
                self->proxyLine.push_back(self->proxyByte);
                if (self->proxyLine.ends_with("\r\n")) {
                    self->proxyLine.resize(self->proxyLine.size() - 2);
                    std::optional<std::string> source = TrustedProxies::ProxyLineSource(self->proxyLine);
                    if (!source) {
                        Log::Warning("server: connection from proxy " + self->remote +
                                     " closed: it did not open with a PROXY line");
                        return self->Lowest().close();
                    }
                    if (!source->empty())
                        self->remote = *source;
                    std::string().swap(self->proxyLine);
                    return self->Begin();
                }
                if (self->proxyLine.size() >= TrustedProxies::maxProxyLine) {
                    Log::Warning("server: connection from proxy " + self->remote +
                                 " closed: its PROXY line is too long");
                    return self->Lowest().close();
                }
                self->ReadProxyLine();
            });
    }

    void Begin() {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            net::dispatch(stream.get_executor(), [self = this->shared_from_this()] { self->ReadHeader(); });
        } else {
            Lowest().expires_after(std::chrono::seconds(Settings().readTimeoutSeconds));
            stream.async_handshake(ssl::stream_base::server,
                                   [self = this->shared_from_this()](beast::error_code ec) {
                                       if (ec)
                                           return self->Close();
                                       self->ReadHeader();
                                   });
        }
    }

public:
    void StopIfIdle() override {
        net::post(stream.get_executor(), [self = this->shared_from_this()] {
            if (self->streamOpen)
                return self->EndStreamWithHint();
            // A request whose first bytes came already is read and answered
            // (its read timeout bounds that); a connection waiting for its
            // next request is closed.
            if (self->waiting && !self->RequestUnderWay())
                self->Lowest().cancel();
        });
    }

private:
    const HttpSettings& Settings() const { return host.Settings(); }
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream); }

    // Whether bytes of a request came (read already, or waiting in the
    // socket).
    bool RequestUnderWay() {
        beast::error_code ec;
        return buffer.size() > 0 || Lowest().socket().available(ec) > 0;
    }

    void ReadHeader() {
        // While the server stops, a connection's first request is still read
        // (its client sent it before the listener closed); a next one only
        // when it came already.
        const bool idleAtStop = host.Stopping() && !RequestUnderWay();
        if (idleAtStop && served > 0)
            return Close();
        parser.emplace();
        parser->header_limit(headerLimit);
        parser->body_limit(Settings().maxBodyBytes);
        waiting = true;
        auto timeout =
            std::chrono::seconds(served == 0 ? Settings().readTimeoutSeconds : Settings().keepAliveSeconds);
        // A connection that has sent nothing when the stop comes (taken from
        // the backlog, say) gets a moment for bytes on their way, not a whole
        // read timeout of the drain.
        if (idleAtStop)
            timeout = std::min(timeout, std::chrono::seconds(1));
        Lowest().expires_after(timeout);
        http::async_read_header(stream, buffer, *parser,
                                [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                    self->waiting = false;
                                    self->OnHeader(ec);
                                });
    }

    void OnHeader(beast::error_code ec) {
        if (ec)
            return OnReadError(ec);
        // The whole request, body included, must come within the read
        // timeout: a client sending a byte now and then is cut off.
        Lowest().expires_after(std::chrono::seconds(Settings().readTimeoutSeconds));
        // A request without a body is complete with its header, and there is nothing more to read.
        if (parser->is_done())
            return Answer();
        auto expect = parser->get().find(http::field::expect);
        if (expect != parser->get().end() && beast::iequals(expect->value(), "100-continue")) {
            // Static, because the buffer only refers to the text, which must outlive the
            // asynchronous write. The client may hold back its body until this arrives.
            static const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
            return net::async_write(stream, net::buffer(goOn),
                                    [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                        if (ec)
                                            return self->Close();
                                        self->ReadBody();
                                    });
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(stream, buffer, *parser,
                         [self = this->shared_from_this()](beast::error_code ec, size_t) {
                             if (ec)
                                 return self->OnReadError(ec);
                             self->Answer();
                         });
    }

    // Exceeded limits get a status of their own. A timeout, a cancelled read or a lost peer closes
    // without an answer, and what remains, such as malformed HTTP, gets 400.
    void OnReadError(beast::error_code ec) {
        if (ec == http::error::body_limit)
            return Refuse(413, "Request body is too large");
        if (ec == http::error::header_limit)
            return Refuse(431, "Request headers are too large");
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == net::error::operation_aborted || ec == net::error::connection_reset ||
            ec == net::error::eof || ec == ssl::error::stream_truncated || ec == http::error::partial_message)
            return Close();
        Refuse(400, "Bad Request");
    }

    // The request as the routes see it; the parser gives up its body.
    ApiRequest TakeRequest() {
        auto& message = parser->get();
        ApiRequest req;
        req.method = std::string(message.method_string());
        std::string_view target(message.target().data(), message.target().size());
        const size_t question = target.find('?');
        req.path = std::string(target.substr(0, question));
        if (question != std::string_view::npos)
            req.query = std::string(target.substr(question + 1));
        std::vector<std::string_view> forwardedFor;
        for (const auto& field : message) {
            req.headers.emplace(std::string(field.name_string()), std::string(field.value()));
            if (beast::iequals(field.name_string(), "X-Forwarded-For"))
                forwardedFor.emplace_back(field.value().data(), field.value().size());
        }
        req.body = std::move(message.body());
        req.remote_addr = host.Current()->trustedProxies.ClientOf(remote, forwardedFor);
        return req;
    }

    void Answer() {
        ++served;
        keepAlive = parser->get().keep_alive() && served < Settings().keepAliveMaxRequests;
        // No deadline while the answer is made: it is the server's to give.
        Lowest().expires_never();
        // Over the budget of answers in all, the request waits for its turn.
        if (host.Budget().Reserve([self = this->shared_from_this()] {
                net::post(self->stream.get_executor(), [self] { self->Dispatch(); });
            }))
            Dispatch();
    }

    void Dispatch() {
        host.Handle(TakeRequest(), [self = this->shared_from_this()](AnswerEncoding::Encoded encoded) {
            // Back on the connection's strand, whichever thread answered.
            net::dispatch(self->stream.get_executor(), [self, encoded = std::move(encoded)]() mutable {
                self->budgeted = std::max<size_t>(1, encoded.OwnedBytes());
                self->host.Budget().Made(self->budgeted);
                if (encoded.stream && encoded.status == 200)
                    return self->OpenStream(std::move(encoded.stream));
                self->Send(std::move(encoded), self->keepAlive && !self->host.Stopping());
            });
        });
    }

    // A refusal of the HTTP layer itself; the connection closes after it.
    void Refuse(int status, std::string_view detail) {
        // Must be set before the answer is sent, because Close reads it to decide whether to
        // drain.
        refused = true;
        Send(AnswerEncoding::Refusal(status, detail), false);
    }

    void Send(AnswerEncoding::Encoded encoded, bool keepAlive) {
        if (!encoded.parts.empty())
            return SendParts(std::move(encoded), keepAlive);
        answer = {};
        answer.version(Version());
        answer.result(static_cast<unsigned>(encoded.status));
        for (auto& [name, value] : encoded.headers)
            answer.insert(name, value);
        answer.body() = std::move(encoded.body);
        answer.keep_alive(keepAlive);
        answer.prepare_payload();
        Lowest().expires_after(std::chrono::seconds(Settings().writeTimeoutSeconds));
        http::async_write(stream, answer,
                          [self = this->shared_from_this(), keepAlive](beast::error_code ec, size_t) {
                              self->Written(ec, keepAlive);
                          });
    }

    // The header, then the body and the parts as they are kept.
    void SendParts(AnswerEncoding::Encoded encoded, bool keepAlive) {
        head = {};
        head.version(Version());
        head.result(static_cast<unsigned>(encoded.status));
        for (auto& [name, value] : encoded.headers)
            head.insert(name, value);
        head.keep_alive(keepAlive);
        head.content_length(encoded.ContentSize());
        ownBody = std::move(encoded.body);
        parts = std::move(encoded.parts);
        pieces.clear();
        pieces.push_back(net::buffer(ownBody));
        for (const BodyPart& part : parts)
            pieces.push_back(net::buffer(part.Text()));
        headWriter.emplace(head);
        Lowest().expires_after(std::chrono::seconds(Settings().writeTimeoutSeconds));
        http::async_write_header(
            stream, *headWriter, [self = this->shared_from_this(), keepAlive](beast::error_code ec, size_t) {
                if (ec)
                    return self->Written(ec, keepAlive);
                net::async_write(self->stream, self->pieces, [self, keepAlive](beast::error_code ec, size_t) {
                    self->Written(ec, keepAlive);
                });
            });
    }

    // The stream's header: no length, the events follow until either end
    // closes; then the hub's events in order (see MapEventHub).
    void OpenStream(std::shared_ptr<StreamOpening> streamOpening) {
        opening = std::move(streamOpening);
        streamOpen = true;
        ownBody = (Version() == 10 ? "HTTP/1.0" : "HTTP/1.1") +
                  std::string(" 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
                              "X-Accel-Buffering: no\r\nConnection: close\r\n\r\n");
        Lowest().expires_after(std::chrono::seconds(Settings().writeTimeoutSeconds));
        net::async_write(stream, net::buffer(ownBody),
                         [self = this->shared_from_this()](beast::error_code ec, size_t) {
                             if (self->budgeted > 0)
                                 self->host.Budget().Released(std::exchange(self->budgeted, 0));
                             std::string().swap(self->ownBody);
                             if (ec || self->streamEnded)
                                 return self->EndStream();
                             self->Lowest().expires_never();
                             self->attached = true;
                             self->opening->attach(self);
                             self->WatchReader();
                             self->Beat();
                             // A stream opened after the stop began (its request was being
                             // answered then) ends at once with the reconnect hint.
                             if (self->host.Stopping())
                                 self->EndStreamWithHint();
                         });
    }

    void Queue(std::shared_ptr<const std::string> event) {
        if (streamEnded || endAfterWrite)
            return;
        if (outboxBytes + event->size() > streamQueueLimit) {
            Log::Info("server: an event stream of " + remote + " fell behind; it is ended");
            return EndStream();
        }
        outboxBytes += event->size();
        outbox.push_back(std::move(event));
        if (!writingEvents)
            WriteEvents();
    }

    // Everything queued goes out in one write; what comes meanwhile waits
    // for the next.
    void WriteEvents() {
        if (outbox.empty() || streamEnded) {
            writingEvents = false;
            return;
        }
        writingEvents = true;
        sending.assign(std::make_move_iterator(outbox.begin()), std::make_move_iterator(outbox.end()));
        outbox.clear();
        pieces.clear();
        for (const auto& event : sending)
            pieces.push_back(net::buffer(*event));
        Lowest().expires_after(std::chrono::seconds(Settings().writeTimeoutSeconds));
        net::async_write(stream, pieces, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            for (const auto& event : self->sending)
                self->outboxBytes -= event->size();
            self->sending.clear();
            self->writingEvents = false;
            if (ec || self->streamEnded) {
                self->EndStream();
                return self->Close();
            }
            self->Lowest().expires_never();
            if (self->endAfterWrite && self->outbox.empty())
                return self->EndStream();
            self->WriteEvents();
        });
    }

    // A client sends nothing on a stream; a read that ends means it is gone.
    void WatchReader() {
        stream.async_read_some(net::buffer(scratch),
                               [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                   if (ec)
                                       return self->EndStream();
                                   self->WatchReader();
                               });
    }

    void Beat() {
        heartbeat.expires_after(std::chrono::seconds(heartbeatSeconds));
        heartbeat.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (ec || self->streamEnded)
                return;
            static const auto comment = std::make_shared<const std::string>(":\n\n");
            self->Queue(comment);
            self->Beat();
        });
    }

    // The last lines of a stream the server ends on its stop: the standard
    // reconnect delay, spread over a few seconds so that the streams of a
    // stopped instance do not all come back to the others at once. Nothing
    // is queued after it.
    void EndStreamWithHint() {
        if (streamEnded || endAfterWrite || !attached)
            return EndStream();
        const int delayMs = 1000 + static_cast<int>(reinterpret_cast<uintptr_t>(this) / 64 % 4000);
        Queue(std::make_shared<const std::string>(
            ": the server is stopping; reconnect\nretry: " + std::to_string(delayMs) + "\n\n"));
        endAfterWrite = true;
        heartbeat.cancel();
        if (opening && opening->detach)
            opening->detach(this);
        if (!writingEvents)
            EndStream();
    }

    void EndStream() {
        if (streamEnded)
            return;
        streamEnded = true;
        heartbeat.cancel();
        if (opening && opening->detach)
            opening->detach(this);
        opening.reset();
        outbox.clear();
        if (!writingEvents)
            Close();
        else
            Lowest().cancel();
    }

    unsigned Version() const { return parser && parser->get().version() ? parser->get().version() : 11; }

    void Written(beast::error_code ec, bool keepAlive) {
        if (budgeted > 0)
            host.Budget().Released(std::exchange(budgeted, 0));
        // An idle connection keeps no answer: a string assigned an empty one
        // keeps its capacity, tens of kilobytes per connection.
        std::string().swap(answer.body());
        answer = {};
        headWriter.reset();
        std::string().swap(ownBody);
        parts.clear();
        pieces.clear();
        if (ec || !keepAlive)
            return Close();
        ReadHeader();
    }

    void Close() {
        // One second for the whole ending, whether TLS shutdown or draining; a peer that does not
        // respond cannot hold the connection longer.
        Lowest().expires_after(std::chrono::seconds(1));
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            beast::error_code ignored;
            // Ends only the sending side: the client sees the end of the answer while Drain can
            // still read.
            Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            if (refused)
                return Drain();
            Lowest().close();
        } else {
            // The socket is closed whatever the result, so a peer that skips its part of the TLS
            // shutdown does no harm.
            stream.async_shutdown(
                [self = this->shared_from_this()](beast::error_code) { self->Lowest().close(); });
        }
    }

    // Reads what a refused client still sends, up to a bound, so that it
    // sees the refusal instead of a reset.
    void Drain() {
        // Tested before each read of up to 4096 bytes, so 16 full reads reach the limit and the
        // total may pass it by less than one read.
        if (drained >= drainLimit)
            return Lowest().close();
        Lowest().async_read_some(net::buffer(scratch),
                                 [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                                     self->drained += n;
                                     if (ec)
                                         return self->Lowest().close();
                                     self->Drain();
                                 });
    }

    SessionHost& host;
    Stream stream;
    // The client's address: the socket's peer, or what the trusted proxy's
    // PROXY line named.
    std::string remote;
    std::string proxyLine;
    char proxyByte = 0;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    http::response<http::string_body> answer;
    // An answer with parts kept elsewhere (see SendParts).
    http::response<http::empty_body> head;
    std::optional<http::response_serializer<http::empty_body>> headWriter;
    std::string ownBody;
    std::vector<BodyPart> parts;
    std::vector<net::const_buffer> pieces;
    int served = 0;
    bool keepAlive = true;
    // The bytes of this connection's answer counted in the host's budget.
    size_t budgeted = 0;
    bool waiting = false;
    bool refused = false;
    size_t drained = 0;
    char scratch[4096];
    // An event stream, once a stream route opened one.
    std::shared_ptr<StreamOpening> opening;
    bool streamOpen = false;
    bool streamEnded = false;
    bool writingEvents = false;
    bool attached = false;
    bool endAfterWrite = false;
    std::vector<std::shared_ptr<const std::string>> outbox;
    std::vector<std::shared_ptr<const std::string>> sending;
    size_t outboxBytes = 0;
    net::steady_timer heartbeat;
};

} // namespace

// The local pointer is gone when this returns; from then on the pending handlers own the session.
void HttpSession::Serve(tcp::socket socket, ssl::context* tls, SessionHost& host) {
    if (tls) {
        auto session =
            std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(host, std::move(socket), *tls);
        session->Start();
    } else {
        auto session = std::make_shared<Session<beast::tcp_stream>>(host, std::move(socket));
        session->Start();
    }
}

} // namespace pixora::server
