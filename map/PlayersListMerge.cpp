/*
 * Updates a held player list from a list of changes: players who left and old entries of changed
 * players are removed in one pass, then the new entries are added and the list sorted by user id.
 * The ids are parsed before held is touched, so a malformed text returns false and leaves it as it
 * was.
 */
#include "map/PlayersListMerge.h"

#include <algorithm>
#include <charconv>

namespace pixora {
namespace {

// "4,17" gives 4 and 17, and an empty text gives no ids; "4,", "4,,17" and "4 ,17" fail.
bool ReadIds(std::string_view text, std::vector<int32_t>& ids) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        int32_t id = 0;
        auto [next, error] = std::from_chars(p, end, id);
        if (error != std::errc() || (next != end && *next != ','))
            return false;
        ids.push_back(id);
        p = next == end ? end : next + 1;
        if (p == end && next != end)
            return false; // a separator at the very end
    }
    return true;
}

} // namespace

bool PlayersListMerge::Apply(std::vector<UsersOnMap>& held, std::vector<UsersOnMap>&& changed,
                             std::string_view left) {
    std::vector<int32_t> gone;
    if (!ReadIds(left, gone))
        return false;
    // Without the changed ids among those removed, a changed player would be listed twice.
    for (UsersOnMap& entry : changed)
        gone.push_back(entry.user_id);
    std::sort(gone.begin(), gone.end());
    std::erase_if(
        held, [&](const UsersOnMap& u) { return std::binary_search(gone.begin(), gone.end(), u.user_id); });
    held.insert(held.end(), std::make_move_iterator(changed.begin()), std::make_move_iterator(changed.end()));
    std::stable_sort(held.begin(), held.end(),
                     [](const UsersOnMap& a, const UsersOnMap& b) { return a.user_id < b.user_id; });
    return true;
}

} // namespace pixora
