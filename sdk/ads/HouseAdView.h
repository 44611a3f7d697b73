#pragma once

#include "sdk/ads/AdUnit.h"

#include <string>

namespace pixora {

// Where the ad layer draws its ads: a full-screen panel of the scene. The
// view reports back through HouseAds (countdown over, clicked, closed).
class HouseAdView {
public:
    virtual ~HouseAdView() = default;
    // Shows an ad of that unit. A rewarded video counts down lockSeconds and
    // may be closed at any time; an interstitial may be closed after lockSeconds.
    virtual void Present(AdUnit unit, const std::string& placement, double lockSeconds) = 0;
    // Hides the ad without reporting (the layer has already finished it).
    virtual void Dismiss() = 0;
};

} // namespace pixora
