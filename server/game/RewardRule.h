#pragma once

#include <string>
#include <string_view>

namespace pixora::server {

// One line of a map's reward table: a reward kind, its weight in the draw,
// the quantity range, and how many of it the map holds (cap 0 = unlimited).
struct RewardRule {
    static constexpr std::string_view aurCode = "aur";
    static constexpr std::string_view luckyCode = "lucky";
    static constexpr std::string_view jamCode = "jam";
    static constexpr std::string_view fruitCode = "fruit";
    static constexpr std::string_view emptyCode = "empty";

    int id = 0;
    std::string name; // the text players see: "Aur Coin", "Lucky Coin", "Jam", "Fruit", "Empty"
    std::string code;
    int cap = 0;
    int prob = 0;
    int low = 1;
    int high = 1;
    int left = 0;

    bool Capped() const { return cap > 0; }
    bool operator==(const RewardRule&) const = default;
};

} // namespace pixora::server
