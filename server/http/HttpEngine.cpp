/*
 * Accepts connections on one listening socket and runs the event loop that serves them. Bind
 * prepares TLS and the listener, Run serves until the loop runs out of work, and Stop drains it.
 * Accepting, its retry timer and the stop work share the listener's strand, while every connection
 * gets a strand of its own. The session map, the running flag and the end of Run are guarded by
 * one mutex, which must not be held while a session may be destroyed, because its destructor calls
 * Closed.
 */
#include "server/http/HttpEngine.h"

#include "engine/Log.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace pixora::server {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// Descriptors kept free for everything but connections: the database and
// its journal, temporary files, the threads' own.
constexpr size_t reservedDescriptors = 128;

// A soft limit of 1024 leaves 896 connections. Up to 256, taking off the reserve would leave too
// little or nothing, so half is used: 200 gives 100. An unlimited or unreadable limit gives
// 1048576.
size_t ConnectionLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    size_t soft = static_cast<size_t>(limit.rlim_cur);
    return soft > 2 * reservedDescriptors ? soft - reservedDescriptors : soft / 2;
}

} // namespace

HttpEngine::HttpEngine(const HttpSettings& settings, Dispatcher dispatcher)
    : settings(settings), current(std::make_shared<const HttpSettings>(settings)),
      dispatcher(std::move(dispatcher)), acceptor(net::make_strand(io)), pause(acceptor.get_executor()),
      budget(settings.maxQueuedAnswerBytes) {}

// The caller gets a snapshot that stays valid and unchanged after SetCurrent puts another in its
// place.
std::shared_ptr<const HttpSettings> HttpEngine::Current() const {
    std::lock_guard lock(currentMutex);
    return current;
}

// Only the snapshot changes. The settings member keeps its starting values, so whatever is read
// through Settings(), such as the timeouts, stays the same while the server runs.
void HttpEngine::SetCurrent(HttpSettings fresh) {
    auto made = std::make_shared<const HttpSettings>(std::move(fresh));
    std::lock_guard lock(currentMutex);
    current = std::move(made);
}

HttpEngine::~HttpEngine() {
    Stop();
    if (spareDescriptor >= 0)
        ::close(spareDescriptor);
}

// Must succeed before Run: after a failure the listener is not open, and Run returns at once.
bool HttpEngine::Bind(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // Naming either file asks for TLS, so one without the other fails here instead of serving
    // plain text.
    if (!settings.certFile.empty() || !settings.keyFile.empty()) {
        try {
            tls = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
            tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                             net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                             net::ssl::context::no_tlsv1_1);
            tls->use_certificate_chain_file(settings.certFile);
            tls->use_private_key_file(settings.keyFile, net::ssl::context::pem);
        } catch (const std::exception&) {
            // A null context means plain connections to Serve, so a half-configured one is not
            // kept.
            tls.reset();
            return fail("cannot use the TLS certificate " + settings.certFile + " with key " +
                        settings.keyFile);
        }
    }
    boost::system::error_code ec;
    tcp::endpoint endpoint;
    net::ip::address address = net::ip::make_address(settings.host, ec);
    if (!ec) {
        endpoint = tcp::endpoint(address, static_cast<unsigned short>(settings.port));
    } else {
        tcp::resolver resolver(io);
        auto found = resolver.resolve(settings.host, std::to_string(settings.port), ec);
        if (ec || found.empty())
            return fail("cannot listen on " + settings.host + ":" + std::to_string(settings.port));
        endpoint = found.begin()->endpoint();
    }
    acceptor.open(endpoint.protocol(), ec);
    // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
    if (!ec)
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(SOMAXCONN, ec);
    if (ec) {
        acceptor.close(ec);
        return fail("cannot listen on " + settings.host + ":" + std::to_string(settings.port));
    }
    // With port 0 in the settings the system picks one, so the real number is read back.
    port = acceptor.local_endpoint(ec).port();
    maxConnections = ConnectionLimit();
    spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return true;
}

