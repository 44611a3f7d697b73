#include "bots/SocketLoop.h"

#include "engine/Log.h"
#include "engine/http/HttpMulti.h"

#include <curl/curl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace pixora::bots {
namespace {

constexpr int eventsPerWait = 256;

// An epoll entry names its handle and socket, so an event needs no look-up.
uint64_t Key(uint32_t index, int socket) {
    return (static_cast<uint64_t>(index) << 32) | static_cast<uint32_t>(socket);
}

} // namespace

SocketLoop::SocketLoop() : epoll(epoll_create1(EPOLL_CLOEXEC)) {
    if (epoll < 0)
        Log::Error(std::string("bots: no epoll set: ") + std::strerror(errno));
}

SocketLoop::~SocketLoop() {
    for (const auto& w : watched) {
        CURLM* handle = static_cast<CURLM*>(w->multi->Handle());
        curl_multi_setopt(handle, CURLMOPT_SOCKETFUNCTION, nullptr);
        curl_multi_setopt(handle, CURLMOPT_TIMERFUNCTION, nullptr);
    }
    if (epoll >= 0)
        close(epoll);
}

double SocketLoop::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SocketLoop::Watch(HttpMulti& multi) {
    auto entry = std::make_unique<Watched>();
    entry->loop = this;
    entry->multi = &multi;
    entry->index = static_cast<uint32_t>(watched.size());
    CURLM* handle = static_cast<CURLM*>(multi.Handle());
    curl_multi_setopt(handle, CURLMOPT_SOCKETFUNCTION, &SocketLoop::OnSocket);
    curl_multi_setopt(handle, CURLMOPT_SOCKETDATA, entry.get());
    curl_multi_setopt(handle, CURLMOPT_TIMERFUNCTION, &SocketLoop::OnTimer);
    curl_multi_setopt(handle, CURLMOPT_TIMERDATA, entry.get());
    watched.push_back(std::move(entry));
    timers.Resize(watched.size());
}

// libcurl says which events of a socket it waits for; the socket's data
// marks whether the epoll set has it already.
int SocketLoop::OnSocket(void*, int socket, int what, void* user, void* socketData) {
    auto& w = *static_cast<Watched*>(user);
    const int epoll = w.loop->epoll;
    CURLM* handle = static_cast<CURLM*>(w.multi->Handle());
    if (what == CURL_POLL_REMOVE) {
        // The socket may be closed already, which took it out of the set.
        epoll_ctl(epoll, EPOLL_CTL_DEL, socket, nullptr);
        return 0;
    }
    epoll_event event{};
    event.events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
    event.data.u64 = Key(w.index, socket);
    const bool known = socketData != nullptr;
    if (epoll_ctl(epoll, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket, &event) != 0) {
        // A socket number libcurl reused after closing its last one is new to the set.
        const int retried = epoll_ctl(epoll, known ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, socket, &event);
        if (retried != 0) {
            Log::Error(std::string("bots: a socket could not be watched: ") + std::strerror(errno));
            return -1; // libcurl fails the transfers on it
        }
    }
    if (!known)
        curl_multi_assign(handle, socket, &w);
    return 0;
}

int SocketLoop::OnTimer(void*, long timeoutMs, void* user) {
    auto& w = *static_cast<Watched*>(user);
    w.deadline = timeoutMs < 0 ? WakeQueue::never : Now() + static_cast<double>(timeoutMs) / 1000.0;
    w.loop->timers.At(w.index, w.deadline);
    return 0;
}

void SocketLoop::Act(Watched& w, int socket, int events) {
    int running = 0;
    curl_multi_socket_action(static_cast<CURLM*>(w.multi->Handle()), socket, events, &running);
    if (!w.acted) {
        w.acted = true;
        acted.push_back(w.index);
    }
}

void SocketLoop::Wait(double maxSeconds) {
    const double now = Now();
    const double until = std::min(now + std::max(0.0, maxSeconds), timers.Next());
    // Rounded up: waking before the time only to wait again would spin.
    const int timeoutMs = static_cast<int>(std::min(60000.0, std::ceil(std::max(0.0, until - now) * 1000.0)));
    epoll_event events[eventsPerWait];
    const int count = epoll >= 0 ? epoll_wait(epoll, events, eventsPerWait, timeoutMs) : 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t index = static_cast<uint32_t>(events[i].data.u64 >> 32);
        const int socket = static_cast<int>(static_cast<uint32_t>(events[i].data.u64));
        const uint32_t e = events[i].events;
        int mask = 0;
        if (e & (EPOLLIN | EPOLLHUP))
            mask |= CURL_CSELECT_IN;
        if (e & EPOLLOUT)
            mask |= CURL_CSELECT_OUT;
        if (e & EPOLLERR)
            mask |= CURL_CSELECT_ERR;
        if (index < watched.size())
            Act(*watched[index], socket, mask);
    }
    size_t index = 0;
    const double after = Now();
    while (timers.TakeDue(after, &index)) {
        Watched& w = *watched[index];
        if (w.deadline <= after) {
            w.deadline = WakeQueue::never;
            Act(w, CURL_SOCKET_TIMEOUT, 0);
        } else {
            timers.At(index, w.deadline);
        }
    }
    for (uint32_t i : acted) {
        watched[i]->acted = false;
        watched[i]->multi->NoteFinished();
    }
    acted.clear();
}

} // namespace pixora::bots
