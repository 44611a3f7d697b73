#include "tests/support/HeadlessWorld.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/SoundsManager.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// A scene with one button per play type, each with its own clip, and a
// manager at volume 0.5.
class SoundsManagerTest : public testing::Test {
protected:
    void SetUp() override {
        world.LoadScene("Sounds", [this](Scene& scene) {
            GameObject* object = GameObject::Create("SoundsManager", &scene.Root());
            object->AddComponent<AudioSource>();
            sounds = object->AddComponent<SoundsManager>();
            sounds->standartVolume = 0.5f;
            Add(scene, "Shot", SoundsPlayType::OneShot, 0, 0);
            Add(scene, "Plain", SoundsPlayType::StandartPlay, 0, 0);
            Add(scene, "Late", SoundsPlayType::PlayDelayed, 0, 0);
            Add(scene, "Later", SoundsPlayType::PlayDelayed, 1.5f, 0);
            Add(scene, "AtTime", SoundsPlayType::PlayScheduled, 0, 0);
            Add(scene, "AtTen", SoundsPlayType::PlayScheduled, 0, 10.0f);
        });
        world.StepSeconds(1.0); // the audio clock reads 1 s
    }
    void Add(Scene& scene, const std::string& clip, SoundsPlayType type, float delay, float at) {
        GameObject* o = GameObject::Create(clip + "Button", &scene.Root());
        o->Transform().SetSizeDelta({40, 40});
        o->Transform().SetAnchoredPosition(
            {static_cast<float>(sounds->sceneButtons.size()) * 60.0f - 200, 0});
        o->AddComponent<Image>();
        sounds->sceneButtons.push_back(
            {o->AddComponent<Button>(), AudioClip::Make(clip, 2.0), type, delay, at});
    }
    const NullAudioBackend::Voice& Last() { return world.Audio().Voices().back(); }
    size_t Count() { return world.Audio().Voices().size(); }

    HeadlessWorld world;
    SoundsManager* sounds = nullptr;
};

TEST_F(SoundsManagerTest, ButtonsPlayTheirClipsByPlayTypeOnTheAudioClock) {
    EXPECT_FLOAT_EQ(sounds->Source()->Volume(), 0.5f);

    // Buttons pass 0.4, which a one-shot reads as standartVolume: 0.5 x 0.5.
    ASSERT_TRUE(world.Click("Sounds/ShotButton"));
    ASSERT_TRUE(world.Click("Sounds/ShotButton"));
    ASSERT_EQ(Count(), 2u);
    EXPECT_EQ(Last().clip, "Shot");
    EXPECT_FLOAT_EQ(Last().volume, 0.25f);
    EXPECT_FALSE(world.Audio().Voices()[0].stopped); // two overlapping copies

    // A standard play restarts its clip on the source's main voice.
    ASSERT_TRUE(world.Click("Sounds/PlainButton"));
    ASSERT_TRUE(world.Click("Sounds/PlainButton"));
    EXPECT_TRUE(world.Audio().Voices()[2].stopped);
    EXPECT_EQ(Last().clip, "Plain");
    EXPECT_FLOAT_EQ(Last().volume, 0.5f);

    struct Case {
        const char* button;
        double delay;     // after the click, when not scheduled
        double scheduled; // an absolute audio-clock time, or 0
    };
    // Delays of 0 (what the buttons pass) start at once; an entry's own delay
    // or time wins over the caller's.
    for (Case c : {Case{"Late", 0, 0}, Case{"Later", 1.5, 0}, Case{"AtTime", 0, 0}, Case{"AtTen", 0, 10.0}}) {
        const double before = world.GetEngine().Audio().DspTime();
        ASSERT_TRUE(world.Click(std::string("Sounds/") + c.button + "Button")) << c.button;
        EXPECT_EQ(Last().clip, c.button);
        // A click takes a press frame and a release frame.
        const double expected = c.scheduled != 0 ? c.scheduled : before + c.delay;
        EXPECT_NEAR(Last().startAt, expected, 2.0 / HeadlessWorld::framesPerSecond + 1e-9) << c.button;
    }
}

TEST_F(SoundsManagerTest, PlaySoundTakesTheCallersScaleDelayAndTime) {
    struct Case {
        const char* clip;
        float scale, delay;
        double at;
        float volume;
        double startsIn; // from now
    };
    const double at = world.GetEngine().Audio().DspTime() + 4.0;
    const Case cases[] = {
        {"Shot", 0.4f, 0, 0, 0.25f, 0}, // 0.4 means standartVolume
        {"Shot", 0.5f, 0, 0, 0.25f, 0}, // any other scale is taken as given
        {"Shot", 1.0f, 0, 0, 0.5f, 0},
        {"Late", 0.4f, 2.5f, 0, 0.5f, 2.5}, // the call's delay when the entry has none
        {"Later", 0.4f, 2.5f, 0, 0.5f, 1.5},
        {"AtTime", 0.4f, 0, at, 0.5f, 4.0}, // the call's time when the entry has none
        {"AtTen", 0.4f, 0, at, 0.5f, 10.0 - world.GetEngine().Audio().DspTime()},
    };
    for (const Case& c : cases) {
        const size_t before = Count();
        sounds->PlaySound(c.clip, c.scale, c.delay, c.at);
        ASSERT_EQ(Count(), before + 1) << c.clip;
        EXPECT_FLOAT_EQ(Last().volume, c.volume) << c.clip << " " << c.scale;
        EXPECT_NEAR(Last().startAt, world.GetEngine().Audio().DspTime() + c.startsIn, 1e-9) << c.clip;
    }
    sounds->PlaySound("Nothing", 0.4f, 0, 0);
    EXPECT_EQ(Count(), std::size(cases));
}

TEST_F(SoundsManagerTest, EntriesSharingAClipAllPlayInListOrder) {
    GameObject* o = GameObject::Create("Extra", &world.Root());
    sounds->AddButton({o->AddComponent<Button>(), AudioClip::Make("Shot", 1.0), SoundsPlayType::OneShot});
    sounds->PlaySound("Shot", 1.0f, 0, 0);
    EXPECT_EQ(Count(), 2u);
    // A button listed after start-up is bound at once, and a press plays only
    // its own entry.
    o->GetComponent<Button>()->Press();
    EXPECT_EQ(Count(), 3u);
}

} // namespace
} // namespace pixora
