#pragma once

#include <string>
#include <string_view>

namespace pixora {

// A key-value store of small integers and texts that survives restarts. The game
// holds two: a plain one (settings such as "Haptic") and an encrypted one (the
// sign-in token and progress flags). Getters on a missing key, or on a key that
// holds the other type, return the fallback.
class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;
    // Setting a key replaces its value and its type. File-backed stores write
    // the whole store before returning.
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
};

} // namespace pixora
