#include "map/LiveMapStream.h"

#include <charconv>

#include "avatars/RealtimeCharacters.h"
#include "avatars/RuntimeCharacterControl.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "map/WebSystem.h"
#include "protocol/EndpointConfig.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/MinePixelData.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/UserIdBody.h"
#include "protocol/records/UserPosCoordinates.h"

#include <algorithm>

namespace pixora {
namespace {

// An event far larger than any the server sends is a broken stream.
constexpr size_t maxEventBytes = 64 * 1024;

double Now() {
    return Engine::Current().GetClock().Time();
}

} // namespace

void LiveMapStream::Open() {
    if (mapId != web.mapId) {
        lastEventId.clear();
        refused = false;
    }
    mapId = web.mapId;
    retryDelay = firstRetrySeconds;
    Start();
}

void LiveMapStream::Close() {
    alive.reset();
    connected = false;
    retryAt = -1;
    mapId = 0;
}

void LiveMapStream::Update(double now) {
    if (retryAt >= 0 && now >= retryAt && !refused && mapId == web.mapId)
        Start();
}

void LiveMapStream::Start() {
    retryAt = -1;
    if (refused || mapId <= 0 || !web.requests || !web.endpoints)
        return;
    alive = std::make_shared<char>(0);
    connected = false;
    pending.clear();
    eventKind.clear();
    eventData.clear();
    eventId.clear();
    std::vector<std::pair<std::string, std::string>> extra{{"Accept", "text/event-stream"}};
    if (!lastEventId.empty())
        extra.emplace_back("Last-Event-ID", lastEventId);
    const std::string url = web.endpoints->apiData.serverURL + web.endpoints->paths.mapEvents +
                            "?map_id=" + std::to_string(mapId);
    std::weak_ptr<char> mine = alive;
    web.requests->Stream(
        url, std::move(extra), alive,
        [this, mine](std::string_view piece) {
            // A refusal's body is kept by the transport; its status reaches
            // Ended.
            if (mine.expired())
                return false;
            if (!connected) {
                connected = true;
                retryDelay = firstRetrySeconds;
                Log::Info("Live map: stream open on map " + std::to_string(mapId));
            }
            Feed(piece);
            return pending.size() <= maxEventBytes;
        },
        [this, mine](int status) {
            if (!mine.expired())
                Ended(status);
        });
}

void LiveMapStream::Ended(int status) {
    connected = false;
    alive.reset();
    if (status == 404 || status == 405) {
        // This server has no stream (or not for this map): the sync alone.
        refused = true;
        Log::Info("Live map: the server offers no stream (" + std::to_string(status) + "); syncing only");
        return;
    }
    // A server that ends its streams on its stop names when to come back
    // ("retry:", spread over its streams); otherwise the back-off grows.
    if (hintedDelay >= 0) {
        retryAt = Now() + hintedDelay;
        hintedDelay = -1;
        return;
    }
    retryAt = Now() + retryDelay;
    retryDelay = std::min(lastRetrySeconds, retryDelay * 2);
}

// Server-Sent Events: lines of "field: value", an event ended by a blank
// line; lines starting with ":" are comments (the server's heartbeat).
void LiveMapStream::Feed(std::string_view piece) {
    pending.append(piece);
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(pending.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty()) {
            if (!eventKind.empty() || !eventData.empty()) {
                if (!eventId.empty())
                    lastEventId = eventId;
                Apply(eventKind.empty() ? "message" : eventKind, eventData);
            }
            eventKind.clear();
            eventData.clear();
            eventId.clear();
            continue;
        }
        if (line.front() == ':')
            continue;
        const size_t colon = line.find(':');
        std::string_view field = line.substr(0, colon);
        std::string_view value =
            colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        if (field == "event")
            eventKind.assign(value);
        else if (field == "data")
            eventData.append(eventData.empty() ? "" : "\n").append(value);
        else if (field == "id")
            eventId.assign(value);
        else if (field == "retry")
            ReadRetry(value);
    }
    pending.erase(0, start);
}

void LiveMapStream::Apply(std::string_view kind, std::string_view data) {
    ++applied;
    if (kind == "step")
        Step(data);
    else if (kind == "mine" || kind == "mined")
        Pixel(kind, data);
    else if (kind == "fruit")
        Fruit(data);
    else if (kind == "resync")
        web.SyncData();
    // join and leave change nothing drawn: the player shows with the first
    // step, and the next sync lists who is still there.
    ++appliedByKind[std::string(kind)];
    Log::Info("Live map: " + std::string(kind) + " " + std::string(data.substr(0, 200)));
}

void LiveMapStream::Step(std::string_view data) {
    UserIdBody who;
    UserPosCoordinates at;
    if (!RecordJson::ReadInto(data, who) || !RecordJson::ReadInto(data, at)) {
        Log::Warning("Live map: a step event does not read; ignored");
        return;
    }
    if (who.user_id == web.userId)
        return;
    // The sync's list moves on too, so a rebuild keeps the avatar where the
    // step put it.
    auto entry = std::find_if(web.usersOnMap.begin(), web.usersOnMap.end(),
                              [&](const UsersOnMap& u) { return u.user_id == who.user_id; });
    if (entry == web.usersOnMap.end()) {
        UsersOnMap fresh;
        fresh.user_id = who.user_id;
        fresh.map_id = mapId;
        fresh.map_pos.assign(RealtimeCharacters::newestPosition + 1, at);
        web.usersOnMap.push_back(std::move(fresh));
        entry = web.usersOnMap.end() - 1;
    } else if (!entry->map_pos.empty()) {
        entry->map_pos.erase(entry->map_pos.begin());
        entry->map_pos.push_back(at);
    }
    RealtimeCharacters* others = RealtimeCharacters::Existing();
    if (!others)
        return;
    for (const Ref<GameObject>& avatar : others->createdUsers) {
        GameObject* object = avatar.Get();
        RuntimeCharacterControl* control = object ? object->GetComponent<RuntimeCharacterControl>() : nullptr;
        if (control && control->user_id == who.user_id && others->IsInView(*entry)) {
            control->GlideTo(at.x, at.y);
            return;
        }
    }
    // A newcomer, or a player who walked into or out of the band.
    others->CreateUsersOptimized();
}

void LiveMapStream::Pixel(std::string_view kind, std::string_view data) {
    MinePixelData record;
    std::string error;
    if (!RecordJson::ReadInto(data, record, &error) || record.map_id != mapId) {
        Log::Warning("Live map: a " + std::string(kind) + " event does not read; ignored");
        return;
    }
    // The player's own minings follow the player's own requests and clock.
    if (record.user_id == web.userId)
        return;
    web.ApplyLivePixel(record, kind == "mined" ? 0 : -1);
}

void LiveMapStream::Fruit(std::string_view data) {
    UserPosCoordinates at;
    if (!RecordJson::ReadInto(data, at)) {
        Log::Warning("Live map: a fruit event does not read; ignored");
        return;
    }
    web.SetCellValue(at.x, at.y, 1);
}

void LiveMapStream::ReadRetry(std::string_view value) {
    int64_t ms = -1;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
    if (error != std::errc() || end != value.data() + value.size() || ms < 0)
        return;
    hintedDelay = std::min(lastRetrySeconds, static_cast<double>(ms) / 1000.0);
}

} // namespace pixora
