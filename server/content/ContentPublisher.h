#pragma once

#include "protocol/records/ContentManifest.h"

#include <filesystem>
#include <string>

namespace pixora::server {

// Publishes game content for the client's content patcher. A content folder
// holds the main package's files (content.toml with the data the scenes
// read) and, under packages/NAME/, the files of optional package NAME. Each
// package becomes a gzip-compressed tar archive; the manifest lists them with
// size and SHA-256 and is signed with the publisher's Ed25519 secret key.
//
// The served folder (ContentRoutes) holds manifest.json (a SignedManifest)
// and packages/. Archives are written first and the manifest last, atomically,
// so a client never sees a manifest whose archives are not there yet.
class ContentPublisher {
public:
    struct Options {
        std::filesystem::path source;
        std::string version;
        int minBuild = 1;
        std::string notes;
    };

    // Writes a new secret key to keyFile (mode 0600; an existing file is not
    // replaced) and returns the public key (base64) for the client's settings.
    static bool KeyGen(const std::filesystem::path& keyFile, std::string& publicKey, std::string& error);
    // Publishes the content of options.source into servedDir.
    static bool Publish(const std::filesystem::path& servedDir, const std::filesystem::path& keyFile,
                        const Options& options, ContentManifest& manifest, std::string& error);
    // The tar.gz of the files under dir, paths relative to it; folders named
    // in skip (relative to dir) are left out.
    static bool Pack(const std::filesystem::path& dir, const std::filesystem::path& skip,
                     std::string& archive, std::string& error);
};

} // namespace pixora::server
