#include "app/GameDriverVerbs.h"

#include "engine/GameObject.h"
#include "engine/driver/ScriptDriver.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"
#include "sdk/ads/HouseAds.h"

#include <charconv>
#include <optional>
#include <string>

namespace pixora {
namespace {

std::optional<int32_t> Index(const std::string& word) {
    int32_t value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

VerbResult TapCell(ScriptDriver& d, const ScriptCommand& c) {
    const std::optional<int32_t> row = Index(c.args[0]);
    const std::optional<int32_t> column = Index(c.args[1]);
    if (!row || !column) {
        return VerbResult::Fail("a row and a column are whole numbers from 0: \"" + c.Join() + "\"");
    }
    const std::string where = "row " + c.args[0] + ", column " + c.args[1];
    std::string why;
    GameObject* cell = nullptr;
    // The map may still be loading: wait for the cell as click and type wait for theirs.
    const bool ready = d.WaitUntil(
        [&] {
            WebSystem* web = WebSystem::Existing();
            MapBlock* block = web ? web->GetPixelData(*row, *column) : nullptr;
            cell = block ? &block->Object() : nullptr;
            if (!cell) {
                why = web ? "the map has no cell at " + where : std::string("no map is loaded");
                return false;
            }
            why = d.ClickBlocker(*cell).value_or("");
            return why.empty();
        },
        d.Options().targetTimeout);
    if (!ready) {
        return VerbResult::Fail(why);
    }
    return d.Click(*cell);
}

VerbResult AdStock(HouseAds* ads, const ScriptCommand& c) {
    const std::string& kind = c.args[0];
    const std::string& state = c.args[1];
    if ((kind != "rewarded" && kind != "interstitial") || (state != "on" && state != "off")) {
        return VerbResult::Fail("ad-stock takes rewarded|interstitial and on|off: \"" + c.Join() + "\"");
    }
    if (!ads) {
        return VerbResult::Fail("this run has no ad layer");
    }
    ads->SetStock(kind == "rewarded" ? AdUnit::RewardedVideo : AdUnit::Interstitial, state == "on");
    return VerbResult::Ok();
}

} // namespace

void GameDriverVerbs::Register(ScriptDriver& driver, HouseAds* ads) {
    driver.RegisterVerb("tap-cell", {"tap-cell ROW COL", 2, 2, TapCell});
    driver.RegisterVerb("ad-stock",
                        {"ad-stock KIND on|off", 2, 2,
                         [ads](ScriptDriver&, const ScriptCommand& c) { return AdStock(ads, c); }});
}

} // namespace pixora
