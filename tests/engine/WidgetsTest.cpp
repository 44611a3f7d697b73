/*
 * Drives images, animations, audio sources, mixer groups and the asset cache inside a headless
 * world and checks what they report. The fixture loads a scene first; each test then builds its
 * own objects or settings and, where time matters, moves it on by hand with StepSeconds. Results
 * are read back from the components, from the list of voices in the world's audio, or from the
 * captured log. Listener volume, mixer levels and cached assets belong to no single game object,
 * so two of the tests load another scene to see that levels carry over.
 */
#include "engine/AnimationController.h"
#include "engine/AssetCache.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "tests/support/HeadlessWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pixora {
namespace {

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene is loaded before any test body runs, because the tests create objects without
        // naming a parent. The empty callback adds nothing of its own.
        world.LoadScene("S", [](Scene&) {});
    }
    HeadlessWorld world;
};

TEST_F(WidgetsTest, FillAmountIsClampedToZeroOne) {
    auto* image = GameObject::Create("Bar")->AddComponent<Image>();
    // NaN has its own row because every ordered comparison with it is false, so a plain std::clamp
    // would let it through; the bar must show 0 instead.
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {60.0f, 1.0f}, {-3.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (auto [in, out] : cases) {
        image->SetFillAmount(in);
        EXPECT_EQ(image->FillAmount(), out) << in;
    }
}

TEST_F(WidgetsTest, AnimationPlaysAStateByNameUntilItsEnd) {
    GameObject* dig = GameObject::Create("Dig");
    auto* anim = dig->AddComponent<AnimationController>();
    anim->AddState({"Base Layer.Dig", 4.0, false});
    anim->AddState({"Base Layer.StandartLegsAnim1", 0.5, true});
    // The short name finds "Base Layer.Dig"; the full name, used further down, works as well.
    anim->Play("Dig");
    EXPECT_EQ(anim->CurrentState(), "Base Layer.Dig");
    // 3.9 s of the 4 s state leaves it playing, and the next 0.1 s brings it to its end.
    world.StepSeconds(3.9);
    EXPECT_TRUE(anim->IsPlaying());
    world.StepSeconds(0.1);
    EXPECT_FALSE(anim->IsPlaying()); // after 4 s the dig animation has stopped
    anim->Play("Base Layer.StandartLegsAnim1");
    // Ten seconds is twenty lengths of this 0.5 s state, so it can still be playing only because
    // it loops.
    world.StepSeconds(10);
    EXPECT_TRUE(anim->IsPlaying());
    anim->SetEnabled(false); // disabling freezes it
    double frozen = anim->StateTime();
    world.StepSeconds(1);
    EXPECT_EQ(anim->StateTime(), frozen);
    anim->StopPlayback();
    EXPECT_FALSE(anim->IsPlaying());
    anim->Play("Nope");
    EXPECT_TRUE(world.Log().Contains("has no state \"Nope\""));
}

TEST_F(WidgetsTest, AudioSourcePlaysOneShotsDelayedAndScheduledOnTheAudioClock) {
    auto* source = GameObject::Create("Sound")->AddComponent<AudioSource>();
    auto click = world.GetEngine().Assets().Get<AudioClip>("Click");
    ASSERT_NE(click, nullptr);
    source->clip = AudioClip::Make("Theme", 30.0);
    source->SetVolume(0.5f);
    // Puts the audio clock at 1.0, the base of the start times below: 1 + 2 = 3 for the delayed
    // play, 1 + 5 = 6 for the scheduled one.
    world.StepSeconds(1.0);
    source->PlayOneShot(click, 0.4f);
    source->PlayDelayed(2.0);
    source->PlayScheduled(AudioListener::DspTime() + 5.0); // replaces the delayed play
    auto& voices = world.Audio().Voices();
    // Voices are listed in the order of the calls, and the replaced one stays in the list marked
    // as stopped, so the indexes below hold.
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0].clip, "Click");
    // Source volume times one-shot scale: 0.5 x 0.4.
    EXPECT_FLOAT_EQ(voices[0].volume, 0.2f);
    EXPECT_NEAR(voices[1].startAt, 3.0, 1e-9);
    EXPECT_TRUE(voices[1].stopped);
    EXPECT_NEAR(voices[2].startAt, 6.0, 1e-9);
    EXPECT_TRUE(source->IsPlaying());
    // The audio clock runs in real seconds, whatever the game's time scale.
    world.SetTimeScale(10);
    // At time scale 10 a clock tied to game time would read 11 here, not 2.
    world.StepSeconds(1.0);
    EXPECT_NEAR(AudioListener::DspTime(), 2.0, 1e-9);
    source->Object().SetActive(false); // disabling stops the source
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(WidgetsTest, ListenerVolumeIsGlobalAndClamped) {
    AudioListener::SetVolume(0.3f);
    EXPECT_FLOAT_EQ(world.Audio().MasterVolume(), 0.3f);
    AudioListener::SetVolume(4.0f);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.0f);
    world.LoadScene("Other", [](Scene&) {});
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.0f);
}

