#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "ui/ReportChannels.h"

#include <string>

namespace pixora {

class Application;
class Button;
class Device;
class ReportSender;

// The start-up update popup's two actions: the report button, which reports
// the text it shows and then stays locked for reportActivateAfter seconds,
// and the update button, which quits for the platform's store page.
class LoaderMainUpdatePopup : public Behaviour {
public:
    // --- Set in the scene. ---
    ReportChannels reportChannels;
    double reportActivateAfter = 10.0;
    std::string androidAppUrl;
    std::string appStoreAppUrl;
    Application* application = nullptr;
    Device* device = nullptr;
    Ref<ReportSender> reportSender;

    // Reports the text of the button's label (on it or a child); a button
    // without a label does nothing.
    void ReportError(Button* buttonComponent);
    // Builds and sends the report, locking the button until the lock time is over.
    void SendErrorReport(const std::string& errorMess, Button* buttonComponent);
    // Chat message, then mail; a refused chat message is logged, nothing shown.
    void SendReport(const std::string& mess);
    // Quits, then opens the store page on Android or iOS (nothing elsewhere).
    void CloseAndUpdateMain();

private:
    Routine UnlockLater(Ref<Button> button);
};

} // namespace pixora
