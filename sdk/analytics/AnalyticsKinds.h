#pragma once

#include <string_view>

namespace pixora {

// What happened to an ad, for ad events.
enum class AdAction { Clicked, Shown, FailedToShow, Loaded };
// The ad kinds analytics knows.
enum class AdKind { RewardedVideo, Interstitial };
// Whether a resource event gives (source) or takes (sink).
enum class ResourceFlow { Source, Sink };

// The wire names of the events' fields ("clicked", "rewarded_video", "sink", ...).
constexpr std::string_view AdActionName(AdAction action) {
    switch (action) {
    case AdAction::Clicked:
        return "clicked";
    case AdAction::Shown:
        return "shown";
    case AdAction::FailedToShow:
        return "failed_to_show";
    case AdAction::Loaded:
        break;
    }
    return "loaded";
}

constexpr std::string_view AdKindName(AdKind kind) {
    return kind == AdKind::RewardedVideo ? "rewarded_video" : "interstitial";
}

constexpr std::string_view ResourceFlowName(ResourceFlow flow) {
    return flow == ResourceFlow::Source ? "source" : "sink";
}

} // namespace pixora
