/*
 * Keeps one trail of cells per player and map as a line of text. Put encodes the trail and
 * replaces the row already there for the same player and map. Find decodes it again, and gives
 * nothing both when no row exists and when the stored text doesn't parse.
 */
#include "server/store/PositionTable.h"

#include "server/store/Database.h"

#include <cstdio>

namespace pixora::server {

std::string PositionTable::Encode(const PositionTrail& trail) {
    std::string text;
    for (const CellPos& cell : trail.cells) {
        if (!text.empty())
            text.push_back(' ');
        text += std::to_string(cell.x) + "," + std::to_string(cell.y);
    }
    return text;
}

// All ten numbers must be read: "1,2 3,4" fills only four, so it gives nothing rather than a
// partly filled trail. The array and the format hold five cells, which is the most
// PositionTrail::length may be.
std::optional<PositionTrail> PositionTable::Decode(const std::string& text) {
    PositionTrail trail;
    int c[10];
    if (std::sscanf(text.c_str(), "%d,%d %d,%d %d,%d %d,%d %d,%d", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5],
                    &c[6], &c[7], &c[8], &c[9]) != 10)
        return std::nullopt;
    for (size_t i = 0; i < PositionTrail::length; ++i)
        trail.cells[i] = CellPos{c[2 * i], c[2 * i + 1]};
    return trail;
}

std::optional<PositionTrail> PositionTable::Find(int userId, int mapId) {
    auto q = db.Prepare("SELECT trail FROM positions WHERE user_id = ? AND map_id = ?");
    q->Bind(1, userId).Bind(2, mapId);
    if (!q->Step())
        return std::nullopt;
    return Decode(q->Text(0));
}

void PositionTable::Put(int userId, int mapId, const PositionTrail& trail) {
    db.Prepare("INSERT INTO positions(user_id, map_id, trail) VALUES (?, ?, ?) "
               "ON CONFLICT(user_id, map_id) DO UPDATE SET trail = excluded.trail")
        ->Bind(1, userId)
        .Bind(2, mapId)
        .Bind(3, Encode(trail))
        .Defer();
}

} // namespace pixora::server
