/*
 * Builds the patcher's settings from the configuration, with the members' own initial values as
 * the fallback for most keys, so a missing key leaves that default in place. The content folder
 * comes from the caller and not from the configuration.
 */
#include "sdk/content/ContentPatcherSettings.h"

#include "engine/CommaList.h"
#include "engine/Config.h"

#include <algorithm>

namespace pixora {

ContentPatcherSettings ContentPatcherSettings::FromConfig(const Config& config, std::filesystem::path root) {
    ContentPatcherSettings s;
    // Content may have its own server; an empty or missing address falls back to the general one.
    s.serverUrl = config.GetString("content.server_url");
    if (s.serverUrl.empty())
        s.serverUrl = config.GetString("endpoints.server_url");
    s.manifestPath = config.GetString("content.manifest_path", s.manifestPath);
    s.packagePath = config.GetString("content.package_path", s.packagePath);
    s.publicKey = config.GetString("content.public_key");
    s.mainBuild = static_cast<int>(config.GetInt("app.main_build", s.mainBuild));
    // Without a setting the built-in content counts as version "1", parsed like any configured
    // version.
    s.builtInVersion = ContentVersion::Parse(config.GetString("content.version", "1"));
    s.dataSections = config.GetString("content.data_sections", s.dataSections);
    s.maxPackageBytes = config.GetInt("content.max_package_bytes", s.maxPackageBytes);
    s.manifestTimeoutMs =
        static_cast<long>(config.GetInt("content.manifest_timeout_ms", s.manifestTimeoutMs));
    // The three download limits are raised to at least 0, so a setting of -5 becomes 0.
    s.downloadConnectTimeoutMs = std::max<long>(
        0,
        static_cast<long>(config.GetInt("content.download_connect_timeout_ms", s.downloadConnectTimeoutMs)));
    s.downloadLowSpeedBytes = std::max<long>(
        0, static_cast<long>(config.GetInt("content.download_low_speed_bytes", s.downloadLowSpeedBytes)));
    s.downloadLowSpeedSeconds = std::max<long>(
        0, static_cast<long>(config.GetInt("content.download_low_speed_seconds", s.downloadLowSpeedSeconds)));
    s.root = std::move(root);
    return s;
}

std::vector<std::string> ContentPatcherSettings::Names(std::string_view list) {
    return CommaList(list);
}

} // namespace pixora
