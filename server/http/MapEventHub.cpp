#include "server/http/MapEventHub.h"

#include <charconv>
#include <chrono>

namespace pixora::server {
namespace {

// Ids of another run of the server must not be taken for this run's: the
// start time in microseconds tells the runs apart.
std::string NewEpoch() {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    return std::to_string(micros);
}

std::string JoinJson(int userId) {
    return "{\"user_id\":" + std::to_string(userId) + "}";
}

} // namespace

MapEventHub::MapEventHub(size_t ringSize) : ringSize(ringSize == 0 ? 1 : ringSize), epoch(NewEpoch()) {}

std::string MapEventHub::Encode(std::string_view id, std::string_view kind, std::string_view json) {
    std::string text;
    text.reserve(id.size() + kind.size() + json.size() + 24);
    if (!id.empty())
        text.append("id: ").append(id).append("\n");
    text.append("event: ").append(kind).append("\ndata: ").append(json).append("\n\n");
    return text;
}

void MapEventHub::Publish(int mapId, std::string_view kind, std::string_view json) {
    std::lock_guard guard(lock);
    PublishLocked(channels[mapId], kind, json);
}

void MapEventHub::PublishLocked(Channel& channel, std::string_view kind, std::string_view json) {
    const uint64_t seq = channel.nextSeq++;
    auto text = std::make_shared<const std::string>(Encode(epoch + "-" + std::to_string(seq), kind, json));
    channel.ring.emplace_back(seq, text);
    if (channel.ring.size() > ringSize)
        channel.ring.pop_front();
    for (auto& [key, stream] : channel.streams)
        if (auto sink = stream.sink.lock())
            sink->Deliver(text);
}

void MapEventHub::Step(int mapId, int userId, int x, int y) {
    const uint64_t cell = (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    std::lock_guard guard(lock);
    Channel& channel = channels[mapId];
    auto [it, fresh] = channel.lastCell.try_emplace(userId, cell);
    if (!fresh && it->second == cell)
        return;
    it->second = cell;
    PublishLocked(channel, "step",
                  "{\"user_id\":" + std::to_string(userId) + ",\"x\":" + std::to_string(x) +
                      ",\"y\":" + std::to_string(y) + "}");
}

bool MapEventHub::Replay(const Channel& channel, const std::string& lastEventId, EventSink& sink) const {
    const size_t dash = lastEventId.rfind('-');
    if (dash == std::string::npos || std::string_view(lastEventId).substr(0, dash) != epoch)
        return false;
    uint64_t seen = 0;
    const char* first = lastEventId.data() + dash + 1;
    const char* last = lastEventId.data() + lastEventId.size();
    auto [end, error] = std::from_chars(first, last, seen);
    if (error != std::errc() || end != last || seen >= channel.nextSeq)
        return false;
    // Everything after `seen` must still be in the ring.
    const uint64_t oldest = channel.ring.empty() ? channel.nextSeq : channel.ring.front().first;
    if (seen + 1 < oldest)
        return false;
    for (const auto& [seq, text] : channel.ring)
        if (seq > seen)
            sink.Deliver(text);
    return true;
}

void MapEventHub::Attach(int mapId, int userId, const std::string& lastEventId,
                         const std::shared_ptr<EventSink>& sink) {
    std::lock_guard guard(lock);
    Channel& channel = channels[mapId];
    if (!lastEventId.empty() && !Replay(channel, lastEventId, *sink))
        sink->Deliver(std::make_shared<const std::string>(Encode("", "resync", "{}")));
    channel.streams[sink.get()] = Stream{userId, sink};
    if (++channel.streamsOfUser[userId] == 1)
        PublishLocked(channel, "join", JoinJson(userId));
}

void MapEventHub::Detach(int mapId, int userId, const EventSink* sink) {
    std::lock_guard guard(lock);
    auto found = channels.find(mapId);
    if (found == channels.end())
        return;
    Channel& channel = found->second;
    if (channel.streams.erase(sink) == 0)
        return;
    auto count = channel.streamsOfUser.find(userId);
    if (count != channel.streamsOfUser.end() && --count->second == 0) {
        channel.streamsOfUser.erase(count);
        channel.lastCell.erase(userId);
        PublishLocked(channel, "leave", JoinJson(userId));
    }
}

void MapEventHub::EndStreamsOf(int userId) {
    std::vector<std::shared_ptr<EventSink>> ending;
    {
        std::lock_guard guard(lock);
        for (auto& [mapId, channel] : channels)
            for (auto& [key, stream] : channel.streams)
                if (stream.userId == userId)
                    if (auto sink = stream.sink.lock())
                        ending.push_back(std::move(sink));
    }
    for (auto& sink : ending)
        sink->End();
}

size_t MapEventHub::Streams() const {
    std::lock_guard guard(lock);
    size_t count = 0;
    for (const auto& [mapId, channel] : channels)
        count += channel.streams.size();
    return count;
}

} // namespace pixora::server
