/*
 * Accepts loopback connections on one thread and gives each a worker thread that reads requests,
 * records them and writes the scripted answers. Serve owns the workers, Handle runs one
 * connection, and ReadRequest and Next supply it with a request and the answer to it. The mutex
 * guards the scripts, their positions, the fallback and the recorded requests, since tests and
 * workers use them at once. The stopping flag ends the waits: polls and pauses are cut into short
 * slices that check it, so the destructor can join promptly.
 */
#include "tests/support/ScriptedServer.h"

#include "engine/AsciiCase.h"
#include "engine/http/HttpStatus.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace pixora {
namespace {

// Every read waits at most this long, so a stuck client cannot hang a test.
constexpr int ioTimeoutMs = 5000;

// One send may take only part of the data, so it loops over the rest. MSG_NOSIGNAL turns a client
// that hung up into an error return; without it SIGPIPE could end the test program.
void SendAll(int connection, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

} // namespace

ScriptedServer::Answer ScriptedServer::Json(int status, std::string body) {
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.headers.emplace_back("Content-Type", "application/json");
    return answer;
}

ScriptedServer::Answer ScriptedServer::Drop() {
    Answer answer;
    answer.drop = true;
    return answer;
}

ScriptedServer::ScriptedServer() {
    fallback.status = 404;
    fallback.body = R"({"detail":"Not Found"})";
    listener = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below finds out which.
    address.sin_port = 0;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0)
        throw std::runtime_error("ScriptedServer: cannot listen on loopback");
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    // Started last, because Serve uses the listener at once and clients need the port.
    thread = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
    // The order matters: the flag lets Serve and its workers finish, the join waits for them, and
    // only then is the listener they poll closed.
    stopping = true;
    thread.join();
    close(listener);
}

std::string ScriptedServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

void ScriptedServer::Script(const std::string& target, std::vector<Answer> answers) {
    std::lock_guard lock(mutex);
    scripts[target] = std::move(answers);
    // A new script for a target starts from its first answer, however many were served before.
    served[target] = 0;
}

void ScriptedServer::SetFallback(Answer answer) {
    std::lock_guard lock(mutex);
    fallback = std::move(answer);
}

std::vector<ScriptedServer::Received> ScriptedServer::Requests() const {
    std::lock_guard lock(mutex);
    return received;
}

size_t ScriptedServer::Count(const std::string& target) const {
    std::lock_guard lock(mutex);
    size_t n = 0;
    for (const auto& r : received)
        n += r.target == target ? 1 : 0;
    return n;
}

ScriptedServer::Answer ScriptedServer::Next(const std::string& target) {
    std::lock_guard lock(mutex);
    auto it = scripts.find(target);
    if (it == scripts.end() || it->second.empty())
        return fallback;
    size_t& index = served[target];
    // The index stops at the last answer. With two answers, requests 1, 2 and 3 see indexes 0, 1
    // and min(2, 1) = 1. The answer is returned by value, so it stays valid if Script replaces the
    // list once the lock is released.
    const Answer& answer = it->second[std::min(index, it->second.size() - 1)];
    ++index;
    return answer;
}

void ScriptedServer::Serve() {
    std::vector<Worker> workers;
    while (!stopping) {
        pollfd pfd{listener, POLLIN, 0};
        // Waits at most 20 ms for a client, so that stopping is noticed without a new connection.
        if (poll(&pfd, 1, 20) <= 0)
            continue;
        int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        ++accepted;
        // Joins workers that have finished, so threads do not pile up over a long test. The flag
        // is set as a worker's last step, so this join hardly waits.
        std::erase_if(workers, [](Worker& w) {
            if (!*w.done)
                return false;
            w.thread.join();
            return true;
        });
        // Shared by the thread and its Worker entry, because the entry moves when the vector grows
        // or is erased from.
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers.push_back(Worker{std::thread([this, connection, done] {
                                     Handle(connection);
                                     close(connection);
                                     *done = true;
                                 }),
                                 done});
    }
    // Workers use this object, so none may outlive Serve, which the destructor waits for.
    for (Worker& w : workers)
        w.thread.join();
}

