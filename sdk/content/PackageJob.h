#pragma once

#include "protocol/records/ContentPackage.h"
#include "sdk/content/PatcherTypes.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pixora {

class ContentStore;
class HttpTransport;
struct ContentPatcherSettings;

// Downloads packages one after the other and unpacks each into one staging
// folder, after checking that it is exactly as the signed manifest says: its
// size (a longer download is cut off as soon as it passes it) and its
// SHA-256. Ends once, with the staging folder on success; on failure the
// folder is already discarded and nothing installed has changed.
//
//   auto job = std::make_shared<PackageJob>(transport, store, settings, packages, done);
//   job->Start();   // keep job alive until done runs
class PackageJob : public std::enable_shared_from_this<PackageJob> {
public:
    struct Failure {
        std::string message;   // for the player
        std::string exception; // what failed, for the log
    };
    using Done = std::function<void(const Failure* failure, const std::filesystem::path& staging)>;

    PackageJob(HttpTransport& transport, ContentStore& store, const ContentPatcherSettings& settings,
               std::vector<ContentPackage> packages, std::string what, Done done);

    void Start();
    // Bytes so far of all packages, and a status text for the player.
    PatcherProgress Progress() const;
    bool Finished() const { return finished; }

private:
    void Next();
    void OnAnswer(const ContentPackage& package, std::string body, bool networkFailure, int status,
                  const std::string& transportError);
    void Fail(std::string message, std::string exception);

    HttpTransport& transport;
    ContentStore& store;
    const ContentPatcherSettings& settings;
    std::vector<ContentPackage> packages;
    std::string what; // "content 2", "package tutorial"
    Done done;
    std::filesystem::path staging;
    size_t current = 0;
    int64_t total = 0;
    int64_t doneBytes = 0;
    int64_t receiving = 0;
    std::string phase;
    bool finished = false;
};

} // namespace pixora