void HttpEngine::Run() {
    {
        // Checking and setting under the mutex leaves Stop two cases: it sees running and waits,
        // or it came first and Run never serves. In the second case the work Stop posted has no
        // loop to run it, so the listener is closed here.
        std::lock_guard lock(mutex);
        if (stopRequested || !acceptor.is_open()) {
            CloseListener();
            return;
        }
        running = true;
    }
    // Must come before the loops start: io.run returns immediately when no work is pending.
    Accept();
    auto loop = [this] {
        for (;;) {
            // An exception from a handler leaves io.run but does not stop the context, so this
            // thread goes back in and the other connections carry on.
            try {
                io.run();
                return;
            } catch (const std::exception& e) {
                Log::Error(std::string("server: the event loop failed: ") + e.what());
            }
        }
    };
    std::vector<std::thread> others;
    // Counting starts at 1 because the calling thread serves too: 4 threads means 3 extra ones,
    // and 0 or less still leaves the caller.
    for (int i = 1; i < std::max(1, settings.threads); ++i)
        others.emplace_back(loop);
    loop();
    for (std::thread& t : others)
        t.join();
    {
        std::lock_guard lock(mutex);
        running = false;
    }
    ended.notify_all();
}

void HttpEngine::Stop() {
    {
        std::lock_guard lock(mutex);
        // A repeated call returns at once if Run is not active; otherwise it waits for the end
        // like the first. The caller must not be one of Run's own threads, since Run ends only
        // after they do.
        if (stopRequested.exchange(true) && !running)
            return;
    }
    // On the listener's strand, which also runs the accepting.
    net::post(acceptor.get_executor(), [this] {
        TakeBacklog();
        CloseListener();
        // Sessions are collected under the lock but told and released outside it. Dropping the
        // last reference under it would call Closed and lock the same mutex twice.
        std::vector<std::shared_ptr<HttpSession>> open;
        {
            std::lock_guard lock(mutex);
            for (auto& [key, weak] : sessions)
                if (auto session = weak.lock())
                    open.push_back(std::move(session));
        }
        for (auto& session : open)
            session->StopIfIdle();
    });
    // Requests in flight get the drain timeout to be answered; then the loop
    // is ended whatever is left.
    std::unique_lock lock(mutex);
    if (!running)
        return;
    Log::Info("server: draining " + std::to_string(sessions.size()) + " connections, for at most " +
              std::to_string(settings.drainTimeoutSeconds) + " s");
    // The wait gives up the mutex, so sessions can still register and leave during the drain.
    if (!ended.wait_for(lock, std::chrono::seconds(settings.drainTimeoutSeconds),
                        [this] { return !running; })) {
        Log::Warning("server: " + std::to_string(sessions.size()) +
                     " connections were still busy after the drain timeout; they are cut off");
        io.stop();
        ended.wait(lock, [this] { return !running; });
    }
}

void HttpEngine::TakeBacklog() {
    // Connections the kernel completed but nobody accepted yet would be
    // reset with the listener: their clients sent their requests already, so
    // they are taken and answered like the others.
    if (!acceptor.is_open())
        return;
    boost::system::error_code ec;
    // Without blocking, an empty queue makes accept return an error, which ends the loop. Serve
    // registers the session before it returns, so the limit is checked against a current count.
    acceptor.non_blocking(true, ec);
    while (!ec && OpenConnections() < maxConnections) {
        tcp::socket socket(net::make_strand(io));
        acceptor.accept(socket, ec);
        if (ec)
            break;
        boost::system::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        HttpSession::Serve(std::move(socket), tls.get(), *this);
    }
}

void HttpEngine::CloseListener() {
    boost::system::error_code ignored;
    // Closing aborts the pending accept and cancelling ends a retry pause; neither starts another
    // accept, so the loop can run out of work.
    acceptor.close(ignored);
    pause.cancel();
}

