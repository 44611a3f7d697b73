#pragma once

#include "server/http/HttpSession.h"
#include "server/http/HttpSettings.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pixora::server {

// The network side of the server: one listening socket and every
// connection, served by events on a fixed number of threads however many
// connections are open. A connection does not hold a thread while it waits;
// a request holds one while its route runs. When descriptors run short, new
// connections are closed at once, so that the requests being answered keep
// the descriptors they need (the database's files among them).
class HttpEngine : public SessionHost {
public:
    // Runs a request's route and gives back its answer (see SessionHost).
    using Dispatcher = std::function<void(ApiRequest, Answered)>;

    HttpEngine(const HttpSettings& settings, Dispatcher dispatcher);
    ~HttpEngine() override;

    bool Bind(std::string* error);
    int Port() const { return port; }
    // Serves on `threads` threads (this one among them) until Stop.
    void Run();
    // Stops accepting, closes idle connections and lets the answers under
    // way finish; Run then returns. From any thread, also before Run.
    void Stop();

    const HttpSettings& Settings() const override { return settings; }
    std::shared_ptr<const HttpSettings> Current() const override;
    // Replaces what Current gives, from any thread; a connection uses it
    // for what it reads next.
    void SetCurrent(HttpSettings current);
    void Handle(ApiRequest req, Answered answered) override;
    AnswerBudget& Budget() override { return budget; }
    bool Stopping() const override { return stopRequested; }
    void Opened(const std::shared_ptr<HttpSession>& session) override;
    void Closed(const HttpSession* session) override;

    size_t OpenConnections() const;

private:
    void Accept();
    void OnAccepted(boost::asio::ip::tcp::socket socket);
    void OnAcceptFailed(const boost::system::error_code& ec);
    void TakeBacklog();
    void CloseListener();

    HttpSettings settings;
    mutable std::mutex currentMutex;
    std::shared_ptr<const HttpSettings> current;
    Dispatcher dispatcher;
    // Before the event loop: connections left in it at its end are
    // destroyed with it and still tell this engine and use the TLS context.
    mutable std::mutex mutex;
    std::condition_variable ended;
    std::unordered_map<const HttpSession*, std::weak_ptr<HttpSession>> sessions;
    std::atomic<bool> stopRequested{false};
    bool running = false;
    std::unique_ptr<boost::asio::ssl::context> tls;

    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer pause;
    int port = 0;
    size_t maxConnections = 0;
    int spareDescriptor = -1;
    std::chrono::steady_clock::time_point lastRefusalLog;
    // Last: the connections it holds go before everything they use.
    AnswerBudget budget;
};

} // namespace pixora::server
