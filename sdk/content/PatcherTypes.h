#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pixora {

// What the content patcher reports, as its callers read it.

// The update decision's input: 0 = no update needed, 1 = a content update is
// available, 2 = a new main build of the app is required.
struct UpdateMetadata {
    int updateStatus = 0;
    int64_t updateSize = 0; // bytes of the update's downloads, for display
    std::string notes;      // release notes
};

struct PatcherProgress {
    float progress = 0.0f; // 0 to 1
    std::string status;
};

// A failure of an update or install, for the player (message) and the log
// (exception and its inner exception: what failed, and why underneath).
struct PatcherErrorMessage {
    std::string message;
    std::string exception;
    std::string innerException;
};

// One package install as it goes on over the frames. onComplete is called
// once, when the install ends (isDone), with error empty on success.
struct InstallProcess {
    bool isDone = false;
    std::string error;
    std::optional<PatcherProgress> patcherProgress;
    std::function<void()> onComplete;
};

} // namespace pixora
