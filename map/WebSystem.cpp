#include "map/WebSystem.h"

#include "avatars/CharacterControl.h"
#include "avatars/CharactersManager.h"
#include "avatars/RealtimeCharacters.h"
#include "economy/EnergyJams.h"
#include "engine/AssetCache.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "map/AvatarPlacement.h"
#include "map/MapCellChanges.h"
#include "map/MinedPixelsReader.h"
#include "map/PixelFocusManager.h"
#include "map/PlayersListMerge.h"
#include "mining/MapBlock.h"
#include "mining/MapCoinsView.h"
#include "mining/MiningStatsGenerate.h"
#include "protocol/EndpointConfig.h"
#include "protocol/EndpointTable.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/UserDataManager.h"
#include "protocol/records/AnswerCheck.h"
#include "protocol/records/MapDataBody.h"
#include "protocol/records/MapStringSplit.h"
#include "protocol/records/MinedPixelsBody.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/MinedPixelsSinceBody.h"
#include "protocol/records/SyncDataBody.h"
#include "protocol/records/SyncDataPlayersBody.h"
#include "protocol/records/SyncDataVersionBody.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

namespace pixora {
namespace {

constexpr int fullMapEndpoint = 9;
constexpr int syncEndpoint = 13;
constexpr int minedPixelsEndpoint = 14;
constexpr size_t maxDumpBytes = 16 * 1024;

// A big map's answers run to megabytes (its map string, its mined pixels) and
// arrive every few seconds: their log lines keep the beginning.
// The log's view of an answer: its first 16 KiB, written as such.
template <class R> std::string DumpText(const R& record) {
    return RecordJson::WritePrefix(record, RecordJson::Style::Indented, maxDumpBytes);
}

double Now() {
    return Engine::Current().GetClock().Time();
}

} // namespace

// Reading the flag must not create a sign-in manager (that would start a
// validation): no manager in the scene means nobody is signed in.
bool WebSystem::SignedInAndValid() const {
    const UserDataManager* user = UserDataManager::Existing();
    return user && user->signedIn;
}

SyncData WebSystem::InitialSyncData() {
    ::pixora::SyncData initial;
    initial.mining_pixel = MinePixelData{};
    initial.map_rewards = MapRewards{Coins{}, Coins{}, Coins{}};
    initial.user_rewards = UserRewards{};
    initial.user_position = UserPosition{};
    return initial;
}

bool WebSystem::Wired() const {
    if (requests && endpoints)
        return true;
    Log::Error("WebSystem: the scene did not hand it the request layer and endpoints");
    return false;
}

void WebSystem::GetAllData() {
    if (mapEditorState) {
        RestartLoop(syncLoop, &WebSystem::SyncData, syncPeriod);
        return;
    }
    rebuildUI = true;
    buildPending = true;
    RestartLoop(fullMapLoop, &WebSystem::GetFullMapRequest, fullMapPeriod);
}

void WebSystem::JoinNewMap(int32_t id) {
    mapId = id;
    joinInFlight = true;
    // The focus was on a pixel of the map the player leaves: it goes until a
    // sync reports a mining pixel on the new map.
    if (focused)
        DropMiningFocus();
    // The avatar's cell was on the map it leaves: the new map's syncs carry no
    // position until the avatar is placed there (a cell outside the new map
    // is refused, and the join would never finish).
    if (CharacterControl* avatar = CharacterControl::Existing()) {
        avatar->currentX = 0;
        avatar->currentY = 0;
    }
    rebuildUI = true;
    buildPending = true;
    ForgetVersions();
    RestartLoop(fullMapLoop, &WebSystem::GetFullMapRequest, fullMapPeriod);
    AddMapsInGrid();
}

// --- The three loops: act, wait, act again; starting one that runs replaces it. ---

void WebSystem::RestartLoop(RoutineHandle& loop, void (WebSystem::*act)(), double period) {
    StopRoutine(loop);
    loop = StartRoutine(Loop(act, period));
}

Routine WebSystem::Loop(void (WebSystem::*act)(), double period) {
    while (true) {
        (this->*act)();
        co_await WaitSeconds(period);
    }
}

// A map string is looked at once, when its version moved: the answers that
// repeat the string held (most of them) cost nothing here.
void WebSystem::RenewSplitMap() {
    if (loadedMap.mapData.empty() || loadedMap.mapDataVersion == renewedVersion)
        return;
    renewedVersion = loadedMap.mapDataVersion;
    if (loadedMap.mapData == loadedMap.onlyMapData)
        return;
    loadedMap.onlyMapData = loadedMap.mapData;
    MapStringSplit::SplitAndReport(loadedMap.mapData, loadedMap.splitMapResult, "the renewed map");
}

// --- Full map. ---

// One request of the endpoint table with its body; the answer and the
// failure, with the request's address, reach the hub while it lives. False when nothing was sent.
template <class Answer, class Body>
bool WebSystem::Send(int endpoint, const Body& body, AnswerTo<Answer> onAnswer, FailureTo onFailure) {
    if (!Wired())
        return false;
    auto options = EndpointTable::Options(endpoint, *endpoints);
    if (!options)
        return false;
    options->Body(body);
    std::string address = options->address;
    Ref<WebSystem> self(this);
    requests->Post<Answer>(
        std::move(*options), AliveToken(),
        [self, address, onAnswer](std::shared_ptr<Answer> answer) {
            if (WebSystem* web = self.Get())
                (web->*onAnswer)(std::move(answer), address);
        },
        [self, address, onFailure](const RequestError& error) {
            if (WebSystem* web = self.Get())
                (web->*onFailure)(error, address);
        });
    return true;
}

void WebSystem::GetFullMapRequest() {
    Send<MapDataJSON>(fullMapEndpoint, MapDataBody{mapId}, &WebSystem::OnFullMap,
                      &WebSystem::OnFullMapFailed);
}

// The answer is the hub's alone: its map string is taken over, not copied.
void WebSystem::OnFullMap(std::shared_ptr<MapDataJSON> answerRecord, const std::string& /*address*/) {
    MapDataJSON& answer = *answerRecord;
    loadedMap.mapName = answer.name;
    loadedMap.mapId = answer.id;
    loadedMap.mapStatus = answer.status;
    loadedMap.mapUsers = answer.users;
    loadedMap.mapY_size = answer.y_size;
    loadedMap.mapX_size = answer.x_size;
    // A string other than the one whose version the syncs name: its version
    // is unknown until the next sync brings the string with its version.
    if (TakeMapString(std::move(answer.data), !rebuildUI))
        mapVersion.clear();
    loadedMap.mapCreated_date = answer.created_date;
    if (rebuildUI)
        InstantiateMapBlocks();
    ShowServerError(false, {}, {});
}

void WebSystem::OnFullMapFailed(const RequestError& error, const std::string& address) {
    std::string detail = FailurePath::Begin(error);
    if (SignOutIfTokenEnded(error, detail))
        return;
    UiUtils* ui = UiUtils::Instance();
    if (detail.find("Map Not Found") == std::string::npos) {
        ShowServerError(true, address, error.message, error.status == 0);
        return;
    }
    ShowServerError(false, {}, {});
    StopLoops();
    joinInFlight = false;
    if (ui) {
        ui->ShowLoadingVoid(false, 0.0, "Loading...", nullptr);
        ui->ShowPopup(true, detail + " or disabled, please select another map!", nullptr, false);
    }
    AddMapsInGrid();
    if (openMenuByName)
        openMenuByName("MapsListMenu");
}

bool WebSystem::SignOutIfTokenEnded(const RequestError& error, const std::string& detail) {
    if (!FailurePath::NotAuthenticated(error, detail))
        return false;
    // No retry can help: the token ended (a password change elsewhere), so
    // the player signs in again, as a failed validation has them do.
    StopLoops();
    if (UserDataManager* user = UserDataManager::Existing())
        user->SignOutUnknownToken();
    return true;
}

void WebSystem::ShowServerError(bool state, const std::string& address, const std::string& message,
                                bool unreachable) {
    UiUtils* ui = UiUtils::Instance();
    if (!ui)
        return;
    if (state)
        ui->ServerErrorState(true, "Uri: " + address + " | " + message, unreachable);
    else
        ui->ServerErrorState(false, std::nullopt);
}

// --- Sync. ---

// A server that names the map string's version gets the version held back,
// and leaves the string out while it is that version's; one that names the
// players list's version lists only the players who changed since.
void WebSystem::SyncData() {
    SyncDataBody body = AvatarPlacement::SyncBody(mapId);
    const bool sameMap = loadedMap.mapId == mapId;
    if (!playersVersion.empty() && sameMap) {
        Send<::pixora::SyncData>(
            syncEndpoint,
            SyncDataPlayersBody{body.map_id, body.map_x, body.map_y, mapVersion, playersVersion},
            &WebSystem::OnSync, &WebSystem::OnSyncFailed);
        return;
    }
    if (mapVersion.empty() || !sameMap) {
        Send<::pixora::SyncData>(syncEndpoint, body, &WebSystem::OnSync, &WebSystem::OnSyncFailed);
        return;
    }
    Send<::pixora::SyncData>(syncEndpoint,
                             SyncDataVersionBody{body.map_id, body.map_x, body.map_y, mapVersion},
                             &WebSystem::OnSync, &WebSystem::OnSyncFailed);
}

void WebSystem::ForgetVersions() {
    mapVersion.clear();
    pixelsVersion.clear();
    playersVersion.clear();
}

void WebSystem::OnSyncFailed(const RequestError& error, const std::string& address) {
    if (SignOutIfTokenEnded(error, FailurePath::Begin(error)))
        return;
    syncFailed = true;
    ShowServerError(true, address, error.message, error.status == 0);
}

void WebSystem::OnSync(std::shared_ptr<::pixora::SyncData> answer, const std::string& /*address*/) {
    // Every part read below is read unconditionally: an answer that lacks one
    // is faulty and changes nothing already held.
    AnswerCheck check("SyncData");
    check.Present(answer->map_rewards, "map_rewards").Present(answer->user_rewards, "user_rewards");
    if (answer->map_rewards)
        check.Present(answer->map_rewards->coin_lucky, "map_rewards.coin_lucky")
            .Present(answer->map_rewards->coin_aur, "map_rewards.coin_aur");
    if (!mapEditorState) {
        check.Present(answer->user_position, "user_position");
        if (answer->mining_pixel_on_current_map == "true")
            check.Present(answer->mining_pixel, "mining_pixel");
    }
    if (!check.Ok())
        return;
    currSyncData = std::move(*answer);
    ::pixora::SyncData& sync = currSyncData;
    Log::Info("Sync Data Json: " + DumpText(sync));
    if (!mapEditorState) {
        // The map string is the map's alone: taken over, not copied (and not
        // there at all when the server says it is the one held); when the
        // text changed the cells follow it. A string said unchanged from a
        // version this client does not hold keeps the one held until a sync
        // brings the string again.
        if (!sync.map_unchanged) {
            TakeMapString(std::move(sync.map_data), true);
            mapVersion = loadedMap.mapId == mapId ? sync.map_version : std::string();
        } else if (sync.map_version != mapVersion) {
            mapVersion.clear();
        }
        std::string().swap(sync.map_data);
        userPosition = *sync.user_position;
        FollowPlayersList(sync);
        ++syncAnswers;
        if (RealtimeCharacters* others = RealtimeCharacters::Existing())
            others->CreateUsersOptimized();
        if (sync.mining_pixel_on_current_map == "true") {
            currentMining = GetPixelData(sync.mining_pixel->x, sync.mining_pixel->y);
            // A mining the cell does not show (its mine answer was lost) is
            // shown as the server has it, with the jam it cost.
            MapBlock* cell = currentMining.Get();
            if (cell && cell->TakeServerMining(*sync.mining_pixel))
                if (EnergyJams* jams = EnergyJams::Instance())
                    jams->GetUserRewardsServer();
            if (!focused) {
                if (PixelFocusManager* focus = PixelFocusManager::Existing())
                    focus->PixelFocusMapState(true);
                miningFollow.Ask();
                FollowMiningPixel();
                focused = true;
            }
        } else if (focused) {
            DropMiningFocus();
        }
    }
    if (Text* online = onlineUsers.Get())
        online->text = "Online: " + sync.users_online;
    if (MapCoinsView* coins = MapCoinsView::Existing())
        coins->ShowStocks(*sync.map_rewards);
    if (EnergyJams* jams = EnergyJams::Instance())
        jams->UpdateFruitsTexts(sync.user_rewards ? &*sync.user_rewards : nullptr);
    // A sync answer that comes before the full map of a new build must leave
    // the build its avatar placement and overlay: it waits for the grid.
    if (rebuildUI && !buildPending) {
        joinInFlight = false;
        UserStartPosition();
        if (UiUtils* ui = UiUtils::Instance())
            ui->PersistentLoadingVoid(false, "Loading...", 0.0, nullptr);
        rebuildUI = false;
    }
    ShowServerError(false, {}, {});
    // The server is back after failed syncs: minings may have ended (and
    // their end-of-mining fetch failed) meanwhile, so the cells catch up.
    // While other players are on the map, the cells learn of the minings
    // they start (which the map string does not show) by the next sync.
    // (At most once a sync period: the avatar's steps sync too.)
    const bool othersDue = OthersOnline(sync) && minedPixelsInFlight == 0 && Now() >= othersFetchAt;
    if (syncFailed || othersDue) {
        syncFailed = false;
        othersFetchAt = Now() + syncPeriod * 0.9;
        GetMinedPixels();
    }
}

// A list of the changed players alone is merged into the players held; one
// this client cannot merge (it holds no list, or the gone ones do not read)
// leaves the players as they are until the next sync brings the whole list.
void WebSystem::FollowPlayersList(::pixora::SyncData& sync) {
    const std::string held = std::exchange(playersVersion, std::string());
    if (!sync.players_changed_only) {
        usersOnMap = std::move(sync.users_on_current_map);
    } else if (held.empty() || !PlayersListMerge::Apply(usersOnMap, std::move(sync.users_on_current_map),
                                                        sync.players_left)) {
        Log::Warning("WebSystem: a sync listed only the players changed since a list this client does not "
                     "hold; the next one brings them all");
        return;
    }
    sync.users_on_current_map.clear();
    playersVersion = loadedMap.mapId == mapId ? sync.players_version : std::string();
}

bool WebSystem::OthersOnline(const ::pixora::SyncData& sync) const {
    int online = 0;
    const std::string& text = sync.users_online;
    std::from_chars(text.data(), text.data() + text.size(), online);
    return !mapEditorState && !rebuildUI && online > 1;
}

// Cells another player dug or a fruit taken show by the sync that reports
// them; only the cells whose value changed are touched.
bool WebSystem::TakeMapString(std::string&& text, bool follow) {
    std::optional<std::string> before = loadedMap.ReplaceMapData(std::move(text));
    if (!before)
        return false;
    if (follow)
        FollowMapString(*before);
    else
        shownFromMapData = false;
    return true;
}

void WebSystem::FollowMapString(std::string_view before) {
    MapGrid& grid = mapCells.Grid();
    const bool followed = !buildPending && !loadedMap.mapData.empty() && grid.CellCount() > 0 &&
                          shownValues.size() == grid.CellCount();
    const bool fromBefore = shownFromMapData;
    shownFromMapData = false;
    if (!followed)
        return;
    size_t taken = 0;
    // A string of another size is not this grid's map (a late answer of the
    // map left): the next build takes it.
    MapCellChanges::Followed result = MapCellChanges::Follow(
        fromBefore ? before : std::string_view(), loadedMap.mapData, shownValues,
        [&](size_t index, int32_t value) { taken += grid.SetValue(index, value) ? 1 : 0; }, "the synced map");
    shownFromMapData = result.applied;
    if (result.changed > 0)
        Log::Info("WebSystem: the map string changed " + std::to_string(result.changed) + " cells (" +
                  std::to_string(taken) + " shown, the rest follow their own mining)");
}

// The view goes to the mining pixel once it is due (see MiningPixelFollow).
// Runs every frame: the follow keeps count of the player's touches.
void WebSystem::FollowMiningPixel() {
    const EventSystem& events = Engine::Current().Events();
    const bool touching = events.PrimaryPointerHeld() || events.TouchCount() > 0;
    MapBlock* cell = miningFollow.Pending() ? currentMining.Get() : nullptr;
    if (miningFollow.Pending() && !cell)
        miningFollow.Drop();
    bool inView = false;
    if (cell) {
        const GridLayoutGroup::CellBlock view = VisibleCells();
        inView = cell->x >= view.firstRow && cell->x <= view.lastRow && cell->y >= view.firstColumn &&
                 cell->y <= view.lastColumn;
    }
    // The player's pause is in real time: a clock run faster for a test
    // (--time-scale) does not shorten it.
    const Clock& clock = Engine::Current().GetClock();
    if (miningFollow.Due(clock.Scale().RealSeconds(clock.Time()), touching, inView))
        FocusOnCurrentMining();
}

void WebSystem::DropMiningFocus() {
    miningFollow.Drop();
    currentMining = nullptr;
    if (PixelFocusManager* focus = PixelFocusManager::Existing())
        focus->PixelFocusMapState(false);
    focused = false;
}

void WebSystem::FocusOnCurrentMining() {
    if (MapBlock* cell = currentMining.Get())
        AvatarPlacement::OnCell(*cell);
}

void WebSystem::UserStartPosition() {
    AvatarPlacement::StartPosition(userPosition, defaultPos, loadedMap, random);
}

// --- Mined pixels. ---

// The answer is read as it arrives, a slice each frame, into compact records
// (a map's history can list a million); a server that names the version of
// its answers is asked only for what changed since the one held.
void WebSystem::GetMinedPixels() {
    if (!Wired())
        return;
    auto options = EndpointTable::Options(minedPixelsEndpoint, *endpoints);
    if (!options)
        return;
    if (pixelsVersion.empty())
        options->Body(MinedPixelsBody{mapId});
    else
        options->Body(MinedPixelsSinceBody{mapId, pixelsVersion});
    std::string address = options->address;
    Ref<WebSystem> self(this);
    ++minedPixelsInFlight;
    int32_t asked = mapId;
    int32_t player = userId;
    options->stream = [self, address, asked, player] {
        return std::make_shared<MinedPixelsReader>(
            player, [self, address, asked](std::shared_ptr<PixelBatch> batch) {
                if (WebSystem* web = self.Get())
                    web->OnMinedPixels(std::move(batch), asked, address);
            });
    };
    requests->Send(std::move(*options), AliveToken(), nullptr, [self, address](const RequestError& error) {
        if (WebSystem* web = self.Get())
            web->OnMinedPixelsFailed(error, address);
    });
}

void WebSystem::OnMinedPixelsFailed(const RequestError& error, const std::string& /*address*/) {
    minedPixelsInFlight = std::max(0, minedPixelsInFlight - 1);
    std::string detail = FailurePath::Begin(error);
    if (UiUtils* ui = UiUtils::Instance())
        ui->TopNotification(detail + "!", 4.0, 0.0);
}

void WebSystem::OnMinedPixels(std::shared_ptr<PixelBatch> batch, int32_t askedMap,
                              const std::string& address) {
    minedPixelsInFlight = std::max(0, minedPixelsInFlight - 1);
    // The log shows the answer's beginning: its first records as they came.
    MinedPixelsOnMap shown;
    shown.pixels = batch->first;
    shown.version = batch->version;
    shown.since = batch->since;
    Log::Info("Data Mined Pixels: " + DumpText(shown));
    std::vector<MinePixelData> own;
    own.reserve(batch->own.size());
    for (const auto& [at, record] : batch->own)
        own.push_back(record);
    minedPixels.swap(own);
    if (batch->since.empty())
        minedTally.Reset(loadedMap.mapX_size, loadedMap.mapY_size);
    for (const CompactPixel& r : batch->records)
        minedTally.Note(r.x, r.y, r.userId == userId, r.mining);
    if (askedMap == mapId)
        pixelsVersion = batch->version;
    // A batch still being spread is finished by the next one first.
    if (!spreadAddress.empty())
        MinedPixelsSpread();
    spreadAddress = address;
    if (mapCells.Grid().ApplyBatch(std::move(batch), Now(), minedSliceMs))
        MinedPixelsSpread();
}

void WebSystem::MinedPixelsSpread() {
    ++minedAnswers;
    if (MiningStatsGenerate* stats = MiningStatsGenerate::Existing())
        stats->UpdateUI();
    Log::Info("Succesfully Get Mined Pixels REQUEST! > " + spreadAddress);
    spreadAddress.clear();
}

void WebSystem::OnApplicationFocus(bool hasFocus) {
    if (hasFocus && SignedInAndValid())
        GetMinedPixels();
}

// --- Grid side. ---

void WebSystem::InstantiateMapBlocks() {
    ScrollView* view = mapScrollView.Get();
    if (!MapGridView::Layout(view) || !blockTemplate) {
        Log::Error(
            "WebSystem: the scene did not hand it the map scroll view with its grid and the cell template");
        return;
    }
    // The frame of the grid needs whole rows: a map without columns is a
    // faulty answer and keeps the grid that is shown.
    if (loadedMap.mapY_size < 1 || loadedMap.mapX_size < 0) {
        Log::Warning("WebSystem: map " + std::to_string(loadedMap.mapId) + " has no usable size (" +
                     std::to_string(loadedMap.mapX_size) + " x " + std::to_string(loadedMap.mapY_size) +
                     "); the grid is not built");
        return;
    }
    buildPending = false;
    MapGridView::Prepare(*view, loadedMap.mapY_size);
    RemoveAllMapBlocks();
    // The new grid holds no mined pixels yet: the next answer lists them all.
    pixelsVersion.clear();
    minedTally.Reset(0, 0);
    if (!loadedMap.mapData.empty()) {
        MapStringSplit::SplitAndReport(loadedMap.mapData, loadedMap.splitMapResult,
                                       "map " + std::to_string(loadedMap.mapId));
        loadedMap.onlyMapData = loadedMap.mapData;
    }
    size_t count = loadedMap.splitMapResult.size();
    shownValues = loadedMap.splitMapResult;
    shownFromMapData = !loadedMap.mapData.empty();
    mapCells.Build(*view, blockTemplate, loadedMap.mapY_size, loadedMap.splitMapResult, Now());
    // The build counters end where the last cell left them.
    auto columns = static_cast<size_t>(loadedMap.mapY_size);
    pixelY = count == 0 ? 1 : static_cast<int32_t>((count - 1) / columns) + 1;
    pixelX = count == 0 ? 0 : static_cast<int32_t>((count - 1) % columns) + 1;
    mapPixelsCount = loadedMap.mapY_size * loadedMap.mapX_size;
    RestartLoop(renewLoop, &WebSystem::RenewSplitMap, renewPeriod);
    GetMinedPixels();
    if (!mapEditorState)
        liveStream.Open();
    view->SetEnabled(false);
    Engine::Current().Assets().ReleaseUnreferenced();
    RestartLoop(syncLoop, &WebSystem::SyncData, syncPeriod);
    if (EnergyJams* jams = EnergyJams::Instance())
        jams->GetUserRewardsServer();
    Log::Notice("Map Blocks Instatiated: " + std::to_string(count));
}

void WebSystem::RemoveAllMapBlocks() {
    spreadAddress.clear();
    if (CharactersManager* layers = CharactersManager::instance())
        layers->CharacterState(false);
    currentMining = nullptr;
    std::vector<int32_t>().swap(shownValues);
    shownFromMapData = false;
    mapCells.Clear(mapScrollView.Get());
}

void WebSystem::CreatePixels(int32_t i) {
    // Cell i sits at row i / columns, column i % columns, with the row length
    // of the build (a later full-map answer may report other sizes).
    int32_t columns = mapCells.Grid().Columns();
    if (i >= 0)
        mapCells.Grid().Cell(i / columns, i % columns, Now());
}

void WebSystem::SetPixelXAndY(MapBlock& cell, int32_t i) {
    (void)i;
    if (pixelX < loadedMap.mapY_size)
        cell.y = pixelX;
    if (pixelX == loadedMap.mapY_size) {
        ++pixelY;
        pixelX = 0;
        cell.y = 0;
    }
    ++pixelX;
    cell.x = pixelY - 1;
}

MapBlock* WebSystem::GetPixelData(int32_t x, int32_t y) {
    return mapCells.Grid().Cell(x, y, Now());
}

GridLayoutGroup::CellBlock WebSystem::VisibleCells() const {
    return mapCells.VisibleCells(mapScrollView.Get());
}

void WebSystem::LateUpdate() {
    liveStream.Update(Now());
    FollowMiningPixel();
    mapCells.Follow(mapScrollView.Get(), currentMining.Get(), Now());
    if (!spreadAddress.empty() && mapCells.Grid().ContinueBatch(minedSliceMs))
        MinedPixelsSpread();
}

void WebSystem::ApplyLivePixel(const MinePixelData& record, int32_t cellValue) {
    if (cellValue >= 0)
        SetCellValue(record.x, record.y, cellValue);
    mapCells.Grid().ApplyRecords({record}, userId, Now());
}

void WebSystem::SetCellValue(int32_t x, int32_t y, int32_t value) {
    const int32_t columns = loadedMap.mapY_size;
    if (x < 0 || y < 0 || columns < 1 || y >= columns)
        return;
    const size_t at = static_cast<size_t>(x) * static_cast<size_t>(columns) + static_cast<size_t>(y);
    if (at < loadedMap.splitMapResult.size())
        loadedMap.splitMapResult[at] = value;
    // The cell shows it at once, as the sync that reports it would; that
    // sync then finds nothing to change.
    if (at < shownValues.size() && shownValues[at] != value) {
        shownValues[at] = value;
        mapCells.Grid().SetValue(at, value);
    }
}

void WebSystem::UpdateMinedPixelsUI() {
    // A record may start a request whose answer replaces minedPixels later;
    // the list itself is not touched while it is spread.
    minedTally.Reset(loadedMap.mapX_size, loadedMap.mapY_size);
    for (const MinePixelData& r : minedPixels)
        minedTally.Note(r.x, r.y, r.user_id == userId, r.mining);
    mapCells.Grid().ApplyRecords(minedPixels, userId, Now());
}

// --- Jams hand-over. ---

bool WebSystem::HasJams() const {
    // Without the jam counter in the scene, or before its first rewards
    // answer (a tap as the map appears), the server, which keeps the count,
    // is the one to refuse a mining without a jam.
    const EnergyJams* jams = EnergyJams::Instance();
    return !jams || !jams->countKnown || jams->enabledJams > 0;
}

void WebSystem::OfferJamsBonus() {
    if (EnergyJams* jams = EnergyJams::Instance())
        jams->JamsBonusState(true);
}

void WebSystem::SpendJam() {
    if (EnergyJams* jams = EnergyJams::Instance())
        jams->DecrementJams(1);
}

} // namespace pixora
