/*
 * Answers the two GET routes of published content by reading files from a folder the caller names
 * afresh for each request. Both handlers keep their own copy of the folder function, so nothing is
 * cached between requests and a moved folder counts from the next one on.
 */
#include "server/http/ContentRoutes.h"

#include "engine/prefs/AtomicFile.h"
#include "server/http/ApiRouter.h"
#include "server/http/Reply.h"

#include <algorithm>

namespace pixora::server {
namespace {

// Each file is read whole into memory for its answer, so these caps (1 MiB and 256 MiB) also bound
// what one request can load.
constexpr size_t maxManifestBytes = 1024 * 1024;
constexpr size_t maxArchiveBytes = 256 * 1024 * 1024;

// A file name the publisher writes: no folder part, no leading dot.
bool ArchiveName(const std::string& name) {
    // With no slash among the allowed characters and no dot in front, a name such as ".." or "a/b"
    // never becomes part of the file path.
    return !name.empty() && name.size() <= 160 && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
           });
}

} // namespace

void ContentRoutes::Add(ApiRouter& router, Folder servedDir) {
    router.Add(manifestPath, false, [servedDir](const ApiRequest&, ApiResponse& res) {
        const std::filesystem::path folder = servedDir();
        // An empty folder skips the read, so the status of an untouched result must differ from Ok
        // for the 404 below.
        AtomicFile::ReadResult read;
        if (!folder.empty())
            read = AtomicFile::Read(folder / "manifest.json", maxManifestBytes);
        if (read.status != AtomicFile::ReadStatus::Ok)
            return Reply::Fail(res, 404, "No content is published");
        Reply::Json(res, 200, std::move(read.bytes));
    });
    router.AddFolder(packageFolder, [servedDir](const ApiRequest& req, ApiResponse& res) {
        // The prefix is 18 characters long, so "/content/packages/a.tar.gz" leaves "a.tar.gz". A
        // path shorter than the prefix would make substr throw, so the router must pass only paths
        // under it.
        const std::string file = req.path.substr(std::string_view(packageFolder).size());
        const std::filesystem::path folder = servedDir();
        if (folder.empty() || !ArchiveName(file))
            return Reply::Fail(res, 404, "No such content package");
        AtomicFile::ReadResult read = AtomicFile::Read(folder / "packages" / file, maxArchiveBytes);
        if (read.status != AtomicFile::ReadStatus::Ok)
            return Reply::Fail(res, 404, "No such content package");
        res.status = 200;
        res.set_content(std::move(read.bytes), "application/gzip");
    });
}

} // namespace pixora::server
