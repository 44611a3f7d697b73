#include "app/GameDriverVerbs.h"

#include "avatars/CharacterControl.h"
#include "avatars/JoystickController.h"
#include "avatars/RealtimeCharacters.h"
#include "avatars/RuntimeCharacterControl.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/driver/ScriptDriver.h"
#include "engine/math/Vector2.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"
#include "sdk/ads/HouseAds.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace pixora {
namespace {

std::optional<int32_t> Number(std::string_view word, bool allowNegative) {
    int32_t value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end || (value < 0 && !allowNegative)) {
        return std::nullopt;
    }
    return value;
}

// The optional timeout word at index (5 s without it), or nothing when it is no number.
std::optional<double> TimeoutAt(const ScriptCommand& c, size_t index) {
    if (c.args.size() <= index) {
        return 5.0;
    }
    try {
        return std::stod(c.args[index]);
    } catch (...) {
        return std::nullopt;
    }
}

// A coordinate: a whole number from 0, or "~N" for N rows or columns from
// the own avatar's cell (the map view keeps that cell on screen).
struct Coordinate {
    int32_t value = 0;
    bool relative = false;
};

std::optional<Coordinate> ParseCoordinate(const std::string& word) {
    if (!word.empty() && word[0] == '~') {
        const std::optional<int32_t> offset =
            word.size() == 1 ? std::optional<int32_t>(0) : Number(std::string_view(word).substr(1), true);
        if (!offset) {
            return std::nullopt;
        }
        return Coordinate{*offset, true};
    }
    const std::optional<int32_t> value = Number(word, false);
    if (!value) {
        return std::nullopt;
    }
    return Coordinate{*value, false};
}

// A cell is tapped once it stands still: a tap while the map view still
// moves (centring on the avatar after the first sync) would press one cell
// and lift over another, which is no click.
class StillTarget {
public:
    bool Settled(GameObject& cell) {
        const Vector2 centre = cell.Transform().WorldCenter();
        const bool still = &cell == last && centre.x == lastCentre.x && centre.y == lastCentre.y;
        last = &cell;
        lastCentre = centre;
        return still;
    }

private:
    const GameObject* last = nullptr;
    Vector2 lastCentre;
};

int32_t Resolve(Coordinate c, int32_t own) {
    return c.relative ? own + c.value : c.value;
}

VerbResult TapCell(ScriptDriver& d, const ScriptCommand& c) {
    const std::optional<Coordinate> row = ParseCoordinate(c.args[0]);
    const std::optional<Coordinate> column = ParseCoordinate(c.args[1]);
    if (!row || !column) {
        return VerbResult::Fail(
            "a row and a column are whole numbers from 0 (or ~N from the avatar's cell): \"" + c.Join() +
            "\"");
    }
    std::string where;
    std::string why;
    GameObject* cell = nullptr;
    StillTarget still;
    // The map may still be loading: wait for the cell as click and type wait for theirs.
    const bool ready = d.WaitUntil(
        [&] {
            WebSystem* web = WebSystem::Existing();
            const CharacterControl* avatar = CharacterControl::Existing();
            const int32_t x = Resolve(*row, avatar ? avatar->currentX : 0);
            const int32_t y = Resolve(*column, avatar ? avatar->currentY : 0);
            where = "row " + std::to_string(x) + ", column " + std::to_string(y);
            MapBlock* block = web ? web->GetPixelData(x, y) : nullptr;
            cell = block ? &block->Object() : nullptr;
            if (!cell) {
                why = web ? "the map has no cell at " + where : std::string("no map is loaded");
                return false;
            }
            why = d.ClickBlocker(*cell).value_or("");
            if (!why.empty()) {
                return false;
            }
            why = "the cell at " + where + " does not stand still";
            return still.Settled(*cell);
        },
        d.Options().targetTimeout);
    if (!ready) {
        return VerbResult::Fail(why);
    }
    return d.Click(*cell);
}