void HttpEngine::Accept() {
    // One accept is pending at a time, and its handler runs on the listener's strand. The new
    // socket's separate strand keeps one connection's handlers from overlapping.
    acceptor.async_accept(net::make_strand(io),
                          [this](const boost::system::error_code& ec, tcp::socket socket) {
                              if (ec)
                                  return OnAcceptFailed(ec);
                              OnAccepted(std::move(socket));
                          });
}

void HttpEngine::OnAccepted(tcp::socket socket) {
    // A connection accepted as the server stops is served all the same (its
    // client sent its request already); no other is taken after it.
    const bool more = !stopRequested && acceptor.is_open();
    if (OpenConnections() >= maxConnections) {
        auto now = std::chrono::steady_clock::now();
        // At most one warning in ten seconds. The time needs no lock because only the accept
        // handlers, on the listener's strand, touch it.
        if (now - lastRefusalLog > std::chrono::seconds(10)) {
            lastRefusalLog = now;
            Log::Warning("server: " + std::to_string(maxConnections) +
                         " connections are open, the most the open-file limit allows; new ones are closed");
        }
        boost::system::error_code ignored;
        socket.close(ignored);
        if (more)
            Accept();
        return;
    }
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    HttpSession::Serve(std::move(socket), tls.get(), *this);
    if (more)
        Accept();
}

void HttpEngine::OnAcceptFailed(const boost::system::error_code& ec) {
    if (ec == net::error::operation_aborted || stopRequested || !acceptor.is_open())
        return;
    if (ec == net::error::no_descriptors || ec == boost::system::errc::too_many_files_open_in_system) {
        // The waiting connection is taken with the spare descriptor and
        // closed, so that it is refused instead of waiting in the queue.
        if (spareDescriptor >= 0) {
            ::close(spareDescriptor);
            int taken = ::accept(acceptor.native_handle(), nullptr, nullptr);
            if (taken >= 0)
                ::close(taken);
            // Another thread may have taken the freed descriptor; the spare is then -1 and the
            // next failure skips this step.
            spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
        auto now = std::chrono::steady_clock::now();
        if (now - lastRefusalLog > std::chrono::seconds(10)) {
            lastRefusalLog = now;
            Log::Warning("server: out of file descriptors; new connections are closed");
        }
    } else {
        Log::Warning("server: accepting a connection failed: " + ec.message());
    }
    // A short pause, so that a lasting failure does not spin.
    pause.expires_after(std::chrono::milliseconds(50));
    pause.async_wait([this](const boost::system::error_code& waited) {
        if (!waited)
            Accept();
    });
}

void HttpEngine::Handle(ApiRequest req, Answered answered) {
    // The event loop keeps running while an answer is made elsewhere, so a
    // stop lets it go out.
    auto busy = std::make_shared<net::executor_work_guard<net::io_context::executor_type>>(io.get_executor());
    // The callback owns the guard, so the loop has work until the dispatcher lets go of the
    // callback. The session's answered function hands the answer to its own strand before that.
    dispatcher(std::move(req), [busy, answered = std::move(answered)](AnswerEncoding::Encoded encoded) {
        answered(std::move(encoded));
    });
}

void HttpEngine::Opened(const std::shared_ptr<HttpSession>& session) {
    std::lock_guard lock(mutex);
    // A weak pointer, so the map does not keep a finished connection alive.
    sessions[session.get()] = session;
}

// Called from the session's destructor, when no shared pointer can be had any more; hence the
// plain address as key.
void HttpEngine::Closed(const HttpSession* session) {
    std::lock_guard lock(mutex);
    sessions.erase(session);
}

size_t HttpEngine::OpenConnections() const {
    // Takes the mutex itself, so code that already holds it, like the log lines in Stop, reads the
    // map's size directly.
    std::lock_guard lock(mutex);
    return sessions.size();
}

} // namespace pixora::server
