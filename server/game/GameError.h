/*
 * Describes a refusal as a kind for code to branch on and a text for the player. The static
 * functions build the pairs, and those without a parameter fix the wording of common refusals.
 */
#pragma once

#include <string>

namespace pixora::server {

// Why a request was refused. The detail is shown to players as is.
struct GameError {
    enum class Kind { BadInput, NotAuthenticated, Forbidden, NotFound, Conflict, TooMany };

    Kind kind = Kind::BadInput;
    std::string detail;

    static GameError BadInput(std::string detail) { return {Kind::BadInput, std::move(detail)}; }
    static GameError NotAuthenticated() { return {Kind::NotAuthenticated, "Not authenticated"}; }
    // Same kind as NotAuthenticated, so only the detail tells them apart. The text does not say
    // which of the two was wrong.
    static GameError WrongCredentials() { return {Kind::NotAuthenticated, "Wrong user name or password"}; }
    static GameError Forbidden(std::string detail) { return {Kind::Forbidden, std::move(detail)}; }
    static GameError NotFound(std::string detail) { return {Kind::NotFound, std::move(detail)}; }
    // One answer for unknown and unavailable maps, so callers do not reveal which it was.
    static GameError MapNotFound() { return {Kind::NotFound, "Map Not Found"}; }
    static GameError Conflict(std::string detail) { return {Kind::Conflict, std::move(detail)}; }
    static GameError TooMany(std::string detail) { return {Kind::TooMany, std::move(detail)}; }
};

} // namespace pixora::server
