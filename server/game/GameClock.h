#pragma once

#include <functional>

namespace pixora::server {

// Now, in Unix seconds on the game clock (scaled when the server runs with a
// time scale). Injected, so the rules can be driven by a test's own clock.
using GameClock = std::function<double()>;

} // namespace pixora::server
