#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pixora {

// Authenticated encryption of a preference file with libsodium's secretbox.
// A sealed file is a random nonce followed by the secretbox of the plaintext;
// Open refuses anything tampered with, truncated or sealed with another key.
class PrefsCipher {
public:
    static constexpr size_t keyBytes = 32;
    static constexpr size_t nonceBytes = 24;
    static constexpr size_t macBytes = 16;
    using Key = std::array<unsigned char, keyBytes>;

    enum class KeyStatus { Ok, Missing, Invalid };
    struct KeyFile {
        KeyStatus status = KeyStatus::Missing;
        Key key{};
        std::string error;
    };

    // Makes sure libsodium is initialised; false (with a log line) if it cannot be.
    static bool Ready();
    static Key GenerateKey();
    // Reads a key file of exactly keyBytes bytes.
    static KeyFile ReadKey(const std::filesystem::path& file);
    // Writes the key atomically with mode 0600.
    static bool WriteKey(const std::filesystem::path& file, const Key& key, std::string& error);

    // Nothing when libsodium is not usable.
    static std::optional<std::string> Seal(std::string_view plain, const Key& key);
    static std::optional<std::string> Open(std::string_view sealed, const Key& key);
};

} // namespace pixora
