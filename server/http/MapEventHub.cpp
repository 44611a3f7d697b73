/*
 * Numbers the events of each map, keeps the newest for replay and delivers them to the open
 * streams. Events raised here meet in Raise, which either numbers and emits them or hands a short
 * line to the relay; what the relay brings back enters through Receive and ends in Emit too. Emit
 * puts the text in the ring, then delivers it or leaves it gathered for the sender thread. One
 * mutex guards the channels, and sinks are held weakly, so one that is gone is skipped.
 */
#include "server/http/MapEventHub.h"

#include "protocol/records/RecordJson.h"
#include "server/http/RecordBuilder.h"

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

// "step" with 7, 3 and 4 gives "step 7 3 4", the form MapEventRelay::ReadLine takes apart.
std::string Numbers(std::string_view kind, std::initializer_list<int> numbers) {
    std::string line(kind);
    for (int n : numbers)
        line.append(" ").append(std::to_string(n));
    return line;
}

} // namespace

std::string MapEventHub::PlayerJson(int userId) {
    return "{\"user_id\":" + std::to_string(userId) + "}";
}

std::string MapEventHub::CellJson(int userId, int x, int y) {
    return "{\"user_id\":" + std::to_string(userId) + ",\"x\":" + std::to_string(x) +
           ",\"y\":" + std::to_string(y) + "}";
}

std::string MapEventHub::FruitJson(int userId, int x, int y) {
    std::string json = CellJson(userId, x, y);
    json.insert(json.size() - 1, ",\"value\":1");
    return json;
}

std::string MapEventHub::PixelJson(const Mining& mining, const GameMap& map, double now, bool ended) {
    const std::string record = RecordJson::Write(RecordBuilder::Pixel(mining, map, now));
    // The new prefix brings its own opening brace, so the record's is cut off; the comma needs a
    // record with at least one field.
    return ended ? "{\"value\":0," + record.substr(1) : record;
}

void MapEventHub::UseRelay(Relay use, std::string relayEpoch) {
    std::lock_guard guard(lock);
    relay = std::move(use);
    epoch = std::move(relayEpoch);
}

MapEventHub::MapEventHub(size_t ringSize, int gapMs)
    : ringSize(ringSize == 0 ? 1 : ringSize), epoch(NewEpoch()), gap(std::max(0, gapMs)) {
    if (gap.count() > 0)
        sender = std::thread([this] { SendGathered(); });
}

MapEventHub::~MapEventHub() {
    {
        std::lock_guard guard(lock);
        // Set under the lock, so the thread cannot test the flag, miss the notification and then
        // sleep on while the join waits for it.
        stopping = true;
    }
    wake.notify_all();
    if (sender.joinable())
        sender.join();
}

