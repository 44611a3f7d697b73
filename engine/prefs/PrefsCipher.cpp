/*
 * Wraps libsodium's secretbox for whole strings and stores the key through AtomicFile. Seal and
 * Open share one layout, nonce then MAC and ciphertext, and both return nothing if the library
 * cannot start. Key bytes read from disk are wiped from the temporary buffer once copied or
 * rejected.
 */
#include "engine/prefs/PrefsCipher.h"

#include "engine/Log.h"
#include "engine/prefs/AtomicFile.h"

#include <sodium.h>

// The header states the sizes without including sodium.h; these stop the build if they ever differ
// from the library's.
static_assert(pixora::PrefsCipher::keyBytes == crypto_secretbox_KEYBYTES);
static_assert(pixora::PrefsCipher::nonceBytes == crypto_secretbox_NONCEBYTES);
static_assert(pixora::PrefsCipher::macBytes == crypto_secretbox_MACBYTES);

namespace pixora {

bool PrefsCipher::Ready() {
    // A function-local static runs once, even with several threads, so the log line appears at
    // most once.
    static const bool ready = [] {
        if (sodium_init() < 0) {
            Log::Error("Prefs: libsodium cannot be initialised; the encrypted store stays in memory");
            return false;
        }
        return true;
    }();
    return ready;
}

// There is no failure result, so the caller must check Ready first, as PrepareWrite does.
PrefsCipher::Key PrefsCipher::GenerateKey() {
    Key key{};
    if (Ready())
        crypto_secretbox_keygen(key.data());
    return key;
}

PrefsCipher::KeyFile PrefsCipher::ReadKey(const std::filesystem::path& file) {
    KeyFile result;
    // The one extra byte lets a 33-byte file be read and reported as the wrong size; anything
    // longer fails in Read itself.
    auto read = AtomicFile::Read(file, keyBytes + 1);
    if (read.status == AtomicFile::ReadStatus::Missing) {
        result.status = KeyStatus::Missing;
        return result;
    }
    if (read.status != AtomicFile::ReadStatus::Ok || read.bytes.size() != keyBytes) {
        result.status = KeyStatus::Invalid;
        result.error = read.status == AtomicFile::ReadStatus::Ok
                           ? "key file " + file.string() + " has the wrong size"
                           : read.error;
        sodium_memzero(read.bytes.data(), read.bytes.size());
        return result;
    }
    std::copy(read.bytes.begin(), read.bytes.end(), result.key.begin());
    sodium_memzero(read.bytes.data(), read.bytes.size());
    result.status = KeyStatus::Ok;
    return result;
}

bool PrefsCipher::WriteKey(const std::filesystem::path& file, const Key& key, std::string& error) {
    std::string_view bytes(reinterpret_cast<const char*>(key.data()), key.size());
    return AtomicFile::Write(file, bytes, 0600, error);
}

std::optional<std::string> PrefsCipher::Seal(std::string_view plain, const Key& key) {
    if (!Ready())
        return std::nullopt;
    // For 100 bytes of text this is 24 + 16 + 100 = 140 bytes.
    std::string sealed(nonceBytes + macBytes + plain.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // Each seal needs a fresh nonce, because repeating one under the same key breaks secretbox's
    // secrecy. It is not secret and travels in front.
    randombytes_buf(out, nonceBytes);
    crypto_secretbox_easy(out + nonceBytes, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), out, key.data());
    return sealed;
}

std::optional<std::string> PrefsCipher::Open(std::string_view sealed, const Key& key) {
    // The size check also keeps the subtraction below from wrapping. Exactly 40 bytes is allowed
    // and stands for an empty text.
    if (!Ready() || sealed.size() < nonceBytes + macBytes)
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string plain(sealed.size() - nonceBytes - macBytes, '\0');
    // The MAC is verified as part of opening, so a wrong key or a changed byte ends here and no
    // plaintext is returned.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + nonceBytes,
                                   sealed.size() - nonceBytes, in, key.data()) != 0)
        return std::nullopt;
    return plain;
}

} // namespace pixora
