#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace pixora {

// A list of handlers called in the order they were added. Handlers wired by a
// template or scene ("persistent") survive RemoveAllListeners, like handlers a
// scene editor sets; handlers added by code do not. Invoke walks a copy, so a
// handler may add or remove handlers, or destroy the widget that owns the event.
template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Handler handler) { return Add(std::move(handler), false); }
    int AddPersistentListener(Handler handler) { return Add(std::move(handler), true); }
    void RemoveListener(int id) {
        std::erase_if(listeners, [id](const Listener& l) { return l.id == id; });
    }
    // Removes every handler added by code.
    void RemoveAllListeners() {
        std::erase_if(listeners, [](const Listener& l) { return !l.persistent; });
    }
    size_t ListenerCount() const { return listeners.size(); }

    void Invoke(Args... args) const {
        if (listeners.empty())
            return;
        std::vector<Listener> snapshot = listeners;
        for (const Listener& l : snapshot)
            l.handler(args...);
    }

private:
    struct Listener {
        int id;
        bool persistent;
        Handler handler;
    };
    int Add(Handler handler, bool persistent) {
        int id = nextId++;
        listeners.push_back({id, persistent, std::move(handler)});
        return id;
    }

    std::vector<Listener> listeners;
    int nextId = 1;
};

} // namespace pixora
