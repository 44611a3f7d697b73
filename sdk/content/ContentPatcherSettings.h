#pragma once

#include "protocol/records/ContentVersion.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class Config;

// Where the content patcher finds the published content and what it trusts.
struct ContentPatcherSettings {
    // Where the content is published ("https://host/"): content.server_url, or
    // the game server's base address when that is empty; paths are joined to it.
    std::string serverUrl;
    std::string manifestPath = "content/manifest";
    // The package's file name is appended.
    std::string packagePath = "content/packages/";
    // The publisher's Ed25519 public key (base64); empty turns updates off.
    std::string publicKey;
    // This program's main build; content may ask for a newer one.
    int mainBuild = 1;
    // The content that ships with the build (its data lives in the default settings).
    ContentVersion builtInVersion;
    // Where installed content is kept.
    std::filesystem::path root;
    // Top-level setting tables installed content may fill; every other key is refused.
    std::string dataSections = "texts,sign_in,game_scene,panels,economy,tutorial,colors,sounds";
    // No package download may be larger than this.
    int64_t maxPackageBytes = 64 * 1024 * 1024;
    // The update check gives up after this long, so a server out of reach
    // holds the start up no longer.
    long manifestTimeoutMs = 10000;
    // A package download gives up when it cannot connect within this long, or
    // when it moves slower than downloadLowSpeedBytes per second for
    // downloadLowSpeedSeconds in a row, so a stalled server ends in the error
    // window instead of holding the start-up for good.
    long downloadConnectTimeoutMs = 10000;
    long downloadLowSpeedBytes = 16;
    long downloadLowSpeedSeconds = 20;

    // The content.* settings, with the server address of endpoints.server_url.
    static ContentPatcherSettings FromConfig(const Config& config, std::filesystem::path root);
    // A comma-separated setting ("texts, sign_in") as names: blanks trimmed,
    // empty ones dropped.
    static std::vector<std::string> Names(std::string_view list);
};

} // namespace pixora
