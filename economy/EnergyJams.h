#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "protocol/records/UserRewards.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class GameObject;
class Image;
class NoJamsPopupUI;
class RequestLayer;
class Text;
class WebSystem;
class WebTimersManager;
struct EndpointConfig;

// The player's energy: jams (at most 8, one spent per mining) and fruits (up
// to 24; with 3 or more, jams come back on the server's timer). The server
// owns the counts; this class shows them, spends jams locally for immediate
// feedback, and takes the server's counts again at each rewards answer. It
// also offers the jam bonus (a rewarded video) when the player runs out.
class EnergyJams : public Behaviour {
public:
    static constexpr int32_t maxJams = 8;
    static constexpr int32_t maxFruits = 24;
    // Below this many fruits jams do not regenerate.
    static constexpr int32_t minFruits = 3;
    static constexpr double bonusChance = 0.3;
    static constexpr double changePopupTime = 5.0;

    // An analytics resource event: jams spent (sink) or gained (source).
    struct ResourceEvent {
        bool sink = true;
        std::string currency;
        int32_t amount = 0;
        std::string itemType;
        std::string itemId;
    };
    using ResourceEventSink = std::function<void(const ResourceEvent&)>;

    // The newest EnergyJams of the scene, or nullptr.
    static EnergyJams* Instance();

    // --- Set in the scene. ---
    Ref<WebTimersManager> jamsTimerManager; // found on this object when not set
    std::string jamTimeRequest = "rewards";
    std::string jams3XGetRequest = "jam_bonus";
    Ref<NoJamsPopupUI> noJamsPopup;
    Ref<GameObject> noFruitsPopup;
    // While one of these shows (the tutorial, a form) the no-fruits popup
    // does not open by itself: it would cover it and take its typing.
    std::vector<Ref<GameObject>> noFruitsPopupBlockers;
    Ref<Image> jamsActive;
    Ref<Image> jamsWarning;
    Ref<Image> fruitsWarning;
    Ref<Text> currJams;
    Ref<GameObject> popupObj;
    Ref<Text> newJams;
    std::vector<Ref<Text>> _fruits;
    Ref<WebSystem> webSystem;
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;
    // The analytics layer's resource events; unset, no event is sent.
    ResourceEventSink resourceEvent;
    // A uniform number in [0, 1]; a fixed sequence in tests.
    std::function<double()> random;

    // --- State. ---
    // The jam bonus request is on its way: no second one goes out and the
    // offer is not shown again until it is answered.
    bool bonusInFlight = false;
    int32_t enabledJams = 0;
    // True once a rewards answer gave the server's count: until then the
    // 0 above is no count at all.
    bool countKnown = false;
    UserRewards userRewards;
    float jamTimerFill = 0.0f;
    // Each element is one skipped request of the no-fruits popup's checkForValid mode.
    std::vector<int32_t> fruitsAfterTimeShow;
    // The fruit count the no-fruits popup last opened by itself for (-1:
    // not yet): it opens again only when the count changed.
    int32_t noFruitsShownFor = -1;
    // Fruit flights in the air, and the count the texts show once they landed.
    int32_t fruitFlights = 0;
    int32_t fruitsToShow = 0;

    // Fetches the player's counts from the server.
    void GetUserRewardsServer();
    // Claims the jam bonus after a rewarded video.
    void GetUser3XJamsRequest();
    // Fruit texts (rewards, or the last rewards answer when null) and warnings.
    void UpdateFruitsTexts(const UserRewards* rewards);
    void UpdateUserReward();
    // Fruits fly to the counter: it keeps its count until the last lands,
    // then shows the newest count and asks the server for it.
    void FruitsTakeOff();
    void FruitsLanded();
    // Re-evaluates the jam state: timer, warnings, offers, the count text.
    void EnableJamsByCount();
    // Local spending and gain; nothing at 0 (spend) or 8 (gain) jams.
    void DecrementJams(int32_t count);
    void AddJamsAndEnable(int32_t count);
    // Shows or hides the jam bonus offer (only with 0 to 5 jams).
    void JamsBonusState(bool state);
    // The popup's video button; the count is not used.
    void WatchAdAndGetJams(int32_t count);
    void ShowNoFruitsPopup(bool state, bool checkForValid, bool checkForMinimum);
    void FruitsPanelStatsShow(bool state);
    // The change popup ("+1", "-1"): shown with value for time seconds.
    Routine ShowPopup(bool state, std::string value, double time);
    // Draws the fill bar of the next jam for a running time in seconds.
    void JamFillSet(float runningTime);

    void Awake() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;

protected:
    void OnAttached() override;

private:
    void RequestRewards(const std::string& path, bool bonus);
    void ApplyRewards(const UserRewards& answer);
    int32_t SyncFruits() const;
    void SetTimer(bool state);
    // Opens the no-fruits popup by itself: once per count, never over a form
    // or the tutorial, nor while a text field has the keyboard.
    void OfferNoFruitsPopup(int32_t fruits);
    void ShowJamsWarning(bool shown);
    void SendResourceEvent(bool sink, int32_t count);
};

} // namespace pixora
