/*
 * Downloads a list of packages in order, checks each against its manifest entry and unpacks them
 * into one shared staging folder. Start makes the folder, Next requests the current package, and
 * OnAnswer verifies and unpacks the reply before calling Next again, so downloads of one job do
 * not overlap. The job ends either in Next, when no package is left, or in Fail; both set finished
 * and move the callback out before calling it. Progress reads the counters these steps leave
 * behind.
 */
#include "sdk/content/PackageJob.h"

#include "engine/Log.h"
#include "engine/http/HttpTransport.h"
#include "protocol/records/ContentSignature.h"
#include "sdk/content/ArchiveUnpacker.h"
#include "sdk/content/ContentPatcherSettings.h"
#include "sdk/content/ContentStore.h"
#include "sdk/content/UpdateInfoWindow.h"

namespace pixora {
namespace {

std::string Size(int64_t bytes) {
    return UpdateInfoWindow::SizeText(bytes);
}

} // namespace

PackageJob::PackageJob(HttpTransport& transport, ContentStore& store, const ContentPatcherSettings& settings,
                       std::vector<ContentPackage> packages, std::string what, Done done)
    : transport(transport), store(store), settings(settings), packages(std::move(packages)),
      what(std::move(what)), done(std::move(done)) {
    // The constructor parameter hides the member and was moved from above, so the sum has to read
    // this->packages.
    for (const ContentPackage& p : this->packages)
        total += p.size;
}

// The job must already be owned by a shared_ptr, because Next relies on weak_from_this. With no
// packages, or no staging folder, done runs before Start returns.
void PackageJob::Start() {
    std::string error;
    staging = store.NewStagingFolder(error);
    if (staging.empty())
        return Fail("The content could not be installed on this device",
                    "cannot make a staging folder: " + error);
    Next();
}

PatcherProgress PackageJob::Progress() const {
    PatcherProgress p;
    // With packages of 300 and 100 bytes, the first unpacked and 50 bytes of the second received,
    // got is 350 and progress is 0.875.
    const int64_t got = doneBytes + receiving;
    p.progress =
        total > 0 ? static_cast<float>(std::min<double>(1.0, static_cast<double>(got) / total)) : 0.0f;
    p.status = phase.empty() ? "Downloading " + what + ": " + Size(got) + " of " + Size(total) : phase;
    return p;
}

void PackageJob::Next() {
    if (current == packages.size()) {
        finished = true;
        phase = "Installing " + what + "...";
        Done call = std::move(done);
        call(nullptr, staging);
        return;
    }
    const ContentPackage package = packages[current];
    receiving = 0;
    phase.clear();
    HttpRequest request;
    request.url = settings.serverUrl + settings.packagePath + package.file;
    request.connectTimeoutMs = settings.downloadConnectTimeoutMs;
    request.lowSpeedBytes = settings.downloadLowSpeedBytes;
    request.lowSpeedSeconds = settings.downloadLowSpeedSeconds;
    // The callbacks hold the job weakly: once its owner drops it, onProgress answers false and a
    // late reply is ignored.
    std::weak_ptr<PackageJob> weak = weak_from_this();
    const auto limit = static_cast<uint64_t>(package.size);
    request.onProgress = [weak, limit](uint64_t received, uint64_t) {
        auto self = weak.lock();
        if (!self)
            return false;
        self->receiving = static_cast<int64_t>(std::min(received, limit));
        // More than the manifest announced is not the package it signed.
        return received <= limit;
    };
    Log::Info("Content: downloading " + package.file + " (" + Size(package.size) + ")");
    transport.Send(std::move(request), weak, [weak, package](HttpResponse& response) {
        if (auto self = weak.lock())
            self->OnAnswer(package, std::move(response.body), response.networkFailure, response.status,
                           response.error);
    });
}

void PackageJob::OnAnswer(const ContentPackage& package, std::string body, bool networkFailure, int status,
                          const std::string& transportError) {
    const std::string name = "\"" + package.name + "\"";
    // Tested before networkFailure, so an oversized body is reported as the wrong package even
    // when its transfer also counts as failed.
    if (static_cast<int64_t>(body.size()) > package.size)
        return Fail("The download of " + what + " is not the published one",
                    package.file + " is larger than the " + std::to_string(package.size) +
                        " bytes announced");
    if (networkFailure)
        return Fail("The download of " + what + " failed; check the connection and try again",
                    package.file + ": " + transportError);
    if (status != 200)
        return Fail("The server has no download for " + what,
                    package.file + ": HTTP " + std::to_string(status));
    if (static_cast<int64_t>(body.size()) != package.size)
        return Fail("The download of " + what + " is incomplete",
                    package.file + " is " + std::to_string(body.size()) + " bytes, not " +
                        std::to_string(package.size));
    phase = "Checking " + what + "...";
    // The hash is compared before Unpack, so bytes that differ from the manifest are not written
    // to the staging folder.
    if (ContentSignature::Sha256Hex(body) != package.sha256)
        return Fail("The download of " + what + " is not the published one",
                    package.file + ": its SHA-256 does not match the signed manifest");
    phase = "Unpacking " + what + "...";
    std::string error;
    ArchiveUnpacker::Limits limits;
    if (!ArchiveUnpacker::Unpack(body, staging, error, limits))
        return Fail("The content of " + what + " cannot be installed", package.file + ": " + error);
    // The finished size moves from receiving to doneBytes; leaving receiving as it was would count
    // the package twice in Progress.
    doneBytes += package.size;
    receiving = 0;
    ++current;
    Next();
}

// Discards everything unpacked so far, including packages that passed their checks. The Failure
// lives on this stack frame, so the callback must copy what it wants to keep.
void PackageJob::Fail(std::string message, std::string exception) {
    if (finished)
        return;
    finished = true;
    if (!staging.empty())
        store.Discard(staging);
    Failure failure{std::move(message), std::move(exception)};
    Done call = std::move(done);
    call(&failure, {});
}

} // namespace pixora
