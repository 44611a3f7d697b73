#pragma once

#include "engine/prefs/FilePrefsStore.h"
#include "engine/prefs/PrefsCipher.h"

namespace pixora {

// The encrypted preference store: the same entries as the plain store, sealed
// with a per-install key kept in its own file (mode 0600, created on the first
// write). A file that is tampered with, truncated, or sealed with another key
// reads as an empty store with one log line. A key file that cannot be read is
// kept as <key>.bad when a new key replaces it, so nothing is lost silently.
class EncryptedPrefsStore : public FilePrefsStore {
public:
    static constexpr std::string_view defaultFileName = "prefs.secure";
    static constexpr std::string_view defaultKeyFileName = "prefs.key";

    EncryptedPrefsStore(std::filesystem::path file, std::filesystem::path keyFile);
    ~EncryptedPrefsStore() override;

    const std::filesystem::path& KeyFile() const { return keyFile; }

protected:
    std::optional<std::string> Encode(const std::string& plain) override;
    std::optional<std::string> Decode(const std::string& bytes, std::string& why) override;
    bool PrepareWrite(std::string& error) override;
    std::string_view Kind() const override { return "encrypted"; }

private:
    std::filesystem::path keyFile;
    PrefsCipher::KeyFile key;
};

} // namespace pixora
