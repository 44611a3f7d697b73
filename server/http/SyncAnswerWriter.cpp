/*
 * Builds a sync answer as a list of body parts, so that long text common to many answers can be
 * shared. Write makes the small record, works out what the client already holds, and splices in
 * the map pieces and the player list. A full list comes from PlayersParts, which cuts the players
 * into id spans and gets each span's text from GroupOf. Both use the group and fragment tables,
 * under the mutex that PlayersParts takes.
 */
#include "server/http/SyncAnswerWriter.h"

#include "protocol/records/RecordJson.h"
#include "server/game/ChangeTokens.h"
#include "server/http/RecordBuilder.h"
#include "server/http/Reply.h"

namespace pixora::server {

// Returns the text of the players in [begin, end), which must not be empty and must share one id
// span. The caller holds the mutex, since both tables may change here.
const SyncAnswerWriter::Group& SyncAnswerWriter::GroupOf(const SyncService::SyncView& view, size_t begin,
                                                         size_t end) {
    const std::vector<PresenceTracker::Entry>& players = view.players;
    GroupKey key;
    key.reserve(end - begin);
    for (size_t i = begin; i != end; ++i)
        key.push_back({players[i].userId, players[i].trail, !RecordBuilder::NameOf(view, i).empty()});
    // The map id fills the high 32 bits and the span the low 32: player 130 on map 3 gets slot (3
    // << 32) | 2.
    int64_t slot =
        (static_cast<int64_t>(view.map.id) << 32) | static_cast<uint32_t>(players[begin].userId / groupSpan);
    Group& group = groups[slot];
    // A slot made just now has no text yet, hence the test of `first` before the keys.
    if (group.first && group.key == key)
        return group;
    std::string text;
    for (size_t i = begin; i != end; ++i) {
        const PresenceTracker::Entry* e = &players[i];
        const std::string_view name = RecordBuilder::NameOf(view, i);
        Fragment& fragment = fragments[e->userId];
        if (fragment.text.empty() || fragment.mapId != e->mapId || fragment.trail != e->trail ||
            fragment.named != !name.empty())
            fragment = Fragment{e->mapId, e->trail, !name.empty(),
                                RecordJson::Write(RecordBuilder::OnMap(*e, name))};
        if (!text.empty())
            text.push_back(',');
        text.append(fragment.text);
    }
    group.key = std::move(key);
    // `later` is built before `first`, because the next line moves the text away.
    group.later = std::make_shared<SharedText>("," + text, false);
    group.first = std::make_shared<SharedText>(std::move(text), false);
    return group;
}

// Joins neighbours in the list that share a span: ids 5, 60, 64 and 130 fall in spans 0, 0, 1 and
// 2 and give three parts. The first part has no leading comma and the others do, so together they
// read as one list.
std::vector<BodyPart> SyncAnswerWriter::PlayersParts(const SyncService::SyncView& view) {
    const std::vector<PresenceTracker::Entry>& players = view.players;
    std::vector<BodyPart> parts;
    std::lock_guard lock(mutex);
    // Players who stopped syncing leave their entries behind; a full table
    // is simply started again.
    if (fragments.size() > 100000 || groups.size() > 100000) {
        fragments.clear();
        groups.clear();
    }
    for (size_t from = 0; from < players.size();) {
        size_t to = from + 1;
        while (to < players.size() && players[to].userId / groupSpan == players[from].userId / groupSpan)
            ++to;
        const Group& group = GroupOf(view, from, to);
        parts.push_back(BodyPart{{}, from == 0 ? group.first : group.later});
        from = to;
    }
    return parts;
}

std::vector<BodyPart> SyncAnswerWriter::Write(const SyncService::SyncView& view, std::string_view heldVersion,
                                              std::string_view heldPlayers) {
    SyncData record = RecordBuilder::Sync(view, false);
    if (view.cells)
        // Cells with a transaction's own changes name no version a later
        // answer could be left out against.
        record.map_version =
            ChangeTokens::MapVersion(view.map.id, view.cells->own ? -1 : view.cells->version);
    record.map_unchanged = !record.map_version.empty() && record.map_version == heldVersion;
    record.players_version = versions.Note(view.map.id, view.players);
    std::optional<PlayerListVersions::Change> change;
    if (!heldPlayers.empty())
        change = versions.Since(view.map.id, heldPlayers, view.players);
    // A change of most players is no smaller than the whole list.
    if (change && change->changed.size() * 2 > view.players.size())
        change.reset();
    // With 10 players, 5 changes are still sent as changes, while 6 bring the whole list. Changed
    // entries go into plain text of this answer, as they depend on the version this client holds.
    std::vector<BodyPart> players;
    if (change) {
        record.players_changed_only = true;
        for (int id : change->left)
            record.players_left += (record.players_left.empty() ? "" : ",") + std::to_string(id);
        BodyPart part;
        for (size_t i : change->changed) {
            if (!part.text.empty())
                part.text.push_back(',');
            part.text +=
                RecordJson::Write(RecordBuilder::OnMap(view.players[i], RecordBuilder::NameOf(view, i)));
        }
        if (!part.text.empty())
            players.push_back(std::move(part));
    } else {
        players = PlayersParts(view);
    }
    std::vector<Reply::Insertion> insertions;
    if (!record.map_unchanged)
        insertions.push_back({"map_data", "\"\"", maps.PiecesOf(view.map.id, view.cells)});
    insertions.push_back({"users_on_current_map", "[]", std::move(players)});
    return Reply::Splice(RecordJson::Write(record), std::move(insertions));
}

} // namespace pixora::server
