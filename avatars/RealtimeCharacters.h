#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"
#include "engine/Template.h"
#include "protocol/records/UsersOnMap.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pixora {

class GameObject;
class RuntimeCharacterControl;

// The avatars of the other players on the map, rebuilt from every applied
// sync answer: each player within the range band around the own avatar (or
// every listed player while "show all" is on) stands on the corner of the
// cell of his newest position.
//
// A rebuild keeps the avatars it already has: a player drawn last time keeps
// his avatar, a newcomer takes one that is no longer needed, and only when
// none is left is a new one made. Avatars nobody needs wait hidden under the
// avatars' parent. So a sync answer of a thousand players reuses a thousand
// avatars instead of destroying and making them every 3 s.
class RealtimeCharacters : public SceneSingleton<RealtimeCharacters> {
public:
    // The index of a player's newest position in map_pos.
    static constexpr size_t newestPosition = 4;

    // --- Set in the scene. ---
    std::shared_ptr<const Template> characterTemplate;
    Ref<GameObject> charactersParent;
    int32_t maxPixelRange = 26;

    // --- State. ---
    // The avatars drawn for the last applied answer, in list order.
    std::vector<Ref<GameObject>> createdUsers;
    bool showAllUsers = false;

    // Rebuilds the drawn avatars from the map hub's usersOnMap.
    void CreateUsersOptimized();
    // Switches "show all players" and rebuilds.
    void CreateAllUsers(bool show);
    // Within the band and not the player himself.
    bool IsInView(const UsersOnMap& usersData) const;
    // Within maxPixelRange rows of the own row or columns of the own column.
    bool UserInView(const UsersOnMap& usersData) const;
    static bool IsBetweenRange(float thisValue, float value1, float value2);
    void CreateUser(const UsersOnMap& usersData);
    void AddCreatedUser(GameObject& user);
    // Takes back every drawn avatar (they wait for the next rebuild).
    void DestroyLastUsers();

    // How many avatars exist, drawn or waiting (for tests and benchmarks).
    size_t AvatarCount() const;

private:
    // Whether an entry can be placed at all; logs once when it cannot.
    bool Placeable(const UsersOnMap& usersData) const;
    GameObject* TakeAvatar(int32_t userId);
    void Rebuild(bool all);
    void PutAway();

    // The avatars of the last rebuild by player while a rebuild runs: taken
    // back (released), claimed by players drawn again (lastByUser), and
    // those nobody uses (spare).
    std::unordered_map<int32_t, Ref<GameObject>> released;
    std::unordered_map<int32_t, Ref<GameObject>> lastByUser;
    std::vector<Ref<GameObject>> spare;
    // Players whose entry was too short to draw, already logged.
    mutable std::unordered_set<int32_t> shortWarned;
};

} // namespace pixora
