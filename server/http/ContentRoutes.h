#pragma once

#include <filesystem>

namespace pixora::server {

class ApiRouter;

// Serves the published content (ContentPublisher): GET content/manifest
// answers the signed manifest, GET content/packages/NAME one archive.
// Nothing published, or a name that is not a published archive, is 404.
class ContentRoutes {
public:
    static constexpr const char* manifestPath = "/content/manifest";
    static constexpr const char* packageFolder = "/content/packages/";

    static void Add(ApiRouter& router, const std::filesystem::path& servedDir);
};

} // namespace pixora::server
