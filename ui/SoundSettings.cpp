/*
 * Keeps the sound levels and the mute flag in prefs and turns them into mixer group volumes. Reads
 * go through StoredInt, which tells a number from an absent or unreadable value, and the two
 * levels are then clamped. Both setters write prefs first and then call Apply, which reads all
 * three values back, so the mixer follows the store and nothing is cached here.
 */
#include "ui/SoundSettings.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

namespace pixora {
namespace {

// The stored integer, or nothing when the key is absent or holds a text.
std::optional<int> StoredInt(const PrefsStore& prefs, std::string_view key, bool logFaults) {
    if (!prefs.HasKey(key))
        return std::nullopt;
    // GetInt returns its default for a value it cannot read, so two reads with different defaults
    // tell that case from a real number. A stored INT_MIN still counts: the second read gives
    // INT_MIN, not INT_MAX.
    const int value = prefs.GetInt(key, INT_MIN);
    if (value != INT_MIN || prefs.GetInt(key, INT_MAX) != INT_MAX)
        return value;
    if (logFaults)
        Log::Warning("Settings: the stored " + std::string(key) + " is not a number; using the default");
    return std::nullopt;
}

int StoredLevel(const PrefsStore& prefs, std::string_view key, bool logFaults) {
    const std::optional<int> stored = StoredInt(prefs, key, logFaults);
    if (!stored)
        return SoundSettings::fullLevel;
    // Corrects only the returned level: a stored 130 reads as 100 and -5 as 0, while prefs keep
    // the old number.
    const int level = std::clamp(*stored, 0, SoundSettings::fullLevel);
    if (level != *stored && logFaults)
        Log::Warning("Settings: the stored " + std::string(key) + " " + std::to_string(*stored) +
                     " is out of 0-100; using " + std::to_string(level));
    return level;
}

std::string_view KeyOf(SoundSettings::Channel channel) {
    return channel == SoundSettings::Channel::Sounds ? SoundSettings::SoundVolumeId
                                                     : SoundSettings::MusicVolumeId;
}

} // namespace

SoundSettings::Levels SoundSettings::Read(const PrefsStore& prefs, bool logFaults) {
    Levels levels;
    levels.sounds = StoredLevel(prefs, SoundVolumeId, logFaults);
    levels.music = StoredLevel(prefs, MusicVolumeId, logFaults);
    const std::optional<int> muted = StoredInt(prefs, MutedId, logFaults);
    // An empty optional compares unequal to 1, so an absent or text value means not muted.
    levels.muted = muted == 1;
    if (muted && *muted != 0 && *muted != 1 && logFaults)
        Log::Warning("Settings: the stored " + std::string(MutedId) + " " + std::to_string(*muted) +
                     " is neither 0 nor 1; sound stays on");
    return levels;
}

int SoundSettings::Level(const PrefsStore& prefs, Channel channel) {
    return StoredLevel(prefs, KeyOf(channel), false);
}

void SoundSettings::SetLevel(PrefsStore& prefs, Channel channel, int percent) {
    prefs.SetInt(KeyOf(channel), std::clamp(percent, 0, fullLevel));
    Apply(prefs);
}

void SoundSettings::SetMuted(PrefsStore& prefs, bool muted) {
    prefs.SetInt(MutedId, muted ? 1 : 0);
    Apply(prefs);
}

void SoundSettings::Apply(const PrefsStore& prefs, bool logFaults) {
    const Levels levels = Read(prefs, logFaults);
    AudioMixer& mixer = Engine::Current().Mixer();
    // Muting zeroes this factor, not the levels: 70 gives 0.7 with sound on and 0 when muted, and
    // unmuting brings 0.7 back.
    const float on = levels.muted ? 0.0f : 1.0f;
    mixer.SetGroupVolume(soundsGroup, on * static_cast<float>(levels.sounds) / fullLevel);
    mixer.SetGroupVolume(musicGroup, on * static_cast<float>(levels.music) / fullLevel);
    Log::Info("Sound: effects " + std::to_string(levels.sounds) + "%, music " + std::to_string(levels.music) +
              "%" + (levels.muted ? ", muted" : ""));
}

} // namespace pixora
