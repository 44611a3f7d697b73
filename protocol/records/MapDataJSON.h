#pragma once

#include "protocol/records/MapSettings.h"
#include "protocol/records/RecordType.h"

namespace pixora {

// One map: the full-map answer and each entry of the map list. status is the text
// "true" or "false"; data is the map string.
struct MapDataJSON {
    std::string name;
    int32_t id = 0;
    std::string status;
    std::string users;
    int32_t y_size = 0;
    int32_t x_size = 0;
    std::optional<MapSettings> settings;
    std::string data;
    std::string created_date;
    std::string available_on;
    bool upcoming = false;

    bool operator==(const MapDataJSON&) const = default;

    // The map string is taken out of the text before the parse (RecordJson).
    static constexpr std::string_view bigTextKey = "data";
    static std::string& BigText(MapDataJSON& r) { return r.data; }
    static constexpr std::string_view recordName = "MapDataJSON";
    static constexpr auto Fields() {
        return std::tuple{
            Field<&MapDataJSON::name>("name"),
            Field<&MapDataJSON::id>("id"),
            Field<&MapDataJSON::status>("status"),
            Field<&MapDataJSON::users>("users"),
            Field<&MapDataJSON::y_size>("y_size"),
            Field<&MapDataJSON::x_size>("x_size"),
            Field<&MapDataJSON::settings>("settings"),
            Field<&MapDataJSON::data>("data"),
            Field<&MapDataJSON::created_date>("created_date"),
            Field<&MapDataJSON::available_on>("available_on"),
            Field<&MapDataJSON::upcoming>("upcoming"),
        };
    }
    static const RecordType& Type() { return RecordTypeOf<MapDataJSON>(); }
};

} // namespace pixora
