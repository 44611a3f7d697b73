#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"
#include "engine/Template.h"
#include "engine/ui/GridLayoutGroup.h"
#include "map/LiveMapStream.h"
#include "map/MapGrid.h"
#include "map/MapGridView.h"
#include "map/MapRandom.h"
#include "map/MapsList.h"
#include "map/MinedPixelTally.h"
#include "map/MiningPixelFollow.h"
#include "protocol/records/Map.h"
#include "protocol/records/MapDataJSON.h"
#include "protocol/records/SyncData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pixora {

class GameObject;
class MapBlock;
class RequestLayer;
class ScrollView;
class Text;
struct EndpointConfig;
struct MinedPixelsOnMap;
struct PixelBatch;
struct RequestError;

// The hub of the map world in the game scene. It fetches the player's map,
// keeps the client in step with the server through three repeating loops
// (full map every 60 s, sync every 3 s, renewal of the split map string every
// 1.8 s), fetches the mined pixels and hands each piece of server data to the
// part of the game that shows it. Its grid side builds a cell per value of
// the map string inside the map scroll view and finds cells by position.
//
// The cells are kept by a MapGrid (laid out in the scroll view by a
// MapGridView): only those near the view are MapBlock objects, the rest
// compact data that becomes an object when it comes near the view or is
// asked for (GetPixelData). Cells are found by their index (row x cells per
// row + column), so a lookup or the spreading of mined-pixel records costs
// nothing per cell of the grid. The map list is its MapsList, the avatar's
// placement AvatarPlacement and the draws its MapRandom.
class WebSystem : public SceneSingleton<WebSystem> {
public:
    static constexpr double fullMapPeriod = 60.0;
    static constexpr double syncPeriod = 3.0;
    static constexpr double renewPeriod = 1.8;
    // Milliseconds of a frame a big mined-pixels answer is spread in.
    static constexpr double minedSliceMs = 4.0;

    // --- Set in the scene. ---
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;
    // Only the sync loop runs and the map part of sync answers is ignored.
    bool mapEditorState = false;
    // The entry of userPosition.map_pos used as the start position: the
    // positions come oldest first, so entry 4 is where the player last stood.
    int32_t defaultPos = 4;
    int32_t testMapJoin = 0;
    Ref<Text> onlineUsers;
    // Grid side: the scroll view whose content holds the cells, and the cell template.
    Ref<ScrollView> mapScrollView;
    std::shared_ptr<const Template> blockTemplate;
    // Opens a menu by name (the map list after "Map Not Found"); wired by the
    // scene to the menus.
    std::function<void(std::string_view menu)> openMenuByName;
    // The map-list side: the scene sets its entry parent and templates.
    MapsList mapsList{*this};

    // --- State. ---
    // The next full-map answer builds the grid; the next sync answer after
    // that build places the avatar and hides the loading overlay.
    bool rebuildUI = false;
    int32_t userId = 0;
    int32_t mapId = 0;
    Map loadedMap;
    // The last sync answer; before the first one every nested record is
    // present with zero counters.
    ::pixora::SyncData currSyncData = InitialSyncData();
    // The player's own records of the last mined-pixels answer (the records
    // of the whole map are spread over the cells and counted in minedTally).
    std::vector<MinePixelData> minedPixels;
    // The map's mined pixels as the statistics count them, by their latest
    // record per cell.
    MinedPixelTally minedTally;
    Ref<MapBlock> currentMining;
    std::vector<UsersOnMap> usersOnMap;
    UserPosition userPosition;
    bool focused = false;
    // Sync answers applied to the map so far, and mined-pixels answers.
    int64_t syncAnswers = 0;
    int64_t minedAnswers = 0;
    // Grid build counters and the loaded map's size in cells.
    int32_t pixelY = 1;
    int32_t pixelX = 0;
    int32_t mapPixelsCount = 0;

    // Whether the player is signed in with a validated record.
    bool SignedInAndValid() const;
    // Starts the map world (again: the full-map loop restarts, never doubles).
    void GetAllData();
    // Switches to another map.
    void JoinNewMap(int32_t id);
    // A join was asked and the new map's first sync answer has not come yet:
    // the map being joined is mapId, whatever a validation answered meanwhile
    // (it may have been read on the server before the join).
    bool JoinInFlight() const { return joinInFlight; }
    void TestMap() { JoinNewMap(testMapJoin); }
    // Sends one sync request now.
    void SyncData();
    // Sends one mined-pixels request now.
    void GetMinedPixels();
    // Whether a mined-pixels answer is being spread over the cells.
    bool SpreadingMinedPixels() const { return !spreadAddress.empty(); }
    // Places the own avatar at its start cell.
    void UserStartPosition();
    // Places the own avatar on the current mining cell.
    void FocusOnCurrentMining();
    // The next sync and mined-pixels answers come whole (as after a join).
    void ForgetVersions();
    // Stops the three loops (and every other routine of the hub).
    void StopLoops() { StopAllRoutines(); }

    // --- Map list side (mapsList). ---
    // Empties the list and fetches it anew.
    void AddMapsInGrid() { mapsList.AddMapsInGrid(); }

