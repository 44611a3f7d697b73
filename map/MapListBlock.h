#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pixora {

class Button;
class Device;
class Text;

// One entry of the map list: the map's name with its cell count, its coins
// left of those it holds, when it opens (open and upcoming maps) and a join
// button. Joining stops the map world's loops, shows an interstitial and then
// switches the map world to this entry's map.
class MapListBlock : public Behaviour {
public:
    // --- Values set by the list. ---
    int32_t mapId = 0;
    std::string mapName;
    std::string mapAurCoins;
    std::string mapLuckyCoins;
    std::string openInTime;

    // --- Set in the template. ---
    Ref<Text> nameText;
    Ref<Text> aurCoinsText;
    Ref<Text> luckyCoinsText;
    // May be absent from a template.
    Ref<Text> openInTimeText;
    // The map's number, for the administration tool; may be absent.
    Ref<Text> idText;
    Ref<Button> joinBtn;
    Ref<Text> joinBtnText;
    // Gives the local time of an opening date that names its zone; absent, UTC.
    Device* device = nullptr;
    // Run after a subscription the server took (the entry's own feedback).
    std::function<void()> onSubscribed;

    // Shows the values in the widgets.
    void SetMapData();
    // The join button is usable exactly when not joined; "Joined" or "Join".
    void SetJoinedState(bool isJoined);
    // The join button.
    void JoinMap();
    // Subscribes the player to this map (a scene binding; the game never calls it).
    void SubscribeUserToMap();

    // "dd/MM/yyyy | HH:mm" of a date-time text in local time, or nothing
    // for a text that is no date and time.
    static std::optional<std::string> OpenTimeText(const std::string& text, Device* device);
};

} // namespace pixora
