#pragma once

#include <functional>
#include <unordered_map>

namespace pixora {

// One libcurl multi handle that several transports share: their transfers
// move on together and their kept-alive connections form one pool, so many
// transports cost a few descriptors instead of three or more each (a load
// tool's thousands of players). The owner calls Perform once a round, then
// each transport's Poll takes its own finished transfers. A loop that waits
// on the handle's sockets itself (libcurl's socket interface, never mixed
// with Perform) calls NoteFinished after each action instead, and learns
// from the finished hook which transports have something to take, so it
// polls only those. Not thread-safe: the transports of one multi are polled
// on one thread.
class HttpMulti {
public:
    // With `connections`, at most that many idle connections are kept for
    // reuse (libcurl closes the oldest beyond them); with `open`, at most that
    // many are open at once, and further transfers wait for one.
    explicit HttpMulti(long connections = 0, long open = 0);
    ~HttpMulti();
    HttpMulti(const HttpMulti&) = delete;
    HttpMulti& operator=(const HttpMulti&) = delete;

    void* Handle() const { return multi; } // CURLM*
    // Puts the transfer of `easy` (a CURL*) on the handle for `transport`,
    // which the finished hook names; 0 or libcurl's CURLMcode.
    int Add(void* easy, const void* transport);
    // Takes the transfer off the handle, with any note of it.
    void Remove(void* easy);
    // Moves every transfer on and notes the ones that finished.
    void Perform();
    // Notes the transfers that finished in the actions since the last call.
    void NoteFinished();
    // Whether the transfer of `easy` finished; its libcurl result goes to
    // `result`, its place among the finished ones (rising) to `order`, and
    // the note is dropped.
    bool TakeFinished(void* easy, int* result, unsigned long long* order);
    // Runs with the transport of each transfer as it is noted finished.
    void OnFinished(std::function<void(const void* transport)> hook) { onFinished = std::move(hook); }

private:
    struct Transfer {
        const void* transport = nullptr;
        bool done = false;
        int result = 0;
        unsigned long long order = 0;
    };
    void* multi = nullptr;
    std::unordered_map<void*, Transfer> transfers;
    unsigned long long count = 0;
    std::function<void(const void*)> onFinished;
};

} // namespace pixora
