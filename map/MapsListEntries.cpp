/*
 * Turns the maps of a server answer into menu entries. Build walks the answer once per pass,
 * PassOf decides which pass a map belongs to, and Make instantiates a template under the content
 * and fills its MapListBlock. FitContent runs last because it sizes the content from the rows the
 * entries fill. With map 3 as the current one, an answer of 5 (open), 3, 8 (upcoming), 6 (open) is
 * listed as 3, 5, 6, 8.
 */
#include "map/MapsListEntries.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/ui/GridLayoutGroup.h"
#include "map/MapListBlock.h"
#include "protocol/records/Maps.h"

#include <string>

namespace pixora {
namespace {

bool CoinsDefined(const MapDataJSON& map) {
    if (!map.settings || !map.settings->rewards)
        return false;
    const MapRewards& rewards = *map.settings->rewards;
    return rewards.coin_aur && rewards.coin_lucky && rewards.coin_aur->defined != 0 &&
           rewards.coin_lucky->defined != 0;
}

std::string CoinText(const std::optional<Coins>& coins) {
    return coins ? std::to_string(coins->left) + "/" + std::to_string(coins->defined) : std::string("0/0");
}

} // namespace

MapsListEntries::Pass MapsListEntries::PassOf(const MapDataJSON& map, int32_t currentMapId) {
    // Tested before coins and state, so the current map is listed even without settings or
    // rewards.
    if (map.id == currentMapId)
        return Pass::Current;
    if (!CoinsDefined(map))
        return Pass::None;
    if (map.status == "true" && !map.upcoming)
        return Pass::Open;
    // Both state values have to agree: status "true" with upcoming set, or a status that is
    // neither text, ends in None, which Build never asks for.
    if (map.status == "false" && map.upcoming)
        return Pass::Upcoming;
    return Pass::None;
}

std::vector<MapListBlock*> MapsListEntries::Build(const Maps& data, int32_t currentMapId,
                                                  const Templates& templates) {
    std::vector<MapListBlock*> made;
    if (!templates.content || !templates.activeMap || !templates.inactiveMap) {
        Log::Error("WebSystem: the scene did not hand it the map list and its entry templates");
        return made;
    }
    for (Pass pass : {Pass::Current, Pass::Open, Pass::Upcoming}) {
        for (size_t i = 0; i < data.maps.size(); ++i) {
            if (PassOf(data.maps[i], currentMapId) != pass)
                continue;
            if (MapListBlock* entry = Make(data.maps[i], i, pass, templates))
                made.push_back(entry);
        }
    }
    FitContent(*templates.content);
    return made;
}

MapListBlock* MapsListEntries::Make(const MapDataJSON& map, size_t index, Pass pass,
                                    const Templates& templates) {
    const Template& from = pass == Pass::Upcoming ? *templates.inactiveMap : *templates.activeMap;
    GameObject* object = from.Instantiate(templates.content);
    // The index is the map's place in the answer, not its place in the list.
    object->SetName(map.name + "_" + std::to_string(index) + "_id:" + std::to_string(map.id));
    MapListBlock* entry = object->GetComponent<MapListBlock>();
    if (!entry) {
        Log::Error("WebSystem: a map list template carries no MapListBlock");
        object->Destroy();
        return nullptr;
    }
    // The entry of the current map keeps the joined state and the opening time that its template
    // carries.
    if (pass != Pass::Current)
        entry->SetJoinedState(false);
    entry->mapId = map.id;
    if (pass != Pass::Current)
        entry->openInTime = map.available_on;
    // Widened before multiplying: 50000 x 50000 cells give 2500000000, more than 32 bits hold.
    entry->mapName = map.name + " " + std::to_string(int64_t{map.y_size} * map.x_size);
    // Only the current map can arrive here without rewards, since PassOf returns for it before the
    // coin check.
    const MapRewards* rewards = map.settings && map.settings->rewards ? &*map.settings->rewards : nullptr;
    entry->mapAurCoins = rewards ? CoinText(rewards->coin_aur) : "0/0";
    entry->mapLuckyCoins = rewards ? CoinText(rewards->coin_lucky) : "0/0";
    entry->SetMapData();
    return entry;
}

void MapsListEntries::FitContent(GameObject& content) {
    // The scroll list is as tall as its entries, so it scrolls over all of them.
    auto* grid = content.GetComponent<GridLayoutGroup>();
    if (!grid)
        return;
    auto rows = static_cast<float>(grid->RowCount());
    GridLayoutGroup::Padding padding = grid->GetPadding();
    // There is one gap fewer than rows: 3 rows of height 100 with spacing 10 give 3 x 110 - 10 =
    // 320. Without rows only the padding remains.
    float height = rows * (grid->CellSize().y + grid->Spacing().y) - (rows > 0 ? grid->Spacing().y : 0.0f);
    Vector2 size = content.Transform().SizeDelta();
    content.Transform().SetSizeDelta({size.x, height + padding.top + padding.bottom});
}

} // namespace pixora
