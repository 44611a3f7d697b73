#pragma once

#include "protocol/records/UsersOnMap.h"

#include <string_view>
#include <vector>

namespace pixora {

// Brings the players a client holds up to a sync answer that lists only the
// players added or changed since the list the client holds, with the ids of
// those gone ("4,17").
class PlayersListMerge {
public:
    // held: the players held, which leave the list when left names them and
    // are replaced by (or joined by) the changed ones; the list ends in order
    // of id. A left text that is no list of ids changes nothing and returns
    // false.
    static bool Apply(std::vector<UsersOnMap>& held, std::vector<UsersOnMap>&& changed,
                      std::string_view left);
};

} // namespace pixora
