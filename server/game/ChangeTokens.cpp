/*
 * Turns versions into "MAP:NUMBER" text and back, and decides which minings a later answer
 * repeats.
 */
#include "server/game/ChangeTokens.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pixora::server {
namespace {

// "MAP:NUMBER" with the map's id; the number, or none.
std::optional<int64_t> NumberOf(std::string_view text, int mapId) {
    // The colon is part of the prefix, so map 1 does not accept "12:5".
    std::string prefix = std::to_string(mapId) + ":";
    if (!text.starts_with(prefix))
        return std::nullopt;
    text.remove_prefix(prefix.size());
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses an empty number, an overflow, trailing text and a negative value.
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

std::string ChangeTokens::MapVersion(int mapId, int64_t cellsVersion) {
    return std::to_string(mapId) + ":" + std::to_string(cellsVersion);
}

std::string ChangeTokens::PixelsVersion(int mapId, double completeUpTo) {
    // Rounding down keeps a moment from moving later, which could skip pixels: 12.3456 s becomes
    // 12345. Moments below zero become 0.
    auto ms = static_cast<int64_t>(std::floor(std::max(0.0, completeUpTo) * 1000.0));
    return std::to_string(mapId) + ":" + std::to_string(ms);
}

std::optional<double> ChangeTokens::PixelsSince(std::string_view version, int mapId, double now) {
    std::optional<int64_t> ms = NumberOf(version, mapId);
    if (!ms)
        return std::nullopt;
    double since = static_cast<double>(*ms) / 1000.0;
    if (since > now)
        return std::nullopt;
    return since;
}

double ChangeTokens::PixelsCompleteUpTo(const std::vector<Mining>& minings, double now) {
    double upTo = now - pixelsMarginSeconds;
    // A mining that has ended unsettled pulls the moment back: at now = 1000 with one ended at
    // 900, it is min(880, 780) = 780, so that mining still passes ChangedSince once settled.
    for (const Mining& m : minings)
        if (!m.settled)
            upTo = std::min(upTo, m.endsAt - pixelsMarginSeconds);
    return upTo;
}

bool ChangeTokens::ChangedSince(const Mining& m, double since) {
    return !m.settled || m.startsAt >= since || m.endsAt >= since;
}

} // namespace pixora::server