void ScriptedServer::Pause(int ms) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Sleeps in 2 ms slices, so a long scripted delay does not hold up the destructor.
    while (!stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool ScriptedServer::ReadMore(int connection, std::string& into) const {
    // Short polls, so a kept-alive connection waiting for its next request
    // does not hold up the server's end.
    for (int waited = 0; waited < ioTimeoutMs && !stopping; waited += 20) {
        pollfd pfd{connection, POLLIN, 0};
        int ready = poll(&pfd, 1, 20);
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        char buffer[16384];
        ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        // Zero means the client closed its side, a negative value an error; both end the
        // connection.
        if (n <= 0)
            return false;
        into.append(buffer, static_cast<size_t>(n));
        return true;
    }
    return false;
}

void ScriptedServer::Handle(int connection) {
    // Carries bytes read past one request over to the next round of the loop.
    std::string data;
    while (true) {
        Received request;
        if (!ReadRequest(connection, data, request))
            return;
        const std::string target = request.target;
        {
            // Recorded before the answer goes out, so a client that has its answer can rely on
            // Requests() and Count() including that request.
            std::lock_guard lock(mutex);
            received.push_back(std::move(request));
        }
        Answer answer = Next(target);
        if (answer.delayMs > 0)
            Pause(answer.delayMs);
        if (answer.drop)
            return;
        // Read once per answer, so the Connection header and the decision to close agree even if a
        // test switches keep-alive meanwhile.
        const bool open = keepAlive;
        std::string reason =
            answer.reason.empty() ? std::string(HttpStatus::ReasonPhrase(answer.status)) : answer.reason;
        std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason + "\r\n";
        for (const auto& [name, value] : answer.headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        out += open ? "\r\n" : "Connection: close\r\n\r\n";
        // A stalled body of 11 bytes goes out as 5 and then 6, while Content-Length already says
        // 11, so the client knows more is due. An empty body never stalls.
        const size_t firstPart = answer.stallMs > 0 ? answer.body.size() / 2 : answer.body.size();
        out.append(answer.body, 0, firstPart);
        SendAll(connection, out);
        if (firstPart < answer.body.size()) {
            Pause(answer.stallMs);
            SendAll(connection, answer.body.substr(firstPart));
        }
        if (!open)
            return;
    }
}

bool ScriptedServer::ReadRequest(int connection, std::string& data, Received& request) const {
    size_t headerEnd;
    // A head may arrive in several pieces, so the search is repeated after each read until the
    // blank line turns up.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (!ReadMore(connection, data))
            return false;
    }
    std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    size_t space1 = first.find(' ');
    size_t space2 = first.find(' ', space1 + 1);
    request.method = first.substr(0, space1);
    // In "GET /sync HTTP/1.1" the spaces are at 3 and 9, so the target is the 5 characters from
    // position 4.
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    // A request without headers has no line break in head; starting at its end skips the loop.
    size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        size_t end = head.find("\r\n", at);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(at, end - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t valueAt = line.find_first_not_of(' ', colon + 1);
            // Header names ignore case in HTTP, so lower case gives one key to look up. A repeated
            // header keeps its last value.
            request.headers[AsciiLowered(line.substr(0, colon))] =
                valueAt == std::string::npos ? "" : line.substr(valueAt);
        }
        at = end + 2;
    }
    // Without a Content-Length the body counts as empty.
    size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end())
        length = std::stoul(it->second);
    // The read that completed the head may have brought part or all of the body along.
    std::string body = data.substr(headerEnd + 4);
    while (body.size() < length) {
        if (!ReadMore(connection, body))
            return false;
    }
    request.body = body.substr(0, length);
    // What follows this request's body is the start of the next one.
    data = body.substr(length);
    return true;
}

} // namespace pixora
