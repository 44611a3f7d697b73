#pragma once

#include "engine/Ref.h"
#include "engine/Template.h"

#include <memory>
#include <vector>
#include <string>

namespace pixora {

class GameObject;
class WebSystem;
struct Maps;

// The map-list side of the hub: it empties the entries of the list menu,
// fetches the list of maps and builds an entry per listed map
// (MapsListEntries), with the hub's map as the current one. The hub owns it
// and lends it its request layer, endpoints and lifetime.
class MapsList {
public:
    explicit MapsList(WebSystem& hub) : hub(hub) {}
    MapsList(const MapsList&) = delete;
    MapsList& operator=(const MapsList&) = delete;

    // --- Set in the scene. ---
    // The parent of the list entries (the scroll list of the menu
    // "MapsListMenu"), the entry template of open maps and the current one,
    // and that of maps that open later.
    Ref<GameObject> mapsGridContent;
    std::shared_ptr<const Template> activeMap;
    std::shared_ptr<const Template> inactiveMap;

    // Empties the list and fetches it anew.
    void AddMapsInGrid();
    void RemoveMapsList();
    // Fetches the list; only the value "true" sends a request.
    void GetMapsList(const std::string& value);
    void GetMapsRequest(const std::string& uri, const std::string& value);
    // Builds the entries: the current map, the open maps, the upcoming ones.
    // A list rebuilt while it shows keeps the order it showed (a map just
    // joined does not jump to the top under the finger); maps new to it go
    // below.
    void GetActiveMapsJson(const Maps& data);

private:
    WebSystem& hub;
    // The map ids in the order the list showed them last.
    std::vector<int32_t> shownOrder;
};

} // namespace pixora
