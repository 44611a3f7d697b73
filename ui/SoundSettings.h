#pragma once

#include <string_view>

namespace pixora {

class PrefsStore;

// The player's sound settings, kept in the plain prefs beside "Haptic":
// "SoundVolume" (the effects: clicks, reward sounds) and "MusicVolume" (the
// ambient sounds), each a whole percent 0-100 with absent for 100, and
// "SoundMuted", 1 for silence that keeps both levels, 0 or absent for sound.
// They reach what plays through the engine's mixer groups soundsGroup and
// musicGroup.
class SoundSettings {
public:
    enum class Channel { Sounds, Music };

    static constexpr std::string_view SoundVolumeId = "SoundVolume";
    static constexpr std::string_view MusicVolumeId = "MusicVolume";
    static constexpr std::string_view MutedId = "SoundMuted";
    static constexpr std::string_view soundsGroup = "Sounds";
    static constexpr std::string_view musicGroup = "Music";
    static constexpr int fullLevel = 100;
    // What one press of a - or + changes.
    static constexpr int step = 10;

    struct Levels {
        int sounds = fullLevel;
        int music = fullLevel;
        bool muted = false;
    };

    // The stored settings. A level out of 0-100 reads clamped and a value of
    // the wrong kind as absent; with logFaults each such value gets a log line.
    static Levels Read(const PrefsStore& prefs, bool logFaults = false);
    static int Level(const PrefsStore& prefs, Channel channel);
    // Stores a level clamped to 0-100 and applies the settings.
    static void SetLevel(PrefsStore& prefs, Channel channel, int percent);
    static void SetMuted(PrefsStore& prefs, bool muted);
    // Sets the mixer's groups for the stored settings.
    static void Apply(const PrefsStore& prefs, bool logFaults = false);
};

} // namespace pixora
