/*
 * Turns the hub's player list into placed avatars, moving existing ones between pools on the way.
 * A rebuild files the drawn avatars by player in released, moves those of players drawn again to
 * lastByUser and the others to spare. CreateUser then takes an avatar from these pools for each
 * entry, or makes one, and places and names it. Whatever is left over ends up hidden in spare for
 * the next rebuild.
 */
#include "avatars/RealtimeCharacters.h"

#include "avatars/CharacterControl.h"
#include "avatars/NameTag.h"
#include "avatars/RuntimeCharacterControl.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "map/WebSystem.h"

#include <algorithm>
#include <string>

namespace pixora {

bool RealtimeCharacters::IsBetweenRange(float thisValue, float value1, float value2) {
    // Both ends count as inside, and the two bounds may come in either order.
    return std::min(value1, value2) <= thisValue && thisValue <= std::max(value1, value2);
}

// A cross: every player within R rows of the own row, in any column, and
// every player within R columns of the own column, in any row.
bool RealtimeCharacters::UserInView(const UsersOnMap& usersData) const {
    if (usersData.map_pos.size() <= newestPosition)
        return false;
    const UserPosCoordinates& p = usersData.map_pos[newestPosition];
    const CharacterControl* own = CharacterControl::Existing();
    // Without an own avatar the band lies around cell 0, 0.
    float cx = own ? static_cast<float>(own->currentX) : 0.0f;
    float cy = own ? static_cast<float>(own->currentY) : 0.0f;
    auto r = static_cast<float>(maxPixelRange);
    auto px = static_cast<float>(p.x);
    auto py = static_cast<float>(p.y);
    // With the own avatar at 500, 500 and a range of 26, a player at 520, 3 is in view by his row
    // alone, while one at 530, 530 matches neither band.
    return IsBetweenRange(px, cx, cx + r) || IsBetweenRange(py, cy, cy + r) ||
           IsBetweenRange(px, cx - r, cx) || IsBetweenRange(py, cy - r, cy);
}

bool RealtimeCharacters::IsInView(const UsersOnMap& usersData) const {
    const WebSystem* web = WebSystem::Existing();
    return UserInView(usersData) && (!web || usersData.user_id != web->userId);
}

bool RealtimeCharacters::Placeable(const UsersOnMap& usersData) const {
    if (usersData.map_pos.size() > newestPosition)
        return true;
    // Every rebuild (each sync) sees the same entry: one line per player.
    if (!shortWarned.insert(usersData.user_id).second)
        return false;
    Log::Warning("RealtimeCharacters: user " + std::to_string(usersData.user_id) + " has " +
                 std::to_string(usersData.map_pos.size()) + " positions, fewer than five; not drawn");
    return false;
}

void RealtimeCharacters::CreateUsersOptimized() {
    Rebuild(showAllUsers);
}

void RealtimeCharacters::CreateAllUsers(bool show) {
    showAllUsers = show;
    Rebuild(show);
}

// Players drawn again claim their own avatars first, so only the avatars of
// players who left go to the newcomers.
void RealtimeCharacters::Rebuild(bool all) {
    // Has to run before createdUsers is emptied, since it reads the avatars and their players from
    // there.
    DestroyLastUsers();
    createdUsers = {};
    const WebSystem* web = WebSystem::Existing();
    // These point into the hub's list, which must not change until the last CreateUser below has
    // run.
    std::vector<const UsersOnMap*> drawn;
    if (web) {
        for (const UsersOnMap& entry : web->usersOnMap)
            if (Placeable(entry) && (all || IsInView(entry)))
                drawn.push_back(&entry);
    }
    // A player listed twice claims his avatar once: the second entry no longer finds it in
    // released and is served like a newcomer.
    for (const UsersOnMap* entry : drawn)
        if (auto it = released.find(entry->user_id); it != released.end()) {
            lastByUser.insert(*it);
            released.erase(it);
        }
    // Only after every drawn player has claimed; done earlier, a newcomer could take the avatar of
    // someone still on the map.
    for (auto& [userId, avatar] : released)
        spare.push_back(avatar);
    released.clear();
    createdUsers.reserve(drawn.size());
    for (const UsersOnMap* entry : drawn)
        CreateUser(*entry);
    PutAway();
}

// The drawn avatars go back by player, so the next rebuild finds each
// player's own avatar where it stands.
void RealtimeCharacters::DestroyLastUsers() {
    for (const Ref<GameObject>& avatar : createdUsers) {
        GameObject* object = avatar.Get();
        if (!object)
            continue;
        const auto* control = object->GetComponent<RuntimeCharacterControl>();
        int32_t userId = control ? control->user_id : 0;
        // When two drawn avatars carry the same id, the first keeps the entry and the second
        // becomes a spare for anyone.
        auto [it, fresh] = released.try_emplace(userId, avatar);
        if (!fresh)
            spare.push_back(avatar);
    }
}

// Avatars nobody needs wait hidden under the parent (a cell they stood on
// may go with a rebuilt grid).
void RealtimeCharacters::PutAway() {
    GameObject* parent = charactersParent.Get();
    for (auto& [userId, avatar] : lastByUser)
        spare.push_back(avatar);
    for (auto& [userId, avatar] : released)
        spare.push_back(avatar);
    lastByUser.clear();
    released.clear();
    // Refs whose avatar is gone are dropped first, because the loop below uses each object without
    // a null check.
    std::erase_if(spare, [](const Ref<GameObject>& avatar) { return !avatar; });
    for (const Ref<GameObject>& avatar : spare) {
        GameObject* object = avatar.Get();
        if (object->ActiveSelf())
            object->SetActive(false);
        if (parent && object->Parent() != parent)
            object->SetParent(parent, false);
    }
}

// Tries the player's own avatar, then a spare one, and makes a new one last; returns nullptr only
// when one has to be made and the template or parent is not set.
GameObject* RealtimeCharacters::TakeAvatar(int32_t userId) {
    if (auto it = lastByUser.find(userId); it != lastByUser.end()) {
        // Copied before the erase, which destroys the map's entry.
        Ref<GameObject> avatar = it->second;
        lastByUser.erase(it);
        if (avatar)
            return avatar.Get();
    }
    while (!spare.empty()) {
        Ref<GameObject> avatar = spare.back();
        spare.pop_back();
        if (avatar)
            return avatar.Get();
    }
    GameObject* parent = charactersParent.Get();
    if (!characterTemplate || !parent) {
        Log::Error("RealtimeCharacters: the scene did not hand it the avatar template and parent");
        return nullptr;
    }
    if (Scene* scene = parent->OwnerScene())
        scene->KeepTemplate(characterTemplate);
    GameObject* made = characterTemplate->Instantiate(parent);
    if (auto* control = made->GetComponent<RuntimeCharacterControl>())
        control->home = parent;
    return made;
}

void RealtimeCharacters::CreateUser(const UsersOnMap& usersData) {
    // Checked here as well, because this method can be called without Rebuild and reads map_pos at
    // newestPosition below.
    if (!Placeable(usersData))
        return;
    GameObject* avatar = TakeAvatar(usersData.user_id);
    if (!avatar)
        return;
    auto* control = avatar->GetComponent<RuntimeCharacterControl>();
    if (!control) {
        Log::Error("RealtimeCharacters: the avatar template carries no RuntimeCharacterControl");
        avatar->Destroy();
        return;
    }
    // An avatar taken from spare was hidden by PutAway.
    if (!avatar->ActiveSelf())
        avatar->SetActive(true);
    const UserPosCoordinates& p = usersData.map_pos[newestPosition];
    control->OtherUserPosition(usersData.user_id, p.x, p.y);
    // Set on every draw, since a reused avatar may still show another player's name; an empty
    // username hides the tag.
    if (NameTag* tag = control->nameTag.Get())
        tag->SetName(usersData.username);
    AddCreatedUser(*avatar);
}

void RealtimeCharacters::AddCreatedUser(GameObject& user) {
    createdUsers.emplace_back(&user);
}

// After a rebuild the drawn and spare avatars are all there are: if 1000 were drawn and the next
// answer keeps 600 of those players, 600 and 400 still add up to 1000.
size_t RealtimeCharacters::AvatarCount() const {
    size_t alive = 0;
    for (const Ref<GameObject>& avatar : createdUsers)
        alive += avatar ? 1 : 0;
    for (const Ref<GameObject>& avatar : spare)
        alive += avatar ? 1 : 0;
    return alive;
}

} // namespace pixora
