/*
 * Fills one map list entry from plain values and handles its two requests, joining and
 * subscribing. The list sets the fields and then calls SetMapData and SetJoinedState. Joining runs
 * through an ad callback and subscribing through a server answer, so both finish after the call
 * has returned.
 */
#include "map/MapListBlock.h"

#include "economy/AdsManager.h"
#include "engine/DateTimeText.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "protocol/EndpointTable.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/MapListData.h"
#include "ui/UiUtils.h"

namespace pixora {
namespace {

constexpr int subscribeEndpoint = 16;

void SetText(const Ref<Text>& widget, const std::string& value) {
    if (Text* t = widget.Get())
        t->text = value;
}

} // namespace

// A null device counts as an offset of 0, so the time is shown in UTC.
std::optional<std::string> MapListBlock::OpenTimeText(const std::string& text, Device* device) {
    std::optional<DateTimeText> parsed = DateTimeText::Parse(text);
    if (!parsed)
        return std::nullopt;
    DateTimeText local =
        parsed->ToLocal([device](int64_t unix) { return device ? device->UtcOffsetSeconds(unix) : 0; });
    return local.DayText() + " | " + local.TimeText();
}

void MapListBlock::SetMapData() {
    SetText(nameText, mapName);
    SetText(aurCoinsText, mapAurCoins);
    SetText(luckyCoinsText, mapLuckyCoins);
    SetText(idText, "#" + std::to_string(mapId));
    if (!openInTimeText)
        return;
    std::optional<std::string> shown = OpenTimeText(openInTime, device);
    // An empty text is simply a map without an opening time and raises no warning. Text that fails
    // to parse is logged and then shown as it came.
    if (!shown && !openInTime.empty())
        Log::Warning("MapListBlock: map " + std::to_string(mapId) + " opens at \"" + openInTime +
                     "\", which is no date and time");
    SetText(openInTimeText, shown.value_or(openInTime));
}

void MapListBlock::SetJoinedState(bool isJoined) {
    if (Button* button = joinBtn.Get())
        button->SetInteractable(!isJoined);
    SetText(joinBtnText, isJoined ? "Joined" : "Join");
}

void MapListBlock::JoinMap() {
    // The loops stop before the ad starts, not when the join itself begins.
    WebSystem::Instance()->StopLoops();
    // The callback captures the number, not the entry, so it still works if the list is rebuilt
    // while the ad runs. It also uses Existing, so a map world that is gone by then is left alone.
    int32_t id = mapId;
    AdsManager::Instance()->ShowAd("JoinMap", Ads::INTERSTITIAL, AdCallback("JoinNewMap", [id] {
                                       if (UiUtils* ui = UiUtils::Instance())
                                           ui->PersistentLoadingVoid(true, "Joining Map...", 0.0, nullptr);
                                       if (WebSystem* web = WebSystem::Existing())
                                           web->JoinNewMap(id);
                                   }));
}

void MapListBlock::SubscribeUserToMap() {
    WebSystem* web = WebSystem::Instance();
    if (!web->Wired())
        return;
    auto options = EndpointTable::Options(subscribeEndpoint, *web->endpoints);
    if (!options)
        return;
    options->Body(MapListData{web->userId, mapId});
    // Copied before options is moved into the request, because the answer handler logs it.
    std::string address = options->address;
    Ref<MapListBlock> self(this);
    web->requests->Post<MapListData>(std::move(*options), AliveToken(),
                                     [self, address](std::shared_ptr<MapListData>) {
                                         Log::Info("Succesfully Get Maps List > REQUEST! > " + address);
                                         // The entry may be destroyed before the answer comes; the
                                         // Ref then yields null and the feedback is skipped.
                                         MapListBlock* entry = self.Get();
                                         if (entry && entry->onSubscribed)
                                             entry->onSubscribed();
                                     });
}

} // namespace pixora
