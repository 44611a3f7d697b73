#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "sdk/content/PatcherTypes.h"

#include <string>

namespace pixora {

class ErrorWindow;
class Image;
class PatcherLoader;
class Text;

// The update scene's view of the content patcher: download progress and
// status, the content version, and the error window for failures.
class PatcherLoaderView : public Behaviour {
public:
    // --- Set in the scene. ---
    Ref<Image> progressBar;
    Ref<Text> progressText;
    Ref<Text> versionText;
    ErrorWindow* errorWindow = nullptr;
    PatcherLoader* loader = nullptr;

    // Bound to the patcher's events.
    void OnError(const PatcherErrorMessage& message);
    void OnInternalError(const std::string& exception);
    void OnProgressChanged(const PatcherProgress& progress);

    void OnEnable() override;

private:
    static void LogException(const std::string& exception, const std::string& inner);

    bool shownVersion = false;
};

} // namespace pixora
