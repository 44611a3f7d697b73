#include "server/http/SyncAnswerWriter.h"

#include "protocol/records/RecordJson.h"
#include "server/http/RecordBuilder.h"
#include "server/http/Reply.h"

namespace pixora::server {

std::shared_ptr<const std::string>
SyncAnswerWriter::PlayersText(int mapId, const std::vector<PresenceTracker::Entry>& players) {
    ListKey key;
    key.reserve(players.size());
    for (const PresenceTracker::Entry& entry : players)
        key.emplace_back(entry.userId, entry.trail);
    std::lock_guard lock(mutex);
    Slot& slot = slots[mapId];
    if (slot.text && slot.key == key)
        return slot.text;
    // Players who stopped syncing leave their entries behind; a full table
    // is simply started again.
    if (fragments.size() > 100000)
        fragments.clear();
    auto text = std::make_shared<std::string>();
    for (const PresenceTracker::Entry& entry : players) {
        Fragment& fragment = fragments[entry.userId];
        if (fragment.text.empty() || fragment.mapId != entry.mapId || fragment.trail != entry.trail)
            fragment = Fragment{entry.mapId, entry.trail, RecordJson::Write(RecordBuilder::OnMap(entry))};
        if (!text->empty())
            text->push_back(',');
        text->append(fragment.text);
    }
    slot = Slot{std::move(key), text};
    return text;
}

std::string SyncAnswerWriter::Write(const SyncService::SyncView& view) {
    std::shared_ptr<const std::string> players = PlayersText(view.map.id, view.players);
    std::string_view mapString = view.cells ? std::string_view(view.cells->text) : std::string_view();
    return Reply::Splice(RecordJson::Write(RecordBuilder::Sync(view, false)),
                         {{"map_data", "\"\"", mapString}, {"users_on_current_map", "[]", *players}});
}

} // namespace pixora::server
