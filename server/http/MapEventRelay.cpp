/*
 * Carries the hub's events through a shared channel and back. A line raised in the hub goes out
 * through the channel's Send; lines that arrive come to Received with the number of the first, are
 * turned back into JSON by DataOf and go to the hub's Receive. Steps, fruits, joins and leaves are
 * rebuilt from the line alone, while mining events name only a cell, whose record is read from the
 * store. Map 0 stands for no map: its lines end a player's streams.
 */
#include "server/http/MapEventRelay.h"

#include "engine/Log.h"
#include "server/game/Game.h"
#include "server/store/Store.h"

#include <array>
#include <charconv>

namespace pixora::server {
namespace {

// The ids of every instance on one database name the same events.
constexpr const char* sharedEpoch = "db";

} // namespace

// "step 7 3 4" gives the kind "step", the numbers 7, 3, 4 and a count of 3. A fourth number or a
// word that is not wholly a number fails, but kind is set even then. It is a view into line and
// lives no longer than that text.
bool MapEventRelay::ReadLine(std::string_view line, std::string_view& kind, std::array<int, 3>& numbers,
                             size_t& count) {
    const size_t space = line.find(' ');
    kind = line.substr(0, space);
    count = 0;
    std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    while (!rest.empty()) {
        if (count == numbers.size())
            return false;
        const std::string_view word = rest.substr(0, rest.find(' '));
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), numbers[count]);
        if (error != std::errc() || end != word.data() + word.size())
            return false;
        ++count;
        rest.remove_prefix(std::min(rest.size(), word.size() + 1));
    }
    return true;
}

MapEventRelay::MapEventRelay(MapEventHub& hub, Game& game, const std::string& address)
    : hub(hub), game(game),
      channel(address, PgEventChannel::Handlers{
                           [this](int mapId, uint64_t firstSeq, std::string_view lines) {
                               Received(mapId, firstSeq, lines);
                           },
                           [&hub] { hub.ResyncAll(); },
                       }) {
    // The hub keeps this function, which points to this object, so the relay must outlive the last
    // event the hub raises.
    hub.UseRelay([this](int mapId, std::string line) { channel.Send(mapId, std::move(line)); }, sharedEpoch);
}

// Three results: the event's JSON, an empty string when the pixel or its map is not found in the
// store, and nullopt for a line of unknown kind or with the wrong count of numbers.
std::optional<std::string> MapEventRelay::DataOf(Game& game, int mapId, std::string_view line,
                                                 std::string_view& kind) {
    std::array<int, 3> n{};
    size_t count = 0;
    if (!ReadLine(line, kind, n, count))
        return std::nullopt;
    if ((kind == "step" || kind == "fruit") && count == 3)
        return kind == "step" ? MapEventHub::CellJson(n[0], n[1], n[2])
                              : MapEventHub::FruitJson(n[0], n[1], n[2]);
    if ((kind == "join" || kind == "leave") && count == 1)
        return MapEventHub::PlayerJson(n[0]);
    if ((kind == "mine" || kind == "mined") && count == 2) {
        struct Seen {
            std::optional<Mining> mining;
            std::optional<GameMap> map;
        };
        const int x = n[0];
        const int y = n[1];
        // Mining and map are read in one Read and copied out, so the JSON is built after the
        // session is done.
        Seen seen = game.context.store.Read([&](StoreSession& session) {
            Seen found;
            found.mining = session.pixels.Find(mapId, x, y);
            if (found.mining)
                found.map = session.maps.Find(mapId);
            return found;
        });
        if (!seen.mining || !seen.map)
            return std::string();
        return MapEventHub::PixelJson(*seen.mining, *seen.map, game.Now(), kind == "mined");
    }
    return std::nullopt;
}

void MapEventRelay::Received(int mapId, uint64_t firstSeq, std::string_view lines) {
    uint64_t seq = firstSeq;
    // "a\nb" with firstSeq 5 gives a the number 5 and b the number 6. An empty text still makes
    // one pass, and so takes one number.
    for (size_t from = 0; from <= lines.size(); ++seq) {
        const size_t to = std::min(lines.find('\n', from), lines.size());
        const std::string_view line = lines.substr(from, to - from);
        from = to + 1;
        std::string_view kind;
        std::array<int, 3> n{};
        size_t count = 0;
        if (mapId == 0) {
            if (ReadLine(line, kind, n, count) && kind == "end" && count == 1)
                hub.EndStreamsHere(n[0]);
            continue;
        }
        std::optional<std::string> data;
        // A failed read costs only this event's data: the exception stops here and the lines after
        // it are still handled.
        try {
            data = DataOf(game, mapId, line, kind);
            if (!data)
                Log::Warning("server: a live event line is not one of ours; skipped");
        } catch (const std::exception& e) {
            Log::Warning(std::string("server: a live event's pixel could not be read: ") + e.what());
        }
        // A skipped line still takes its number, so what follows is not a gap.
        hub.Receive(mapId, seq, kind, data.value_or(std::string()));
    }
}

} // namespace pixora::server
