#include "tests/support/HeadlessWorld.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/haptics/NullHapticsBackend.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/HapticHandler.h"
#include "ui/SettingsHandler.h"
#include "ui/SoundSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

namespace pixora {
namespace {

// "Haptic": 1 on, 0 off, absent on; what is written reads back the same.
TEST(HapticSettingTest, StoredValueAndSwitchAgree) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    // Each case gets a fresh store, so the absent case cannot see a value written by another.
    for (Case c : {Case{std::nullopt, true}, Case{1, true}, Case{0, false}}) {
        MemoryPrefsStore prefs;
        if (c.stored)
            prefs.SetInt(SettingsHandler::HapticId, *c.stored);
        EXPECT_EQ(SettingsHandler::IsHaptic(prefs), c.on) << c.stored.value_or(-1);
    }
    MemoryPrefsStore prefs;
    SettingsHandler::SetHaptic(prefs, true);
    // Reads the raw number as well as the switch; the -1 fallback would expose a write that stored
    // nothing.
    EXPECT_EQ(prefs.GetInt(SettingsHandler::HapticId, -1), 1);
    EXPECT_TRUE(SettingsHandler::IsHaptic(prefs));
    SettingsHandler::SetHaptic(prefs, false);
    EXPECT_EQ(prefs.GetInt(SettingsHandler::HapticId, -1), 0);
    EXPECT_FALSE(SettingsHandler::IsHaptic(prefs));
}

TEST(HapticSettingTest, SmallHapticPulsesOnlyWhileOn) {
    HeadlessWorld world;
    // Valid only while the headless engine uses the recording backend, whose list of pulses is
    // read at the end.
    auto& haptics = static_cast<NullHapticsBackend&>(world.GetEngine().Haptics());
    MemoryPrefsStore prefs;
    HapticHandler::SmallHaptic(prefs); // never chosen: on
    SettingsHandler::SetHaptic(prefs, false);
    HapticHandler::SmallHaptic(prefs);
    // The absent setting lets the first call through and the stored 0 stops the second, which
    // leaves one pulse.
    ASSERT_EQ(haptics.Pulses().size(), 1u);
    EXPECT_EQ(haptics.Pulses()[0].milliseconds, HapticHandler::milliseconds);
}

// Stored sound settings as the view and the mixer read them: absent is full
// sound, a level out of 0-100 is clamped and a value of the wrong kind taken
// as absent, each of those with a log line; a muted flag other than 0 or 1
// leaves the sound on.
TEST(SoundSettingsTest, StoredValuesAreReadClampedOrIgnored) {
    using Stored = std::variant<std::monostate, int, std::string>;
    struct Case {
        Stored level;
        Stored muted;
        int read;
        bool mutedRead;
        std::string logged;
    };
    const Case cases[] = {
        {{}, {}, 100, false, ""},
        {40, 1, 40, true, ""},
        {0, 0, 0, false, ""},
        {250, {}, 100, false, "the stored SoundVolume 250 is out of 0-100; using 100"},
        {-5, {}, 0, false, "the stored SoundVolume -5 is out of 0-100; using 0"},
        {std::string("loud"), {}, 100, false, "the stored SoundVolume is not a number"},
        {30, 7, 30, false, "the stored SoundMuted 7 is neither 0 nor 1"},
        {30, std::string("yes"), 30, false, "the stored SoundMuted is not a number"},
    };
    auto store = [](MemoryPrefsStore& prefs, std::string_view key, const Stored& value) {
        if (const int* n = std::get_if<int>(&value))
            prefs.SetInt(key, *n);
        else if (const std::string* text = std::get_if<std::string>(&value))
            prefs.SetString(key, *text);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        HeadlessWorld world;
        MemoryPrefsStore prefs;
        store(prefs, SoundSettings::SoundVolumeId, c.level);
        store(prefs, SoundSettings::MutedId, c.muted);
        SoundSettings::Apply(prefs, true);
        const SoundSettings::Levels levels = SoundSettings::Read(prefs);
        EXPECT_EQ(levels.sounds, c.read);
        EXPECT_EQ(levels.muted, c.mutedRead);
        EXPECT_EQ(levels.music, 100);
        const float heard = c.mutedRead ? 0.0f : static_cast<float>(c.read) / 100;
        EXPECT_FLOAT_EQ(world.GetEngine().Mixer().GroupVolume(SoundSettings::soundsGroup), heard);
        if (c.logged.empty())
            EXPECT_FALSE(world.Log().Contains("Settings: the stored"));
        else
            EXPECT_TRUE(world.Log().Contains(c.logged));
    }
}

// A view without a backdrop of its own: a tap that ends on no interface
// closes it, a tap on one of its controls leaves it open.
TEST(SettingsHandlerTest, TapOutsideAnyInterfaceClosesTheView) {
    HeadlessWorld world;
    // Filled in by the scene builder, which captures it by reference; the scene owns the object.
    SettingsHandler* settings = nullptr;
    world.LoadScene("Settings", [&](Scene& scene) {
        // The view gets a size but no image, so only the control inside it can take a tap.
        GameObject* view = GameObject::Create("View", &scene.Root());
        view->Transform().SetSizeDelta({200, 200});
        GameObject* control = GameObject::Create("Control", view);
        control->Transform().SetSizeDelta({100, 50});
        control->AddComponent<Image>();
        control->AddComponent<Button>();
        settings = GameObject::Create("SettingsHandler", &scene.Root())->AddComponent<SettingsHandler>();
        // Both fields are set before the first frame, which is when the view is expected to become
        // hidden.
        settings->_view = view;
        settings->prefs = &world.Prefs();
    });
    world.StepFrames(1);
    EXPECT_FALSE(world.IsShown("Settings/View")); // starts closed
    settings->OpenView();
    // The control lies inside the view, so this tap counts as one on the interface and must not
    // close it.
    ASSERT_TRUE(world.Click("Settings/View/Control"));
    EXPECT_TRUE(settings->IsOpen());
    // Press and release at the same point, away from the control, make a tap that hits nothing.
    world.PointerDown(10, 10);
    world.PointerUp(10, 10);
    EXPECT_FALSE(settings->IsOpen());
    EXPECT_FALSE(world.IsShown("Settings/View"));
    // Starts from the view the tap just closed, so the first call opens it and the second closes
    // it again.
    settings->OpenView();
    settings->OpenView(); // a second press closes
    EXPECT_FALSE(settings->IsOpen());
}

} // namespace
} // namespace pixora