// The soil cell (no fruit on it) nearest the own avatar's cell (or the first
// cell without an avatar) that a tap reaches: a map's fruits lie where its
// server drew them, so a fixed cell may hold one.
VerbResult TapSoil(ScriptDriver& d, const ScriptCommand&) {
    constexpr int32_t reach = 6; // rings of cells looked at around the centre
    std::string why;
    GameObject* cell = nullptr;
    StillTarget still;
    const bool ready = d.WaitUntil(
        [&] {
            WebSystem* web = WebSystem::Existing();
            if (!web || web->loadedMap.mapBlocks.empty()) {
                why = "no map is loaded";
                return false;
            }
            const CharacterControl* avatar = CharacterControl::Existing();
            const int32_t x0 = avatar ? avatar->currentX : 0;
            const int32_t y0 = avatar ? avatar->currentY : 0;
            why = "no soil cell within " + std::to_string(reach) + " cells of row " + std::to_string(x0) +
                  ", column " + std::to_string(y0) + " can be tapped";
            for (int32_t ring = 0; ring <= reach; ++ring) {
                for (int32_t dx = -ring; dx <= ring; ++dx) {
                    for (int32_t dy = -ring; dy <= ring; ++dy) {
                        if (std::max(std::abs(dx), std::abs(dy)) != ring) {
                            continue;
                        }
                        MapBlock* block = web->GetPixelData(x0 + dx, y0 + dy);
                        if (block && block->value == 1 && !d.ClickBlocker(block->Object())) {
                            cell = &block->Object();
                            why = "the soil cell at row " + std::to_string(block->x) + ", column " +
                                  std::to_string(block->y) + " does not stand still";
                            return still.Settled(*cell);
                        }
                    }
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

// The entry of a player in the last applied sync answer, or nullptr.
const UsersOnMap* Listed(const WebSystem& web, int32_t user) {
    for (const UsersOnMap& entry : web.usersOnMap) {
        if (entry.user_id == user) {
            return &entry;
        }
    }
    return nullptr;
}

// Waits until another player's avatar stands on a cell, then reports at which
// sync answer it did and at which one the answers first listed the player
// there (with the player's positions from that answer).
VerbResult ExpectAvatar(ScriptDriver& d, const ScriptCommand& c) {
    const std::optional<int32_t> user = Number(c.args[0], false);
    const std::optional<int32_t> row = Number(c.args[1], false);
    const std::optional<int32_t> column = Number(c.args[2], false);
    const std::optional<double> timeout = TimeoutAt(c, 3);
    if (!timeout) {
        return VerbResult::Fail("the timeout is a number of seconds: \"" + c.Join() + "\"");
    }
    if (!user || !row || !column) {
        return VerbResult::Fail("a player id, a row and a column are whole numbers from 0: \"" + c.Join() +
                                "\"");
    }
    int64_t listedAt = -1;
    std::string positions;
    const auto standsThere = [&] {
        const RealtimeCharacters* others = RealtimeCharacters::Existing();
        const WebSystem* web = WebSystem::Existing();
        if (!others || !web) {
            return false;
        }
        const UsersOnMap* entry = Listed(*web, *user);
        const size_t newest = RealtimeCharacters::newestPosition;
        if (listedAt < 0 && entry && entry->map_pos.size() > newest && entry->map_pos[newest].x == *row &&
            entry->map_pos[newest].y == *column) {
            listedAt = web->syncAnswers;
            for (const UserPosCoordinates& p : entry->map_pos) {
                positions += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
            }
        }
        // The avatar stands under its cell's object: a look makes none.
        const MapBlock* cell = web->Cells().ObjectAt(*row, *column);
        if (!cell) {
            return false;
        }
        for (const Ref<GameObject>& avatar : others->createdUsers) {
            const GameObject* object = avatar.Get();
            const auto* control = object ? object->GetComponent<RuntimeCharacterControl>() : nullptr;
            if (control && control->user_id == *user && object->Parent() == &cell->Object() &&
                object->ActiveInHierarchy()) {
                return true;
            }
        }
        return false;
    };
    if (!d.WaitUntil(standsThere, *timeout)) {
        return VerbResult::Fail("no avatar of player " + c.args[0] + " on row " + c.args[1] + ", column " +
                                c.args[2]);
    }
    const WebSystem* web = WebSystem::Existing();
    d.Out() << "Avatar of player " << c.args[0] << " on row " << c.args[1] << ", column " << c.args[2]
            << " at sync answer " << (web ? web->syncAnswers : 0) << "; listed there from answer " << listedAt
            << "; positions" << positions << "\n";
    return VerbResult::Ok();
}

// Waits for the next pushed event of a kind that no wait-event took yet:
// each call takes one, so events that came before the call count too.
VerbResult WaitEvent(ScriptDriver& d, const ScriptCommand& c, std::map<std::string, int64_t>& taken) {
    const std::optional<double> timeout = TimeoutAt(c, 1);
    if (!timeout) {
        return VerbResult::Fail("the timeout is a number of seconds: \"" + c.Join() + "\"");
    }
    const std::string& kind = c.args[0];
    int64_t& seen = taken[kind];
    const auto came = [&] {
        const WebSystem* web = WebSystem::Existing();
        return web && web->liveStream.AppliedOf(kind) > seen;
    };
    if (!d.WaitUntil(came, *timeout)) {
        const WebSystem* web = WebSystem::Existing();
        return VerbResult::Fail("no pushed \"" + kind + "\" event" +
                                (web && !web->liveStream.Connected() ? " (no live stream open)" : ""));
    }
    ++seen;
    const WebSystem* web = WebSystem::Existing();
    // The wall clock, so a scenario can set it beside the moment it acted.
    const auto unixMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    d.Out() << "Pushed " << kind << " event applied at sync answer " << (web ? web->syncAnswers : 0)
            << ", unix ms " << unixMs << "\n";
    return VerbResult::Ok();
}

// Taps the middle of another player's drawn avatar as a finger would (the
// cell beneath is whatever it is), once the avatar is drawn.
VerbResult TapAvatar(ScriptDriver& d, const ScriptCommand& c) {
    const std::optional<int32_t> user = Number(c.args[0], false);
    const std::optional<double> timeout = TimeoutAt(c, 1);
    if (!timeout) {
        return VerbResult::Fail("the timeout is a number of seconds: \"" + c.Join() + "\"");
    }
    if (!user) {
        return VerbResult::Fail("a player id is a whole number from 0: \"" + c.Join() + "\"");
    }
    GameObject* drawn = nullptr;
    const auto found = [&] {
        drawn = nullptr;
        const RealtimeCharacters* others = RealtimeCharacters::Existing();
        for (const Ref<GameObject>& avatar : others ? others->createdUsers : std::vector<Ref<GameObject>>{}) {
            GameObject* object = avatar.Get();
            const auto* control = object ? object->GetComponent<RuntimeCharacterControl>() : nullptr;
            if (control && control->user_id == *user && object->ActiveInHierarchy()) {
                drawn = object;
            }
        }
        return drawn != nullptr;
    };
    if (!d.WaitUntil(found, *timeout)) {
        return VerbResult::Fail("no avatar of player " + c.args[0] + " is drawn");
    }
    d.TapAt(drawn->Transform().WorldRect().Center());
    return VerbResult::Ok();
}

// Holds the joystick pushed by (DX, DY) canvas units from its centre, or
// lets it go ("joystick release"), as a finger on it would.
VerbResult Joystick(ScriptDriver& d, const ScriptCommand& c) {
    const CharacterControl* avatar = CharacterControl::Existing();
    const JoystickController* joystick = avatar ? avatar->joystickContr.Get() : nullptr;
    const GameObject* background = joystick ? joystick->joystickBg.Get() : nullptr;
    if (!background || !background->ActiveInHierarchy()) {
        return VerbResult::Fail("no joystick is shown");
    }
    EventSystem& events = d.GetEngine().Events();
    const Vector2 centre = background->Transform().WorldCenter();
    if (c.args[0] == "release") {
        events.PointerUp(events.PointerPosition());
        d.StepFrame();
        return VerbResult::Ok();
    }
    if (c.args.size() != 2) {
        return VerbResult::Fail("joystick DX DY, or joystick release: \"" + c.Join() + "\"");
    }
    const std::optional<int32_t> dx = Number(c.args[0], true);
    const std::optional<int32_t> dy = Number(c.args[1], true);
    if (!dx || !dy) {
        return VerbResult::Fail("the push is whole canvas units: \"" + c.Join() + "\"");
    }
    events.PointerDown(centre);
    d.StepFrame();
    // Past the drag threshold in small moves, as a finger slides.
    for (int step = 1; step <= 4; ++step) {
        const float part = static_cast<float>(step) / 4.0f;
        events.PointerMove(
            {centre.x + static_cast<float>(*dx) * part, centre.y + static_cast<float>(*dy) * part});
        d.StepFrame();
    }
    return VerbResult::Ok();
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
    driver.RegisterVerb("tap-soil", {"tap-soil", 0, 0, TapSoil});
    driver.RegisterVerb("ad-stock",
                        {"ad-stock KIND on|off", 2, 2,
                         [ads](ScriptDriver&, const ScriptCommand& c) { return AdStock(ads, c); }});
    driver.RegisterVerb("joystick", {"joystick DX DY | joystick release", 1, 2, Joystick});
    driver.RegisterVerb("tap-avatar", {"tap-avatar PLAYER [TIMEOUT]", 1, 2, TapAvatar});
    driver.RegisterVerb("expect-avatar", {"expect-avatar PLAYER ROW COL [TIMEOUT]", 3, 4, ExpectAvatar});
    auto taken = std::make_shared<std::map<std::string, int64_t>>();
    driver.RegisterVerb(
        "wait-event", {"wait-event step|mine|mined|fruit|join|leave|resync [TIMEOUT]", 1, 2,
                       [taken](ScriptDriver& d, const ScriptCommand& c) { return WaitEvent(d, c, *taken); }});
}

} // namespace pixora
