#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pixora {

// The content manifest's integrity, spelled the same on both sides: SHA-256
// of package archives in lower-case hex, and Ed25519 signatures and keys in
// standard base64 (libsodium). The publisher signs with its secret key; the
// client holds only the public key.
class ContentSignature {
public:
    struct KeyPair {
        std::string publicKey; // base64
        std::string secretKey; // base64; never logged
    };

    static std::string Sha256Hex(std::string_view bytes);
    static std::string ToBase64(std::string_view bytes);
    // Nothing when text is not base64.
    static std::optional<std::string> FromBase64(std::string_view text);

    static KeyPair GenerateKeyPair();
    // The detached signature of message (base64), or nothing when the secret
    // key is not a valid base64 Ed25519 secret key.
    static std::optional<std::string> Sign(std::string_view message, std::string_view secretKeyBase64);
    // True only when the signature is one of publicKey's over exactly message.
    static bool Verify(std::string_view message, std::string_view signatureBase64,
                       std::string_view publicKeyBase64);
};

} // namespace pixora
