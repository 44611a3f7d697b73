#pragma once

namespace pixora {

class ScriptDriver;

// The game's own headless-driver verbs, added to the engine's:
//   tap-cell ROW COL   taps the map cell at that row and column as a player
//                      would (it must be on screen, inside the map's mask).
class GameDriverVerbs {
public:
    static void Register(ScriptDriver& driver);
};

} // namespace pixora
