/*
 * Moves objects to a target position over time. Add stores an entry and hands back a handle made
 * from its id; Step then advances the entries by the frame's delta, writes the eased position to
 * the object and ends those that are due through Finish. Finish only marks an entry as done, and
 * the sweep at the end of Step frees it.
 */
#include "engine/tween/TweenRunner.h"

#include "engine/GameObject.h"

#include <algorithm>

namespace pixora {
namespace {

// Elapsed time is a sum of frame deltas; a tween due within this margin ends now.
constexpr double endEpsilon = 1e-6;

} // namespace

Tween TweenRunner::Add(GameObject& target, Property property, Vector2 to, double duration, Ease ease) {
    auto e = std::make_unique<Entry>();
    e->id = nextId++;
    e->target = &target;
    e->property = property;
    e->to = to;
    e->duration = std::max(0.0, duration);
    e->ease = ease;
    entries.push_back(std::move(e));
    return Tween(entries.back()->id);
}

TweenRunner::Entry* TweenRunner::Find(uint64_t id) {
    for (auto& e : entries) {
        if (e->id == id)
            return e.get();
    }
    return nullptr;
}

Vector2 TweenRunner::Read(const Entry& e) const {
    const RectTransform& rect = e.target.Get()->Transform();
    switch (e.property) {
    case Property::Position:
        return rect.Position().XY();
    case Property::LocalPosition:
        return rect.LocalPosition().XY();
    case Property::AnchoredPosition:
        return rect.AnchoredPosition();
    }
    return {};
}

void TweenRunner::Apply(Entry& e, Vector2 v) {
    GameObject* target = e.target.Get();
    if (!target)
        return;
    RectTransform& rect = target->Transform();
    switch (e.property) {
    case Property::Position:
        rect.SetPosition({v.x, v.y, rect.Position().z});
        break;
    case Property::LocalPosition:
        rect.SetLocalPosition({v.x, v.y, rect.LocalPosition().z});
        break;
    case Property::AnchoredPosition:
        rect.SetAnchoredPosition(v);
        break;
    }
}

void TweenRunner::Finish(Entry& e, bool complete) {
    if (e.done)
        return;
    // Set before onComplete runs, so a Finish call on the same entry from that callback returns at
    // once.
    e.done = true;
    if (complete && e.target) {
        Apply(e, e.to);
        std::function<void()> fn = std::move(e.onComplete);
        if (fn)
            fn();
    }
}

void TweenRunner::Step(double dt) {
    // The count is taken once, so tweens added by a completion wait for the next Step.
    size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries[i];
        if (e.done)
            continue;
        if (!e.target) {
            e.done = true; // the target is gone: end without completing
            continue;
        }
        if (e.delay > 0) {
            e.delay -= dt;
            if (e.delay > endEpsilon)
                continue;
            e.delay = 0;
        }
        if (!e.started) {
            // The start is read here and not in Add, so a delayed tween leaves from wherever the
            // object stands when its delay ends.
            e.from = Read(e);
            e.started = true;
        }
        e.elapsed += dt;
        // A duration of 0 ends here for any dt from 0 up, which keeps it out of the division
        // below.
        if (e.elapsed + endEpsilon >= e.duration) {
            Finish(e, true);
            continue;
        }
        float t = static_cast<float>(e.elapsed / e.duration);
        Apply(e, Vector2::Lerp(e.from, e.to, Evaluate(e.ease, t)));
    }
    // Done entries go after the loop, since erasing inside it would shift the indices.
    std::erase_if(entries, [](const auto& e) { return e->done; });
}

size_t TweenRunner::Count() const {
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e->done; }));
}

void TweenRunner::Clear() {
    entries.clear();
}

} // namespace pixora