// A group's level reaches what its sources play now (main voice and
// one-shots) and what they play later; other groups and sources with none
// keep their own volume, and the level outlives the scene.
TEST_F(WidgetsTest, MixerGroupLevelsFollowIntoPlayingVoices) {
    auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    music->SetOutput("Music");
    music->SetVolume(0.5f);
    music->clip = AudioClip::Make("Theme", 30.0);
    music->loop = true;
    music->Play();
    auto* plain = GameObject::Create("Plain")->AddComponent<AudioSource>();
    plain->clip = AudioClip::Make("Wind", 30.0);
    plain->Play();
    auto click = world.GetEngine().Assets().Get<AudioClip>("Click");
    music->PlayOneShot(click, 0.5f);
    AudioMixer& mixer = world.GetEngine().Mixer();
    mixer.SetGroupVolume("Music", 0.4f);
    // No source here plays into this group, so silencing it must leave all three voices alone.
    mixer.SetGroupVolume("Sounds", 0.0f);
    const auto& voices = world.Audio().Voices();
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_FLOAT_EQ(voices[0].volume, 0.2f); // 0.5 x 0.4
    EXPECT_FLOAT_EQ(voices[1].volume, 1.0f); // no group
    EXPECT_FLOAT_EQ(voices[2].volume, 0.1f); // 0.5 x 0.4 x 0.5
    music->SetVolume(1.0f);
    EXPECT_FLOAT_EQ(voices[0].volume, 0.4f);
    mixer.SetGroupVolume("Music", 7.0f);
    EXPECT_FLOAT_EQ(mixer.GroupVolume("Music"), 1.0f);
    // NaN counts as silence, and the voice that is already playing drops to 0 at once.
    mixer.SetGroupVolume("Music", std::nanf(""));
    EXPECT_FLOAT_EQ(voices[0].volume, 0.0f);
    world.LoadScene("Other", [](Scene&) {});
    EXPECT_FLOAT_EQ(mixer.GroupVolume("Music"), 0.0f);
    EXPECT_FLOAT_EQ(mixer.GroupVolume("Never set"), 1.0f);
}

TEST_F(WidgetsTest, ReleasingUnreferencedAssetsTrimsTheCache) {
    AssetCache& cache = world.GetEngine().Assets();
    auto held = cache.Get<AudioClip>("Held");
    // The returned pointer is thrown away, which leaves the cache as the only holder. The same
    // goes for the note, so two of the three entries can be released.
    cache.Get<AudioClip>("Dropped");
    cache.Put<std::string>("Note", std::make_shared<std::string>("x"));
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(cache.ReleaseUnreferenced(), 2u);
    EXPECT_TRUE(cache.Contains<AudioClip>("Held"));
    EXPECT_FALSE(cache.Contains<AudioClip>("Dropped"));
    // Getting the same pointer again shows that the held clip was kept, not loaded anew.
    EXPECT_EQ(cache.Get<AudioClip>("Held"), held);
    EXPECT_EQ(cache.Get<int>("NoLoader"), nullptr);
    EXPECT_TRUE(world.Log().Contains("Asset \"NoLoader\": no loader for its kind"));
}

} // namespace
} // namespace pixora
