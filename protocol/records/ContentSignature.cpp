/*
 * Hashes, signs and verifies byte strings with libsodium, holding raw bytes in std::string and
 * using base64 for keys and signatures at the interface. Sign and Verify first decode through
 * FromBase64, which also starts the library for them, then check exact lengths before passing
 * pointers on. The only shared state is the flag that makes the start happen once.
 */
#include "protocol/records/ContentSignature.h"

#include "engine/Log.h"

#include <sodium.h>

#include <array>
#include <mutex>

namespace pixora {
namespace {

void EnsureSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        // sodium_init returns 1 when the library is already running, so only a negative result is
        // a failure.
        if (sodium_init() < 0)
            Log::Error("Content: the crypto library did not start");
    });
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

std::string ContentSignature::Sha256Hex(std::string_view bytes) {
    EnsureSodium();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), Bytes(bytes), bytes.size());
    // Two digits per byte plus the terminating zero that sodium_bin2hex writes: 32 bytes need 65
    // characters, and pop_back leaves 64.
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

std::string ContentSignature::ToBase64(std::string_view bytes) {
    EnsureSodium();
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), Bytes(bytes), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();
    return text;
}

std::optional<std::string> ContentSignature::FromBase64(std::string_view text) {
    EnsureSodium();
    // Decoded data is never longer than its base64 text, so this size is enough until the real
    // length is known.
    std::string bytes(text.size(), '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder may stop early and still succeed; comparing it with the
    // text's end rejects trailing characters.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

ContentSignature::KeyPair ContentSignature::GenerateKeyPair() {
    EnsureSodium();
    std::string publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    std::string secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
    KeyPair pair{ToBase64(publicKey), ToBase64(secretKey)};
    // A plain clearing of memory about to be released may be optimised away; sodium_memzero is
    // not.
    sodium_memzero(secretKey.data(), secretKey.size());
    return pair;
}

std::optional<std::string> ContentSignature::Sign(std::string_view message,
                                                  std::string_view secretKeyBase64) {
    std::optional<std::string> secretKey = FromBase64(secretKeyBase64);
    if (!secretKey || secretKey->size() != crypto_sign_SECRETKEYBYTES)
        return std::nullopt;
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, Bytes(message),
                         message.size(), Bytes(*secretKey));
    sodium_memzero(secretKey->data(), secretKey->size());
    return ToBase64(signature);
}

bool ContentSignature::Verify(std::string_view message, std::string_view signatureBase64,
                              std::string_view publicKeyBase64) {
    std::optional<std::string> signature = FromBase64(signatureBase64);
    std::optional<std::string> publicKey = FromBase64(publicKeyBase64);
    // The verify call takes bare pointers for signature and key, so shorter strings would be read
    // past their end.
    if (!signature || !publicKey || signature->size() != crypto_sign_BYTES ||
        publicKey->size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(Bytes(*signature), Bytes(message), message.size(),
                                       Bytes(*publicKey)) == 0;
}

} // namespace pixora
