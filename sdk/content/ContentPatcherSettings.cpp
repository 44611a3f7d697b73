#include "sdk/content/ContentPatcherSettings.h"

#include "engine/Config.h"
#include "engine/TrimSpace.h"

namespace pixora {

ContentPatcherSettings ContentPatcherSettings::FromConfig(const Config& config, std::filesystem::path root) {
    ContentPatcherSettings s;
    s.serverUrl = config.GetString("endpoints.server_url");
    s.manifestPath = config.GetString("content.manifest_path", s.manifestPath);
    s.packagePath = config.GetString("content.package_path", s.packagePath);
    s.publicKey = config.GetString("content.public_key");
    s.mainBuild = static_cast<int>(config.GetInt("app.main_build", s.mainBuild));
    s.builtInVersion = ContentVersion::Parse(config.GetString("content.version", "1"));
    s.dataSections = config.GetString("content.data_sections", s.dataSections);
    s.maxPackageBytes = config.GetInt("content.max_package_bytes", s.maxPackageBytes);
    s.manifestTimeoutMs =
        static_cast<long>(config.GetInt("content.manifest_timeout_ms", s.manifestTimeoutMs));
    s.root = std::move(root);
    return s;
}

std::vector<std::string> ContentPatcherSettings::Names(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view name = TrimSpace(list.substr(0, comma));
        if (!name.empty())
            names.emplace_back(name);
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return names;
}

} // namespace pixora
