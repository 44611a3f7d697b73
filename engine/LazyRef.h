#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"

#include <string_view>

namespace pixora {

// A reference to a lazy part of a template (or a component inside it). Reading
// it builds the part if it was not built yet, so holders see the same thing as
// a plain reference to a part that always existed. Reads empty when the owner
// of the slot is gone.
template <class T> class LazyRef {
public:
    LazyRef() = default;
    // The part in `slot` of `owner`; for a component type, the first such
    // component in the part (at `path` below the part's root when given; the
    // path text must outlive the reference, e.g. a literal).
    LazyRef(GameObject* owner, uint16_t slot, const char* path = nullptr)
        : owner(owner), slot(slot), path(path) {}

    T* Get() const {
        GameObject* holder = owner.Get();
        if (!holder)
            return nullptr;
        GameObject* part = holder->LazyChild(slot);
        if (part && path)
            part = part->Find(path);
        if (!part)
            return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return part;
        else
            return part->GetComponentInChildren<T>(true);
    }
    // True when the part exists now (without building it).
    bool IsBuilt() const {
        GameObject* holder = owner.Get();
        return holder && holder->IsLazyChildBuilt(slot);
    }
    // Showing builds the part; hiding a part that was never built changes
    // nothing, since it is hidden already.
    void SetActive(bool value) const requires std::is_same_v<T, GameObject> {
        if (!value && !IsBuilt())
            return;
        if (GameObject* part = Get())
            part->SetActive(value);
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    Ref<GameObject> owner;
    uint16_t slot = 0;
    const char* path = nullptr;
};

} // namespace pixora
