#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace pixora {

// A reference to an object or component that reads as empty once the target is
// destroyed (or its scene unloaded). Fields that point at other scene objects,
// and static "instance" references, are Refs, so a stale one is a null check
// instead of a dangling pointer.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}            // NOLINT: implicit, like a pointer
    Ref(T* target) : target(target) { // NOLINT: implicit, like a pointer
        if (target)
            token = target->AliveToken();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)
        : Ref(o.Get()) {} // NOLINT: implicit upcast, like a pointer

    // The target, or nullptr once it is gone.
    T* Get() const { return token.expired() ? nullptr : target; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        target = nullptr;
        token.reset();
    }

private:
    T* target = nullptr;
    std::weak_ptr<const void> token;
};

} // namespace pixora
