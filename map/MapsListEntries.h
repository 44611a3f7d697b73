#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pixora {

class GameObject;
class MapListBlock;
class Template;
struct MapDataJSON;
struct Maps;

// Builds the entries of the map list from the server's answer, in three
// passes that each keep the answer's order and append below the previous one:
// the current map (whatever its state), the open maps, then the upcoming
// ones. A map other than the current one is listed only with both coin
// totals above zero, and its state texts must be exactly "true" (open, not
// upcoming) or "false" (upcoming).
class MapsListEntries {
public:
    struct Templates {
        GameObject* content = nullptr;
        std::shared_ptr<const Template> activeMap;
        std::shared_ptr<const Template> inactiveMap;
    };
    enum class Pass { Current, Open, Upcoming, None };

    // Which pass lists a map, for the player on currentMapId.
    static Pass PassOf(const MapDataJSON& map, int32_t currentMapId);
    // Makes and fills the entries; returns them in list order.
    static std::vector<MapListBlock*> Build(const Maps& data, int32_t currentMapId,
                                            const Templates& templates);

private:
    static MapListBlock* Make(const MapDataJSON& map, size_t index, Pass pass, const Templates& templates);
    static void FitContent(GameObject& content);
};

} // namespace pixora
