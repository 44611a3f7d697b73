#pragma once

#include "server/game/GameError.h"

#include <utility>
#include <variant>

namespace pixora::server {

// The result of a game operation: a value, or the reason it was refused.
template <class T> class Outcome {
public:
    Outcome(T value) : state(std::move(value)) {}
    Outcome(GameError error) : state(std::move(error)) {}

    bool Ok() const { return state.index() == 0; }
    explicit operator bool() const { return Ok(); }
    T& Value() { return std::get<0>(state); }
    const T& Value() const { return std::get<0>(state); }
    const GameError& Error() const { return std::get<1>(state); }

private:
    std::variant<T, GameError> state;
};

} // namespace pixora::server
