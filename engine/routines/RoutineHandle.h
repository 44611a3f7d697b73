#pragma once

#include <cstdint>

namespace pixora {

// Names one started routine so it can be stopped on its own; an empty handle
// (a routine that could not start, or already ended) stops nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id(id) {}
    uint64_t Id() const { return id; }
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;

private:
    uint64_t id = 0;
};

} // namespace pixora