    // --- Grid side. ---
    void InstantiateMapBlocks();
    void RemoveAllMapBlocks();
    void CreatePixels(int32_t i);
    void SetPixelXAndY(MapBlock& cell, int32_t i);
    // Applies minedPixels to the cells as every record of the map: each cell
    // gets its records in answer order (a cell far from the view when it
    // comes near).
    void UpdateMinedPixelsUI();
    // The cell at row x, column y (an object from now on, at least for a
    // while), or nullptr.
    MapBlock* GetPixelData(int32_t x, int32_t y);
    // The cells of the grid the map's mask shows now (empty without a grid).
    GridLayoutGroup::CellBlock VisibleCells() const;
    const MapGrid& Cells() const { return mapCells.Grid(); }

    // --- For the cells. ---
    bool Wired() const;
    // Whether the player may start a mining (holds a jam).
    bool HasJams() const;
    // Offers the jam bonus (no jam left on a tap).
    void OfferJamsBonus();
    // Spends the jam of a started mining.
    void SpendJam();
    // The cells' tap-tap moments and the avatar's start cell are drawn here.
    MapRandom random;
    // When the view goes to the mining pixel a sync first reports.
    MiningPixelFollow miningFollow;
    // What other players do on the map, pushed between syncs.
    LiveMapStream liveStream{*this};

    // A pixel record pushed by the live stream, applied to its cell as the
    // mined-pixels answer's records are; a cellValue of 0 or more also
    // becomes the cell's value in the map.
    void ApplyLivePixel(const MinePixelData& record, int32_t cellValue);
    // The value of the cell at row x, column y in the loaded map, shown at
    // once (see MapGrid::SetValue).
    void SetCellValue(int32_t x, int32_t y, int32_t value);

    void OnApplicationFocus(bool hasFocus) override;
    // The view goes to the mining pixel when it is due; the cells near the
    // view become objects, those far from it data (after tweens and
    // scrolling moved the content, before the frame is drawn).
    void LateUpdate() override;

    static ::pixora::SyncData InitialSyncData();

private:
    // The three loops: act, wait, act again; restarting one that runs replaces it.
    Routine Loop(void (WebSystem::*act)(), double period);
    void RestartLoop(RoutineHandle& loop, void (WebSystem::*act)(), double period);
    void RenewSplitMap();
    void GetFullMapRequest();
    template <class Answer>
    using AnswerTo = void (WebSystem::*)(std::shared_ptr<Answer> answer, const std::string& address);
    using FailureTo = void (WebSystem::*)(const RequestError& error, const std::string& address);
    template <class Answer, class Body>
    bool Send(int endpoint, const Body& body, AnswerTo<Answer> onAnswer, FailureTo onFailure);
    void OnFullMap(std::shared_ptr<MapDataJSON> answer, const std::string& address);
    void OnFullMapFailed(const RequestError& error, const std::string& address);
    void OnSync(std::shared_ptr<::pixora::SyncData> answer, const std::string& address);
    void OnSyncFailed(const RequestError& error, const std::string& address);
    void OnMinedPixels(std::shared_ptr<PixelBatch> batch, int32_t askedMap, const std::string& address);
    // A mined-pixels answer reached every cell: the statistics follow.
    void MinedPixelsSpread();
    void OnMinedPixelsFailed(const RequestError& error, const std::string& address);
    void ShowServerError(bool state, const std::string& address, const std::string& message,
                         bool unreachable = false);
    // A map or sync request answered that the token is not known: the loops
    // stop and the player is signed out. False (nothing done) otherwise.
    bool SignOutIfTokenEnded(const RequestError& error, const std::string& detail);
    // The focus marker and button go and nothing is the current mining.
    void DropMiningFocus();
    void FollowMiningPixel();
    // Stores text as the map string; when it is another text and follow is
    // set, the cells follow it. Returns whether the text changed.
    bool TakeMapString(std::string&& text, bool follow);
    // before: the map string held until now.
    void FollowMapString(std::string_view before);
    bool OthersOnline(const ::pixora::SyncData& sync) const;
    void FollowPlayersList(::pixora::SyncData& sync);

    RoutineHandle fullMapLoop;
    RoutineHandle syncLoop;
    RoutineHandle renewLoop;
    // Set by GetAllData / JoinNewMap and cleared by the build they ask for, so
    // a sync answer that comes first cannot take the build away.
    bool buildPending = false;
    // A sync failed since the last one that got through.
    bool syncFailed = false;
    // The versions of the map string and of the mined pixels this client
    // holds, as the server named them (empty: none named, or none held).
    std::string mapVersion;
    std::string pixelsVersion;
    std::string playersVersion;
    // The address of the mined-pixels answer being spread (a slice a frame),
    // empty when none is.
    std::string spreadAddress;
    bool joinInFlight = false;
    // The map values the cells were last given (by the build, then by the
    // map strings that followed), to find the cells a newer string changes.
    std::vector<int32_t> shownValues;
    // shownValues are the values of loadedMap.mapData: a newer string is
    // then read only where it differs from that one.
    bool shownFromMapData = false;
    // Mined-pixels requests sent and not answered yet.
    int minedPixelsInFlight = 0;
    // Game time from which a sync may fetch the mined pixels for the minings
    // of other players again.
    double othersFetchAt = 0.0;
    // The loadedMap.mapDataVersion the renew loop looked at last.
    uint64_t renewedVersion = 0;
    // The cells of the grid built last (a lookup makes its cell an object).
    MapGridView mapCells{loadedMap.mapBlocks};
};

} // namespace pixora
