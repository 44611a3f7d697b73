/*
 * Turns a click on the report button into a sent problem report, and the update button into a quit
 * plus a store page. ReportError reads the label, SendErrorReport locks the button and builds the
 * text, and SendReport hands it to the scene's ReportSender. UnlockLater releases the button after
 * the wait.
 */
#include "ui/LoaderMainUpdatePopup.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "protocol/FailurePath.h"
#include "ui/ProblemReport.h"
#include "ui/ReportSender.h"

namespace pixora {

void LoaderMainUpdatePopup::ReportError(Button* buttonComponent) {
    if (!buttonComponent)
        return;
    Text* label = buttonComponent->Object().GetComponentInChildren<Text>(true);
    if (!label)
        return;
    SendErrorReport(label->text, buttonComponent);
}

void LoaderMainUpdatePopup::SendErrorReport(const std::string& errorMess, Button* buttonComponent) {
    if (buttonComponent)
        buttonComponent->SetInteractable(false);
    if (device)
        SendReport(ProblemReport::Text(errorMess, *device));
    else
        Log::Warning("LoaderMainUpdatePopup: no device for the problem report");
    // The unlock does not depend on the report's outcome, so the button comes back even when there
    // was no device or sender.
    if (buttonComponent)
        StartRoutine(UnlockLater(buttonComponent));
}

void LoaderMainUpdatePopup::SendReport(const std::string& mess) {
    ReportSender* sender = reportSender.Get();
    if (!sender) {
        Log::Warning("LoaderMainUpdatePopup: no report sender in this scene; the report is not sent");
        return;
    }
    sender->Send(mess, reportChannels, [](const RequestError& error) { FailurePath::Begin(error); });
}

Routine LoaderMainUpdatePopup::UnlockLater(Ref<Button> button) {
    // The popup or the button may be destroyed during the wait, so both are checked again before
    // the button is touched.
    auto alive = AliveToken();
    co_await WaitSeconds(reportActivateAfter);
    if (alive.expired())
        co_return;
    if (Button* b = button.Get())
        b->SetInteractable(true);
}

void LoaderMainUpdatePopup::CloseAndUpdateMain() {
    if (!application)
        return;
    application->Quit();
    switch (application->Platform()) {
    case RuntimePlatform::Android:
        application->OpenURL(androidAppUrl);
        break;
    case RuntimePlatform::IOS:
        application->OpenURL(appStoreAppUrl);
        break;
    case RuntimePlatform::Desktop:
        break;
    }
}

} // namespace pixora
