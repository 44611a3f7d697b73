#pragma once

#include "server/game/Mining.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora::server {

// The versions a client holds of a map, so an answer can leave out what did
// not change. Both are opaque texts to the client and name their map, so a
// version of one map never passes for another's.
//
// - The map string's version is the map's cells version ("MAP:VERSION").
// - A mined-pixels answer is complete up to a moment of the game clock
//   ("MAP:MILLISECONDS"). A later answer since that version lists every pixel
//   that is not settled, and every settled one that started or ended at or
//   after it. A settled pixel never changes again, and a pixel starts no
//   earlier than it is asked for, ends no earlier than the moment its timer is
//   shortened (less a shortening), and is settled no earlier than it ends. So
//   the moment is taken far enough back that what was being committed when
//   the answer was read, and the pixels that had ended unsettled, come again:
//   some pixels come twice, none is missed.
class ChangeTokens {
public:
    // How far back of its read a mined-pixels answer says it is complete.
    static constexpr double pixelsMarginSeconds = 120.0;

    static std::string MapVersion(int mapId, int64_t cellsVersion);

    static std::string PixelsVersion(int mapId, double completeUpTo);
    // The moment of a version of this map's pixels, or none for a text that
    // is not one (another map's, a malformed one, one from the future).
    static std::optional<double> PixelsSince(std::string_view version, int mapId, double now);
    // The moment an answer read at `now` with these minings is complete up to.
    static double PixelsCompleteUpTo(const std::vector<Mining>& minings, double now);
    // Whether a later answer since `since` lists this mining.
    static bool ChangedSince(const Mining& mining, double since);
};

} // namespace pixora::server