void MapEventHub::SendGathered() {
    std::unique_lock guard(lock);
    while (!stopping) {
        if (gatheredChannels.empty()) {
            wake.wait(guard);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        // With a gap of 50 ms, an event at 0 goes out at once, and those at 10 and 30 wait until
        // 50 and leave as one text. Both waits go back to the top of the loop, since a wakeup may
        // be spurious or mean that the hub is stopping.
        if (now < nextSend) {
            wake.wait_until(guard, nextSend);
            continue;
        }
        FlushAll();
        nextSend = now + gap;
    }
}

void MapEventHub::Flush(Channel& channel) {
    // Attach and ResyncAll flush a channel without taking it off gatheredChannels, so it may be
    // listed there with nothing gathered, or twice.
    if (channel.gathered.empty())
        return;
    auto text = std::make_shared<const std::string>(std::move(channel.gathered));
    channel.gathered = std::string();
    for (auto& [key, stream] : channel.streams)
        if (auto sink = stream.sink.lock())
            sink->Deliver(text);
}

void MapEventHub::FlushAll() {
    for (Channel* channel : gatheredChannels)
        Flush(*channel);
    gatheredChannels.clear();
}

std::string MapEventHub::Encode(std::string_view id, std::string_view kind, std::string_view json) {
    std::string text;
    text.reserve(id.size() + kind.size() + json.size() + 24);
    if (!id.empty())
        text.append("id: ").append(id).append("\n");
    text.append("event: ").append(kind).append("\ndata: ").append(json).append("\n\n");
    return text;
}

void MapEventHub::Publish(int mapId, std::string_view kind, std::string_view json, std::string line) {
    std::lock_guard guard(lock);
    Raise(mapId, channels[mapId], kind, json, std::move(line));
}

void MapEventHub::Raise(int mapId, Channel& channel, std::string_view kind, std::string_view json,
                        std::string line) {
    // With a relay the json is dropped and no number is taken here; both come back through
    // Receive. The relay is called with the lock held, so it must not call back into the hub from
    // within this call.
    if (relay)
        relay(mapId, std::move(line));
    else
        PublishLocked(channel, kind, json);
}

void MapEventHub::Fruit(int mapId, int userId, int x, int y) {
    Publish(mapId, "fruit", FruitJson(userId, x, y), Numbers("fruit", {userId, x, y}));
}

void MapEventHub::MiningEvent(const Mining& mining, const GameMap& map, double now) {
    const std::string_view kind = mining.settled ? "mined" : "mine";
    Publish(mining.mapId, kind, PixelJson(mining, map, now, mining.settled),
            Numbers(kind, {mining.x, mining.y}));
}

void MapEventHub::PublishLocked(Channel& channel, std::string_view kind, std::string_view json) {
    Emit(channel, channel.nextSeq++, kind, json);
}

void MapEventHub::Receive(int mapId, uint64_t seq, std::string_view kind, std::string_view json) {
    std::lock_guard guard(lock);
    Channel& channel = channels[mapId];
    // With nextSeq 5, the arrival of 8 means 5 to 7 were lost: the ring is emptied and then holds
    // only 8. A stream that last saw 4 then gets a resync instead of a replay with a hole in it.
    if (seq != channel.nextSeq)
        channel.ring.clear();
    channel.nextSeq = seq + 1;
    if (!json.empty())
        Emit(channel, seq, kind, json);
}

void MapEventHub::ResyncAll() {
    auto resync = std::make_shared<const std::string>(Encode("", "resync", "{}"));
    std::lock_guard guard(lock);
    for (auto& [mapId, channel] : channels) {
        // Gathered events are older than the resync and must reach the streams before it.
        Flush(channel);
        channel.ring.clear();
        for (auto& [key, stream] : channel.streams)
            if (auto sink = stream.sink.lock())
                sink->Deliver(resync);
    }
}

void MapEventHub::Emit(Channel& channel, uint64_t seq, std::string_view kind, std::string_view json) {
    auto text = std::make_shared<const std::string>(Encode(epoch + "-" + std::to_string(seq), kind, json));
    channel.ring.emplace_back(seq, text);
    if (channel.ring.size() > ringSize)
        channel.ring.pop_front();
    if (gap.count() > 0) {
        // Only the first text of a batch lists the channel and wakes the thread; later ones just
        // join it.
        if (channel.gathered.empty()) {
            gatheredChannels.push_back(&channel);
            wake.notify_one();
        }
        channel.gathered += *text;
        return;
    }
    for (auto& [key, stream] : channel.streams)
        if (auto sink = stream.sink.lock())
            sink->Deliver(text);
}

void MapEventHub::Step(int mapId, int userId, int x, int y) {
    // Both coordinates share one number, x in the upper half. The casts to 32 bits keep a negative
    // y from spreading its sign over x.
    const uint64_t cell = (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    std::lock_guard guard(lock);
    Channel& channel = channels[mapId];
    auto [it, fresh] = channel.lastCell.try_emplace(userId, cell);
    if (!fresh && it->second == cell)
        return;
    it->second = cell;
    Raise(mapId, channel, "step", CellJson(userId, x, y), Numbers("step", {userId, x, y}));
}

// The last dash splits epoch from number. With epoch "db", nextSeq 9 and 6 to 8 in the ring,
// "db-5" gets all three and "db-8" succeeds with nothing to send; "db-4" fails because 5 is gone,
// and "db-9" because that number has not been reached.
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
    // What gathered came before this stream: its replay covers it.
    Flush(channel);
    if (!lastEventId.empty() && !Replay(channel, lastEventId, *sink))
        sink->Deliver(std::make_shared<const std::string>(Encode("", "resync", "{}")));
    // Registering under the same lock as the replay lets no event slip between them or arrive
    // twice. It comes before the join, so the stream also sees its own player join.
    channel.streams[sink.get()] = Stream{userId, sink};
    if (++channel.streamsOfUser[userId] == 1)
        Raise(mapId, channel, "join", PlayerJson(userId), Numbers("join", {userId}));
}

void MapEventHub::Detach(int mapId, int userId, const EventSink* sink) {
    std::lock_guard guard(lock);
    auto found = channels.find(mapId);
    if (found == channels.end())
        return;
    Channel& channel = found->second;
    // A second Detach of the same sink stops here, so it cannot lower the player's count again.
    if (channel.streams.erase(sink) == 0)
        return;
    auto count = channel.streamsOfUser.find(userId);
    if (count != channel.streamsOfUser.end() && --count->second == 0) {
        channel.streamsOfUser.erase(count);
        // Without this, a player who comes back to the cell they left from would have that first
        // step taken for a repeat.
        channel.lastCell.erase(userId);
        Raise(mapId, channel, "leave", PlayerJson(userId), Numbers("leave", {userId}));
    }
}

void MapEventHub::EndStreamsOf(int userId) {
    {
        std::lock_guard guard(lock);
        if (relay) {
            relay(0, Numbers("end", {userId}));
            return;
        }
    }
    // Called after the lock is released, since EndStreamsHere takes it again and the mutex is not
    // recursive.
    EndStreamsHere(userId);
}

void MapEventHub::EndStreamsHere(int userId) {
    // The sinks are collected under the lock and ended after it, so an End that leads to Detach
    // does not block on the mutex. The shared pointers keep them alive in between.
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
