#pragma once

#include "engine/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pixora {

class GameObject;

// Steps every tween once a frame (the tween pass) by the frame's game delta.
class TweenRunner {
public:
    enum class Property { Position, LocalPosition, AnchoredPosition };

    Tween Add(GameObject& target, Property property, Vector2 to, double duration, Ease ease);
    void Step(double deltaSeconds);
    size_t Count() const;
    void Clear();

    // Used by Tween handles.
    struct Entry;
    Entry* Find(uint64_t id);
    void Finish(Entry& e, bool complete);

    struct Entry {
        uint64_t id;
        Ref<GameObject> target;
        Property property;
        Vector2 from;
        Vector2 to;
        double duration;
        double delay = 0.0;
        double elapsed = 0.0;
        Ease ease;
        std::function<void()> onComplete;
        bool started = false;
        bool done = false;
    };

private:
    void Apply(Entry& e, Vector2 value);
    Vector2 Read(const Entry& e) const;

    // Entries stay put while a completion adds tweens.
    std::vector<std::unique_ptr<Entry>> entries;
    uint64_t nextId = 1;
};

} // namespace pixora
