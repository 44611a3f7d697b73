/*
 * Copies game state into the records sent to clients, changing nothing in the game. Small helpers
 * build the shared pieces, coin totals and trail coordinates, and Sync puts them together with
 * Pixel, Totals, Rewards and OnMap into one answer. Whatever depends on time is judged by the
 * moment passed in rather than a clock read here, so the parts of one answer agree with each
 * other. Times of players and maps go out as text through IsoTime, while a pixel's time stays a
 * number.
 */
#include "server/http/RecordBuilder.h"

#include "protocol/records/FlagText.h"
#include "server/game/IsoTime.h"

namespace pixora::server {
namespace {

// A map without a rule for the code yields a default Coins, so a missing reward is no error. The
// rule's cap becomes the defined amount and its left the remainder.
Coins CoinsOf(const GameMap& map, std::string_view code) {
    Coins coins;
    if (const RewardRule* rule = map.RuleByCode(code)) {
        coins.defined = rule->cap;
        coins.left = rule->left;
    }
    return coins;
}

UserPosCoordinates Coordinates(const CellPos& cell) {
    UserPosCoordinates c;
    c.x = cell.x;
    c.y = cell.y;
    return c;
}

std::vector<UserPosCoordinates> TrailCoordinates(const PositionTrail& trail) {
    std::vector<UserPosCoordinates> list;
    for (const CellPos& cell : trail.cells)
        list.push_back(Coordinates(cell));
    return list;
}

} // namespace

UserRewards RecordBuilder::Rewards(const Counters& c) {
    UserRewards r;
    r.jam = c.jam;
    r.coin_aur = c.coinAur;
    r.coin_lucky = c.coinLucky;
    r.fruit = c.fruit;
    return r;
}

// The username fills both name and username, since Player supplies one name for the two fields.
// The token is copied as given, so callers that leave it out send an empty one.
User RecordBuilder::Profile(const Player& p, const std::string& state, const std::string& token) {
    User u;
    u.id = p.id;
    u.dev = p.dev;
    u.token = token;
    u.name = p.username;
    u.username = p.username;
    u.email = p.email;
    u.created_date = IsoTime::Format(p.createdAt);
    u.last_login = IsoTime::Format(p.lastLogin);
    u.last_online = IsoTime::Format(p.lastOnline);
    u.last_mined = IsoTime::Format(p.lastMined);
    u.rewards = Rewards(p.counters);
    u.state = state;
    u.loc_map_id = p.locMapId;
    return u;
}

MinePixelData RecordBuilder::Pixel(const Mining& m, const GameMap& map, double now) {
    MinePixelData d;
    Mining::Phase phase = m.PhaseAt(now);
    d.finish = m.startsAt;
    // A queued pixel also counts as mining, because only the Ended phase clears this flag; queued
    // tells the two apart. So Queued gives true and true, a phase that is neither Queued nor Ended
    // gives true and false, and Ended gives false and false.
    d.mining = phase != Mining::Phase::Ended;
    d.queued = phase == Mining::Phase::Queued;
    d.layer = m.layer;
    d.x = m.x;
    d.y = m.y;
    d.id = static_cast<int32_t>(m.id);
    d.user_id = m.userId;
    d.map_id = m.mapId;
    // The content stays unset until the mining is settled, so a client cannot learn the reward
    // early. Ended and settled are separate: a pixel may be past its mining time and still carry
    // no content.
    if (m.settled) {
        ContentRewards content;
        PixelRewards reward;
        // The rule id recorded on the mining decides first. Failing that, a pixel on layer 2 is
        // shown as the map's fruit if the map has such a rule, with name and code alone and the
        // other fields at their defaults. Anything else is reported as empty.
        if (const RewardRule* rule = map.RuleById(m.rewardRuleId)) {
            reward.id = rule->id;
            reward.name = rule->name;
            reward.code = rule->code;
            reward.cap = rule->cap;
            reward.prob = rule->prob;
            reward.low = rule->low;
            reward.high = rule->high;
        } else if (const RewardRule* fruit = map.RuleByCode(RewardRule::fruitCode); fruit && m.layer == 2) {
            reward.name = fruit->name;
            reward.code = fruit->code;
        } else {
            reward.name = "Empty";
            reward.code = std::string(RewardRule::emptyCode);
        }
        content.reward = reward;
        content.quantity = m.quantity;
        d.content = content;
    }
    return d;
}

// Map and Sync both take their totals from here, so the map list and a sync describe the same
// rules in the same way.
MapRewards RecordBuilder::Totals(const GameMap& map) {
    MapRewards r;
    r.coin_aur = CoinsOf(map, RewardRule::aurCode);
    r.coin_lucky = CoinsOf(map, RewardRule::luckyCode);
    r.fruit = CoinsOf(map, RewardRule::fruitCode);
    return r;
}

MapDataJSON RecordBuilder::Map(const GameMap& map, double now, const MapCells* cells) {
    MapDataJSON m;
    m.name = map.name;
    m.id = map.id;
    // The open flag travels as FlagText and the user count as text, whereas upcoming below is
    // passed on as IsUpcomingAt returns it.
    m.status = std::string(map.IsOpenAt(now) ? FlagText::yes : FlagText::no);
    m.users = std::to_string(map.users);
    m.y_size = map.ySize;
    m.x_size = map.xSize;
    MapSettings settings;
    settings.rewards = Totals(map);
    m.settings = settings;
    if (cells)
        m.data = cells->text;
    m.created_date = IsoTime::Format(map.createdAt);
    m.available_on = IsoTime::Format(map.availableOn);
    m.upcoming = map.IsUpcomingAt(now);
    return m;
}

// Names sit in a list parallel to the players, matched by index. That list may be shorter, and the
// bounds check turns a missing name into an empty one. The result points into the view, so it must
// not outlive it.
std::string_view RecordBuilder::NameOf(const SyncService::SyncView& view, size_t index) {
    return index < view.playerNames.size() ? std::string_view(view.playerNames[index]) : std::string_view();
}

UsersOnMap RecordBuilder::OnMap(const PresenceTracker::Entry& entry, std::string_view name) {
    UsersOnMap other;
    other.user_id = entry.userId;
    other.map_id = entry.mapId;
    other.map_pos = TrailCoordinates(entry.trail);
    other.username = std::string(name);
    return other;
}

SyncData RecordBuilder::Sync(const SyncService::SyncView& v, bool withSharedParts) {
    SyncData s;
    // The player may be mining on another map than the one he is syncing. The pixel is sent either
    // way, and this flag tells the client whether it belongs to the map in view.
    bool onMap = v.miningPixel && v.miningPixel->mapId == v.map.id;
    if (v.miningPixel)
        s.mining_pixel = Pixel(*v.miningPixel, v.map, v.now);
    // Needs both: a view without cells leaves the map string unset even when the shared parts are
    // wanted.
    if (v.cells && withSharedParts)
        s.map_data = v.cells->text;
    s.map_rewards = Totals(v.map);
    s.user_rewards = Rewards(v.counters);
    s.users_online = std::to_string(v.online);
    s.mining_pixel_on_current_map = std::string(onMap ? FlagText::yes : FlagText::no);
    if (withSharedParts)
        for (size_t i = 0; i < v.players.size(); ++i)
            s.users_on_current_map.push_back(OnMap(v.players[i], NameOf(v, i)));
    // The player's own trail is sent even when the shared parts are left out, since it belongs to
    // this one answer.
    UserPosition own;
    own.user_id = v.userId;
    own.map_id = v.map.id;
    own.map_pos = TrailCoordinates(v.trail);
    s.user_position = own;
    return s;
}

} // namespace pixora::server
