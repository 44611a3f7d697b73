#include "mining/MapBlockReward.h"

#include "economy/EnergyJams.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "mining/FruitsState.h"
#include "mining/ItemsAnimManager.h"
#include "protocol/records/MinePixelData.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <string_view>

namespace pixora {

const std::string& MapBlockReward::Name(const MinePixelData& r) {
    // Static because the result is a reference: a record without a reward needs an empty name that
    // outlives the call. Otherwise the reference points into the record and lasts as long as it
    // does.
    static const std::string none;
    return r.content && r.content->reward ? r.content->reward->name : none;
}

int32_t MapBlockReward::Quantity(const MinePixelData& r) {
    return r.content ? r.content->quantity : 0;
}

void MapBlockReward::ShowQuantity(MapBlock& cell, const MapBlockLayout::Part& part, int32_t quantity) {
    GameObject* overlay = cell.PartObject(part, true);
    if (!overlay)
        return;
    overlay->SetActive(true);
    // Stored before the label is looked for, so the cell knows the count even when the overlay has
    // no text.
    cell.shownQuantity = quantity;
    if (GameObject* label = overlay->FindChild("text")) {
        if (Text* text = label->GetComponent<Text>())
            text->text = std::to_string(quantity);
    }
}

void MapBlockReward::CheckReward(MapBlock& cell, const std::string& reward, const MinePixelData& pixelData) {
    // Clearing first means that a name without a look, or a Lucky Coin with quantity 0, leaves the
    // cell blank.
    cell.DisableView();
    const MapBlockLayout* layout = cell.layout;
    if (!layout)
        return;
    int32_t quantity = Quantity(pixelData);
    if (reward == "Fruit") {
        cell.RandomizeView();
        return;
    }
    if (reward == "Empty" || reward.empty()) {
        cell.SetPart(layout->emptyPixel, true);
        return;
    }
    std::string_view overlayName;
    if (reward == "Jam")
        overlayName = "Jam";
    else if (reward == "Aur Coin")
        overlayName = "AurCoin";
    else if (reward == "Lucky Coin" && quantity > 0)
        overlayName = "LuckyCoins5+";
    if (overlayName.empty())
        return;
    // Overlays are matched by the name of their object, which can be read only once it is built.
    // Renaming one in the template breaks the match.
    for (const MapBlockLayout::Part& part : layout->topUpMined) {
        GameObject* overlay = cell.PartObject(part, true);
        if (!overlay || overlay->Name() != overlayName)
            continue;
        if (overlayName == "Jam")
            overlay->SetActive(true);
        else
            ShowQuantity(cell, part, quantity);
    }
}

void MapBlockReward::FlyReward(MapBlock& cell, const std::string& reward, int32_t quantity) {
    // A jam counts as one even when the record leaves its quantity out.
    int32_t amount = reward == "Jam" ? std::max(quantity, 1) : quantity;
    ItemsAnimManager* items = ItemsAnimManager::Existing();
    if (!items || amount <= 0)
        return;
    if (GameObject* grid = cell.Object().Parent())
        grid->EnsureLayout();
    items->AddReward(cell.Transform().WorldCenter(), reward, amount);
}

namespace {

struct FruitCounterHold {
    explicit FruitCounterHold(EnergyJams* jams) : jams(jams) {
        if (jams)
            jams->FruitsTakeOff();
    }
    ~FruitCounterHold() {
        if (EnergyJams* j = jams.Get())
            j->FruitsLanded();
    }
    FruitCounterHold(const FruitCounterHold&) = delete;
    FruitCounterHold& operator=(const FruitCounterHold&) = delete;
    Ref<EnergyJams> jams;
};

} // namespace

// The routine belongs to the cell: it ends with the cell's object.
Routine MapBlockReward::FruitsCollectAnim(MapBlock& cell, MinePixelData data, float delayTime) {
    if (Name(data) != "Fruit")
        co_return;
    int32_t quantity = Quantity(data);
    if (quantity <= 0) {
        if (UiUtils* ui = UiUtils::Instance())
            ui->TopNotification("You have enough fruits, continue mining!", 4.0, 0.0);
        Log::Info("You have enough fruits!");
        co_return;
    }
    if (FruitsState* fruits = cell._fruitsScript())
        fruits->State(true, &cell, false, quantity);
    {
        // The counter holds its count from now until the fruits land on it;
        // from their take-off their flight holds it. Released also when the
        // cell goes first.
        FruitCounterHold hold(EnergyJams::Instance());
        co_await WaitSeconds(delayTime);
        if (ItemsAnimManager* items = ItemsAnimManager::Existing()) {
            if (GameObject* grid = cell.Object().Parent())
                grid->EnsureLayout();
            items->AddReward(cell.Transform().WorldCenter(), "Fruit", quantity);
        }
    }
    co_await WaitSeconds(0.6f);
    // The server keeps the pickup on the cell and mines it no more: it looks
    // dug out, not like soil waiting for a tap.
    cell.SetViewByValue(0);
    Log::Info("Fruits Collected Anim!");
}

} // namespace pixora
