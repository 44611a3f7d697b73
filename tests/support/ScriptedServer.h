#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pixora {

// A loopback HTTP/1.1 server that answers from a script, for the faults a
// real server never produces: error statuses, garbage bodies, slow answers,
// dropped connections. Each connection is served on a thread of its own (so a
// slow answer holds back no other) and closed after one answer, unless
// keep-alive is on: then a connection serves request after request until the
// client closes it or a dropped answer closes it without a word, as a server
// does that times out kept-alive connections.
class ScriptedServer {
public:
    struct Answer {
        int status = 200;
        std::string reason; // empty: the standard phrase
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        // Close the connection without answering (a network failure).
        bool drop = false;
        // Wait this long (real time) before answering or dropping.
        int delayMs = 0;
        // Send the head and the first half of the body, then wait this long
        // (real time) before the rest: a download caught half way.
        int stallMs = 0;
    };

    struct Received {
        std::string method;
        std::string target;                         // path and query, e.g. "/sync"
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };

    static Answer Json(int status, std::string body);
    static Answer Drop();

    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int Port() const { return port; }
    // "http://127.0.0.1:<port>/"
    std::string BaseUrl() const;

    // Answers for one target, used in order; the last one then repeats.
    void Script(const std::string& target, std::vector<Answer> answers);
    // The answer for targets without a script (404 by default).
    void SetFallback(Answer answer);
    // Keep connections open between answers (off by default).
    void SetKeepAlive(bool on) { keepAlive = on; }
    // Connections accepted so far.
    size_t Connections() const { return accepted; }

    std::vector<Received> Requests() const;
    size_t Count(const std::string& target) const;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void Serve();
    void Handle(int connection);
    // Reads one request from the connection into request; false when the
    // connection closed or stayed silent.
    bool ReadRequest(int connection, std::string& data, Received& request) const;
    // Waits (bounded, and no longer than the server runs) for more bytes.
    bool ReadMore(int connection, std::string& into) const;
    Answer Next(const std::string& target);
    // Sleeps up to ms, less when the server is stopping.
    void Pause(int ms) const;

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> keepAlive{false};
    std::atomic<size_t> accepted{0};
    mutable std::mutex mutex;
    std::map<std::string, std::vector<Answer>> scripts;
    std::map<std::string, size_t> served;
    Answer fallback;
    std::vector<Received> received;
    std::thread thread;
};

} // namespace pixora
