#pragma once

namespace pixora {

class HouseAds;
class ScriptDriver;

// The game's own headless-driver verbs, added to the engine's:
//   tap-cell ROW COL   taps the map cell at that row and column as a player
//                      would (it must be on screen, inside the map's mask).
//   ad-stock KIND on|off   puts rewarded videos ("rewarded") or interstitials
//                      ("interstitial") in or out of the house-ad layer's stock.
class GameDriverVerbs {
public:
    // ads may be null (the widget demo has no ad layer).
    static void Register(ScriptDriver& driver, HouseAds* ads);
};

} // namespace pixora
