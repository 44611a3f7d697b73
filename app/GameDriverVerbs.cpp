#include "app/GameDriverVerbs.h"

#include "engine/GameObject.h"
#include "engine/driver/ScriptDriver.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"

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

// The first soil cell (no fruit on it) by rows that a tap reaches: a map's
// fruits lie where its server drew them.
VerbResult TapSoil(ScriptDriver& d, const ScriptCommand&) {
    std::string why;
    GameObject* cell = nullptr;
    const bool ready = d.WaitUntil(
        [&] {
            WebSystem* web = WebSystem::Existing();
            if (!web || web->loadedMap.mapBlocks.empty()) {
                why = "no map is loaded";
                return false;
            }
            why = "no soil cell of the map can be tapped";
            for (MapBlock* block : web->loadedMap.mapBlocks) {
                if (block && block->value == 1 && !d.ClickBlocker(block->Object())) {
                    cell = &block->Object();
                    return true;
                }
            }
            return false;
        },
        d.Options().targetTimeout);
    if (!ready) {
        return VerbResult::Fail(why);
    }
    return d.Click(*cell);
}

} // namespace

void GameDriverVerbs::Register(ScriptDriver& driver) {
    driver.RegisterVerb("tap-cell", {"tap-cell ROW COL", 2, 2, TapCell});
    driver.RegisterVerb("tap-soil", {"tap-soil", 0, 0, TapSoil});
}

} // namespace pixora
