/*
 * Checks the stored haptic switch through an in-memory preference store, then checks that the
 * handler obeys it by counting the pulses a recording backend received.
 */
#include "tests/support/HeadlessWorld.h"

#include "engine/haptics/NullHapticsBackend.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "ui/HapticHandler.h"
#include "ui/SettingsHandler.h"

#include <gtest/gtest.h>

#include <optional>

namespace pixora {
namespace {

// "Haptic": 1 on, 0 off, absent on; what is written reads back the same.
TEST(HapticSettingTest, StoredValueAndSwitchAgree) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    for (Case c : {Case{std::nullopt, true}, Case{1, true}, Case{0, false}}) {
        MemoryPrefsStore prefs;
        // The nullopt case writes nothing, so it reads a key that is absent rather than one
        // holding a default.
        if (c.stored)
            prefs.SetInt(SettingsHandler::HapticId, *c.stored);
        EXPECT_EQ(SettingsHandler::IsHaptic(prefs), c.on) << c.stored.value_or(-1);
    }
    MemoryPrefsStore prefs;
    SettingsHandler::SetHaptic(prefs, true);
    // The fallback of -1 is neither of the stored values, so a write that never happened cannot
    // pass for on or off.
    EXPECT_EQ(prefs.GetInt(SettingsHandler::HapticId, -1), 1);
    EXPECT_TRUE(SettingsHandler::IsHaptic(prefs));
    SettingsHandler::SetHaptic(prefs, false);
    EXPECT_EQ(prefs.GetInt(SettingsHandler::HapticId, -1), 0);
    EXPECT_FALSE(SettingsHandler::IsHaptic(prefs));
}

TEST(HapticSettingTest, SmallHapticPulsesOnlyWhileOn) {
    HeadlessWorld world;
    // The cast relies on the headless engine being built with this backend, the one that records
    // pulses.
    auto& haptics = static_cast<NullHapticsBackend&>(world.GetEngine().Haptics());
    MemoryPrefsStore prefs;
    HapticHandler::SmallHaptic(prefs); // never chosen: on
    SettingsHandler::SetHaptic(prefs, false);
    HapticHandler::SmallHaptic(prefs);
    // Two calls and one pulse: the first came from the absent setting, and the second was held
    // back by the stored 0.
    ASSERT_EQ(haptics.Pulses().size(), 1u);
    EXPECT_EQ(haptics.Pulses()[0].milliseconds, HapticHandler::milliseconds);
}

} // namespace
} // namespace pixora
