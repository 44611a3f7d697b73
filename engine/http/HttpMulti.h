#pragma once

#include <unordered_map>

namespace pixora {

// One libcurl multi handle that several transports share: their transfers
// move on together and their kept-alive connections form one pool, so many
// transports cost a few descriptors instead of three or more each (a load
// tool's thousands of players). The owner calls Perform once a round, then
// each transport's Poll takes its own finished transfers. Not thread-safe:
// the transports of one multi are polled on one thread.
class HttpMulti {
public:
    // With `connections`, at most that many idle connections are kept for
    // reuse (libcurl closes the oldest beyond them).
    explicit HttpMulti(long connections = 0);
    ~HttpMulti();
    HttpMulti(const HttpMulti&) = delete;
    HttpMulti& operator=(const HttpMulti&) = delete;

    void* Handle() const { return multi; } // CURLM*
    // Moves every transfer on and notes the ones that finished.
    void Perform();
    // Whether the transfer of `easy` finished; its libcurl result goes to
    // `result`, its place among the finished ones (rising) to `order`, and
    // the note is dropped.
    bool TakeFinished(void* easy, int* result, unsigned long long* order);

private:
    struct Finished {
        int result = 0;
        unsigned long long order = 0;
    };
    void* multi = nullptr;
    std::unordered_map<void*, Finished> finished;
    unsigned long long count = 0;
};

} // namespace pixora
