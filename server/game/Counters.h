#pragma once

namespace pixora::server {

// What a player holds: energy jams, the two coin kinds and fruits.
struct Counters {
    int jam = 0;
    int coinAur = 0;
    int coinLucky = 0;
    int fruit = 0;

    bool operator==(const Counters&) const = default;
};

} // namespace pixora::server
