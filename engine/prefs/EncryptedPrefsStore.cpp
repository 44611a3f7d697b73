/*
 * Adds a key and encryption to the file store by overriding its hooks. Construction reads the key
 * and then loads the file through Decode; each write passes PrepareWrite, which creates a key if
 * none is usable, and then Encode. The key stays in memory for the life of the store and is wiped
 * at the end.
 */
#include "engine/prefs/EncryptedPrefsStore.h"

#include <cstdio>
#include <sodium.h>

namespace pixora {

EncryptedPrefsStore::EncryptedPrefsStore(std::filesystem::path file, std::filesystem::path keyFile)
    : FilePrefsStore(std::move(file), DeferLoad{}), keyFile(std::move(keyFile)) {
    // Must come before Load, whose Decode needs the key. The member is named through this because
    // the parameter has been moved from.
    key = PrefsCipher::ReadKey(this->keyFile);
    Load();
}

EncryptedPrefsStore::~EncryptedPrefsStore() {
    sodium_memzero(key.key.data(), key.key.size());
}

std::optional<std::string> EncryptedPrefsStore::Decode(const std::string& bytes, std::string& why) {
    if (key.status == PrefsCipher::KeyStatus::Missing) {
        why = "its key file " + keyFile.string() + " is missing";
        return std::nullopt;
    }
    if (key.status == PrefsCipher::KeyStatus::Invalid) {
        why = key.error;
        return std::nullopt;
    }
    auto plain = PrefsCipher::Open(bytes, key.key);
    if (!plain)
        why = "tampered with, truncated or sealed with another key";
    return plain;
}

bool EncryptedPrefsStore::PrepareWrite(std::string& error) {
    if (key.status == PrefsCipher::KeyStatus::Ok)
        return true;
    // Checked before the old key file is touched, since GenerateKey cannot report a failure.
    if (!PrefsCipher::Ready()) {
        error = "libsodium is not usable";
        return false;
    }
    if (key.status == PrefsCipher::KeyStatus::Invalid) {
        std::filesystem::path aside = keyFile.string() + ".bad";
        std::rename(keyFile.c_str(), aside.c_str());
    }
    PrefsCipher::Key fresh = PrefsCipher::GenerateKey();
    if (!PrefsCipher::WriteKey(keyFile, fresh, error)) {
        sodium_memzero(fresh.data(), fresh.size());
        return false;
    }
    // Adopted only after the key file is written, so data is not sealed with a key that would be
    // lost on exit.
    key.key = fresh;
    key.status = PrefsCipher::KeyStatus::Ok;
    key.error.clear();
    sodium_memzero(fresh.data(), fresh.size());
    return true;
}

std::optional<std::string> EncryptedPrefsStore::Encode(const std::string& plain) {
    return PrefsCipher::Seal(plain, key.key);
}

} // namespace pixora
