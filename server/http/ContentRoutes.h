#pragma once

#include <filesystem>
#include <functional>

namespace pixora::server {

class ApiRouter;

// Serves the published content (ContentPublisher): GET content/manifest
// answers the signed manifest, GET content/packages/NAME one archive.
// Nothing published, or a name that is not a published archive, is 404.
class ContentRoutes {
public:
    static constexpr const char* manifestPath = "/content/manifest";
    static constexpr const char* packageFolder = "/content/packages/";
    // The served folder, asked for each request (a reload may move it);
    // empty = nothing served.
    using Folder = std::function<std::filesystem::path()>;

    static void Add(ApiRouter& router, Folder servedDir);
};

} // namespace pixora::server
