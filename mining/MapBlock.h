#pragma once

#include "engine/Behaviour.h"
#include "mining/MapBlockLayout.h"
#include "mining/PixelSections.h"
#include "protocol/records/MinePixelData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pixora {

class FruitsState;
class GameObject;
class Image;
class RectTransform;
class WebSystem;

// One pixel cell of the map grid. It takes the player's tap, asks the server
// to mine the pixel, plays the dig animation, counts the mining time from the
// server's time stamp, offers the tap-tap reducer once, announces the end of
// mining and shows the reward once the server reports the pixel as mined. It
// also shows the pixels that other players mine or have emptied.
//
// The server holds the truth about every pixel; the cell's own clock only
// drives the display and decides when to ask again. Its parts are reached
// through the template's MapBlockLayout (most are built on first show). The
// per-frame count runs as a routine while the cell mines, so idle cells cost
// nothing per frame. The mining clock and its count (MapBlockClock) and the
// reward display and flight (MapBlockReward) are helpers without state of
// their own.
class MapBlock : public Behaviour {
public:
    static constexpr std::string_view getPixelRequest = "get_pixel";
    static constexpr std::string_view minePixelRequest = "mine_pixel";
    // The mining duration the display counts against (not a template setting).
    static constexpr float miningTime = 60.0f;

    // The fields are packed so that a cell stays small (a map can hold a
    // million): indices and flags fill the engine base's tail padding, and
    // the mining clock lives in a record only cells that mined have.

    // --- Set by the grid build. ---
    int32_t index = 0;

    // --- Set by the cell template: the template's shared description of its
    // parts and settings (it lives as long as the template, which the scene
    // keeps while the cell exists). ---
    const MapBlockLayout* layout = nullptr;

    // --- Set by the grid build. ---
    int32_t x = 0; // row
    int32_t y = 0; // column

    // --- State. ---
    int32_t randomShowTimeReducer = 0;
    int8_t value = 0; // 0 empty, 1 dirt, 2 fruit (other values saturate to the int8_t range)
    int8_t timesShown = 0;

private:
    // Bumped to end the running view alternation (it checks at each turn).
    uint8_t alternationRun = 0;

public:
    bool startedMining : 1 = false;
    bool changedMode : 1 = false;
    bool _timeStampMining : 1 = false;
    bool finishMining : 1 = false;
    // The last server record the cell showed was the player's own pixel (its
    // mining or its reward): the map string does not change its look.
    bool ownPixel : 1 = false;

private:
    bool counting : 1 = false;
    bool drawnMoment : 1 = false;
    // The player's mining was seen on this cell: its reward flies to its
    // counter when the server first reports it (not on later reports).
    bool rewardDue : 1 = false;
    // Mine and pixel requests sent and not answered yet.
    uint8_t requestsInFlight = 0;
    // The count the coin overlay shows (kept when the cell becomes compact data).
    int32_t shownQuantity = 0;

public:
    // A counting cell's clock (MapBlockClock), made when the cell first mines.
    struct MiningClock {
        float runningTime = 0.0f;
        float percents = 0.0f;
    };

    ~MapBlock() override;

    // The pixel's number on the map (one more than its index).
    int32_t Id() const { return index + 1; }
    // Seconds since the pixel's finish time stamp; negative for a stamp in the
    // future (0 until the cell first counts).
    float RunningTime() const;
    // How far a mining that has run for runningTime seconds is, as a whole
    // percent from 0 to 100 (100 once its 60 s are over).
    static int PercentDone(float runningTime);
    // The mining fill drawn last (whole seconds / 61).
    float Percents() const;
    // The template's settings (defaults without a layout).
    float StartMiningAnimTime() const { return layout ? layout->startMiningAnimTime : 2.0f; }
    float FinishCheckTime() const { return layout ? layout->finishCheckTime : 3.0f; }

    // Hides every look, stores the value and shows its look: 0 empty, 1 dirt,
    // 2 fruit; any other value leaves the cell blank.
    void SetViewByValue(int32_t valueLayer);
    // Sets the cell from the server's view of the pixel.
    void CheckDataAndSetUI(const MinePixelData& response);
    // The sync says the player is mining this cell now (`mining`, not queued,
    // within its 60 s). A cell that shows no mining of the player and waits
    // for no answer lost its mine answer on the way: it takes the sync's
    // word and shows the mining and its timer. True when it did, so the
    // caller fetches the counts the mining changed.
    bool TakeServerMining(const MinePixelData& mining);
    // The tap: mines when the player holds a jam, otherwise offers the jam bonus.
    void MineBlockPixel();
    // Sends the mine request (the tap and the fruit view's get button).
    void MinePixelRequest();
    // Asks the server for this pixel's state and applies it.
    void GetMinePixel();
    // "OtherIsMining" or "EmptyState"; anything else leaves the cell blank.
    void SetViewByRewardUpdate(std::string_view data);
    // Shows the dirt look.
    void RandomizeView();
    // Seconds since 1970-01-01 00:00:00 UTC as a date and time text
    // ("2024-01-01 00:00:05.250").
    static std::string UnixTimeStampToDateTime(double unixTimeStamp);

    // The cell's rectangle (the map view centres on it).
    RectTransform& rectTransform() const;
    // The cell's four stand points, from where the grid has placed it now
    // (computed: a million cells keep no copies).
    PixelSections posSections() const;
    // The fruit view (built on first use); nullptr when the template has none.
    FruitsState* _fruitsScript();
    // The object of a part: built now when build is set, otherwise nullptr
    // while it was never built (it is hidden then anyway); nullptr for a
    // ground look, which is the cell's own image.
    GameObject* PartObject(const MapBlockLayout::Part& part, bool build);
    bool IsPartShown(const MapBlockLayout::Part& part);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class MapBlockClock;
    friend class MapBlockReward;
    friend class MapBlockSnapshot;
    // Draws the tap-tap moment of a cell that has none yet.
    void DrawMoment();
    void DisableView();
    void SetPart(const MapBlockLayout::Part& part, bool shown);
    void MiningPixelUI(bool queued);
    void OtherMiningPixelUI(bool otherQue);
    void MiningFinishTimestamp(bool state);
    Routine MiningAnim(MinePixelData data, bool state, float time);
    WebSystem* Hub() const;
    // The cell's own image, which shows its ground looks.
    Image* Ground() const;

    // The mining clock of a cell that mined (few do), owned by the cell.
    std::unique_ptr<MiningClock> clock;
};

} // namespace pixora
