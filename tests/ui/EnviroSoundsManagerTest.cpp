/*
 * Builds a scene with one audio source at volume 0.8 and four ambient entries, then reads the
 * voices the engine recorded to check which clip plays, how loud and when. The first frame adds a
 * voice by itself, and each later request is judged by the newest voice.
 */
#include "tests/support/HeadlessWorld.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "ui/EnviroSoundsManager.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// Ambient sounds go by their key, keep the source's volume, and start with "TreeCut".
TEST(EnviroSoundsManagerTest, PlaysByKeyWithItsOwnRules) {
    HeadlessWorld world;
    EnviroSoundsManager* enviro = nullptr;
    world.LoadScene("Ambient", [&](Scene& scene) {
        GameObject* o = GameObject::Create("EnviroSoundsManager", &scene.Root());
        o->AddComponent<AudioSource>()->SetVolume(0.8f);
        enviro = o->AddComponent<EnviroSoundsManager>();
        auto clip = [](const char* name) { return AudioClip::Make(name, 3.0); };
        enviro->soundsToPlay = {
            {clip("knock"), "TreeCut", SoundsPlayType::OneShot},
            {clip("wind"), "Wind", SoundsPlayType::PlayDelayed, 2.0f},
            {clip("bird"), "Bird", SoundsPlayType::PlayScheduled},
            {clip("owl"), "Owl", SoundsPlayType::PlayScheduled, 0, 30.0f},
        };
    });
    world.StepFrames(1);
    // A reference, not a copy: voices.back() and size() below see what each PlaySound adds.
    const auto& voices = world.Audio().Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].clip, "knock");             // found by its key, not its clip name
    EXPECT_FLOAT_EQ(voices[0].volume, 0.8f * 0.4f); // no 0.4 rule for ambient one-shots

    const double now = world.GetEngine().Audio().DspTime();
    enviro->PlaySound("TreeCut", 0.5f, 0);
    // 0.8 of the source times the requested 0.5 gives 0.4, with no further factor.
    EXPECT_FLOAT_EQ(voices.back().volume, 0.4f);
    enviro->PlaySound("Wind", 1.0f, 99.0); // always the entry's own delay
    EXPECT_NEAR(voices.back().startAt, now + 2.0, 1e-9);
    // This entry sets no time of its own, so the caller's now + 5 holds; the next one carries 30
    // and keeps it whatever the caller passes.
    enviro->PlaySound("Bird", 1.0f, now + 5.0);
    EXPECT_NEAR(voices.back().startAt, now + 5.0, 1e-9);
    enviro->PlaySound("Owl", 1.0f, now + 5.0);
    EXPECT_NEAR(voices.back().startAt, 30.0, 1e-9);
    // A clip name is not a key, so this adds nothing: one voice from the first frame and four from
    // the calls make 5.
    enviro->PlaySound("knock", 1.0f, 0);
    EXPECT_EQ(voices.size(), 5u);
    EXPECT_EQ(EnviroSoundsManager::Instance(), enviro);
}

} // namespace
} // namespace pixora
