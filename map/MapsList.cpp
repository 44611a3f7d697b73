/*
 * Refreshes the map list in stages: the old entries are destroyed, a request is posted, and its
 * later answer is built into entries and put in order. The answer finds its way back through a
 * reference to the hub, which owns this object, and not through a captured this. shownOrder
 * outlives the entries, which is how a rebuilt list can keep the order it last had.
 */
#include "map/MapsList.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "map/MapListBlock.h"
#include "map/MapsListEntries.h"
#include "map/WebSystem.h"
#include "protocol/EndpointConfig.h"
#include "protocol/EndpointTable.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/Maps.h"
#include "protocol/records/MapsListBody.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pixora {
namespace {

constexpr int mapsListEndpoint = 12;
constexpr size_t mapsListEntry = 6;

} // namespace

void MapsList::AddMapsInGrid() {
    RemoveMapsList();
    GetMapsList("true");
}

void MapsList::RemoveMapsList() {
    if (GameObject* content = mapsGridContent.Get())
        content->DestroyChildren();
}

void MapsList::GetMapsList(const std::string& value) {
    if (!hub.endpoints)
        return;
    auto uri = hub.endpoints->apiData.ListAddress(mapsListEntry);
    if (uri && value == "true")
        GetMapsRequest(*uri, value);
}

void MapsList::GetMapsRequest(const std::string& uri, const std::string& value) {
    if (!hub.Wired())
        return;
    auto options = EndpointTable::Options(mapsListEndpoint, *hub.endpoints);
    if (!options)
        return;
    options->address = uri;
    options->Body(MapsListBody{value});
    // The answer is the hub's: it does not come once the hub is gone.
    Ref<WebSystem> self(&hub);
    hub.requests->Post<Maps>(std::move(*options), hub.AliveToken(),
                             [self, uri, value](std::shared_ptr<Maps> answer) {
                                 WebSystem* web = self.Get();
                                 if (!web)
                                     return;
                                 if (value == "true")
                                     web->mapsList.GetActiveMapsJson(*answer);
                                 Log::Info("Succesfully Get Maps List > REQUEST! > " + uri);
                             });
}

void MapsList::GetActiveMapsJson(const Maps& data) {
    GameObject* content = mapsGridContent.Get();
    const bool showing = content && content->ActiveInHierarchy();
    std::vector<MapListBlock*> made = MapsListEntries::Build(data, hub.mapId, {content, activeMap, inactiveMap});
    if (showing && !shownOrder.empty()) {
        // An id not in shownOrder ranks behind all known ones, and the stable sort leaves such
        // maps in Build's order. With shownOrder 7, 3 and entries 3, 9, 7 the ranks are 1, 2, 0,
        // so the list becomes 7, 3, 9.
        auto rank = [this](const MapListBlock* entry) {
            auto at = std::find(shownOrder.begin(), shownOrder.end(), entry->mapId);
            return at == shownOrder.end() ? shownOrder.size() : static_cast<size_t>(at - shownOrder.begin());
        };
        std::stable_sort(made.begin(), made.end(),
                         [&rank](const MapListBlock* a, const MapListBlock* b) { return rank(a) < rank(b); });
        // Sorting the vector does not move the entries in the menu; their sibling index does.
        for (size_t i = 0; i < made.size(); ++i)
            made[i]->Object().SetSiblingIndex(i);
    }
    // Recorded for a hidden list too, whose entries stay in Build's order, so the next rebuild has
    // an order to keep.
    shownOrder.clear();
    for (const MapListBlock* entry : made)
        shownOrder.push_back(entry->mapId);
    Log::Info("Loaded Maps: " + std::to_string(data.maps.size()));
}

} // namespace pixora
