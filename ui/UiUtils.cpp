/*
 * Drives the scene's shared overlays, panels, popup, links and problem reports. Timed surfaces are
 * coroutines started on this object; they change the UI, wait, and touch members again only after
 * checking that the object still exists. ShowLoading sets the timer fields that Update turns into
 * a percentage, while the coroutine's own wait ends the overlay. A server error goes from
 * ServerErrorState into errorMess, from there through SendErrorReport to the report sender, and
 * the outcome comes back as a top notification.
 */
#include "ui/UiUtils.h"

#include "protocol/SignOut.h"

#include "protocol/UserDataManager.h"

#include "engine/Application.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/http/PercentEncoding.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "protocol/FailurePath.h"
#include "ui/AspectRatioLabel.h"
#include "ui/CheckInternet.h"
#include "ui/PopupParts.h"
#include "ui/ProblemReport.h"
#include "ui/ReportSender.h"
#include "ui/TopNotificationScript.h"

#include <cmath>
#include <typeinfo>

namespace pixora {
namespace {

void SetText(const Ref<Text>& label, std::string_view value) {
    if (Text* t = label.Get())
        t->text = value;
}

} // namespace

void UiUtils::ShowPopup(bool state, std::string_view textValue, PopupYesBtnFunction yesFunction,
                        bool noBtnState) {
    // The parts object lives only for this call and gets its references and labels afresh each
    // time, so changes to those fields take effect at the next popup.
    PopupParts{_popupObj, _popupText, _popupYesBtn, _popupNoBtn, popupOkLabel, popupYesLabel}.Show(
        state, textValue, std::move(yesFunction), noBtnState);
}

void UiUtils::ShowLoadingVoid(bool show, double showTime, std::string value, AfterLoading functionDo) {
    StartRoutine(ShowLoading(show, std::move(value), showTime, std::move(functionDo)));
}

Routine UiUtils::ShowLoading(bool show, std::string value, double showTime, AfterLoading functionDo) {
    GameObject::SetShown(loadingObject, show);
    SetText(_loadingText, value);
    // The timer fields are shared by overlapping calls, and an older call is not cancelled. With 5
    // s started at 0 and 10 s started at 3, the first call hides the overlay at 5, yet the second
    // still runs its functionDo at 13.
    _loadingTime = 0.0;
    _loadingShowTime = showTime;
    loadingActive = show;
    if (showTime <= 0.0)
        co_return;
    // Taken before the wait, because this object may be destroyed during it; the token is a local
    // of the coroutine and can be tested without touching a member.
    auto alive = AliveToken();
    co_await WaitSeconds(showTime);
    if (alive.expired())
        co_return;
    GameObject::SetShown(loadingObject, false);
    // Cleared before functionDo runs, so a callback that starts another timed overlay does not
    // have its flag reset afterwards.
    loadingActive = false;
    if (functionDo)
        functionDo();
}

void UiUtils::PersistentLoadingVoid(bool show, std::string value, double showTime, AfterLoading functionDo) {
    StartRoutine(PersistentLoading(show, std::move(value), showTime, std::move(functionDo)));
}

Routine UiUtils::PersistentLoading(bool show, std::string value, double showTime, AfterLoading functionDo) {
    // A show time of 0 makes this call hide the timed overlay and stop Update's counting without
    // waiting. A ShowLoading already waiting goes on and still runs its own callback.
    ShowLoadingVoid(false, 0.0, loadingLabel, nullptr);
    GameObject::SetShown(_persistentLoadingObj, show);
    SetText(_persistentLoadingText, value);
    if (showTime <= 0.0)
        co_return;
    auto alive = AliveToken();
    co_await WaitSeconds(showTime);
    if (alive.expired())
        co_return;
    if (functionDo)
        functionDo();
    // The overlay stays up a little past the callback, so a 1 s show time closes it after about
    // 1.4 s. The token is tested again because this object may go away during this wait too.
    co_await WaitSeconds(0.4);
    if (alive.expired())
        co_return;
    GameObject::SetShown(_persistentLoadingObj, false);
}

void UiUtils::TopNotification(std::string value, double showTime, double showAfterTime) {
    StartRoutine(ShowTopNotification(std::move(value), showTime, showAfterTime));
}

// Callers may run this on their own object; the checks after each wait keep
// it harmless when this UiUtils went away in the meantime. The newest notice
// has the bar for its whole time: an older one's end does not hide it.
Routine UiUtils::ShowTopNotification(std::string value, double showTime, double showAfterTime) {
    auto alive = AliveToken();
    co_await WaitSeconds(showAfterTime);
    if (alive.expired())
        co_return;
    // Numbers this notice so that its end can tell whether a newer one took the bar. If notice 1
    // runs from 0 to 3 s and notice 2 starts at 1 s for 5 s, notice 1 finds 2 at its end and
    // leaves the bar alone; notice 2 hides it at 6 s.
    const uint64_t notice = ++noticesShown;
    ShowNotificationBar(true, value);
    co_await WaitSeconds(showTime);
    if (alive.expired() || noticesShown != notice)
        co_return;
    ShowNotificationBar(false, value);
}

void UiUtils::ShowNotificationBar(bool state, std::string_view value) {
    // A presenter takes over both showing and hiding, and the built-in bar is then left untouched.
    if (TopNotificationScript* presenter = topNotification.Get()) {
        presenter->ShowTopNotification(state, value);
        return;
    }
    GameObject::SetShown(notificationObject, state);
    if (state)
        SetText(notificationText, value);
}

void UiUtils::ServerErrorState(bool state, std::optional<std::string> error, bool unreachable) {
    if (state)
        SetText(serverErrorBody, unreachable ? serverUnreachableText : serverErrorText);
    // No error keeps the last text, and a repeat of the same text leaves the report button as it
    // is, so a report already sent for it cannot be sent again. Only a different text enables the
    // button.
    if (error && error != errorMess) {
        errorMess = std::move(error);
        if (Button* report = sendReport.Get())
            report->SetInteractable(true);
    }
    GameObject::SetShown(serverErrorUI, state);
}

void UiUtils::ShowNoInternet(bool state) {
    GameObject::SetShown(networkUI, state);
}

void UiUtils::CheckConnection() {
    if (CheckInternet* check = CheckInternet::Instance())
        check->CheckConnection();
    SceneManager& scenes = Engine::Current().Scenes();
    scenes.LoadScene(scenes.ActiveSceneIndex());
    GameObject::SetShown(networkUI, false);
}

void UiUtils::CheckServerConnection() {
    TopNotification(retryingText + "...", 3.0, 0.0);
    // Before any validation got through (the server was down at start-up)
    // the player's map is unknown: validate first, which starts the map
    // world once it succeeds.
    UserDataManager* user = UserDataManager::Existing();
    if (user && !user->userData) {
        user->ValidateUser(false);
        return;
    }
    WebSystem::Instance()->GetAllData();
}

void UiUtils::BackToLogScene() {
    SignOut::ErasePrefs(encryptedPrefs);
    Engine::Current().Scenes().LoadScene(_logScene);
}

std::string UiUtils::AspectRatio() const {
    // Without a device the label is empty, the same result as for a shape that has none.
    if (!device)
        return {};
    return AspectRatioLabel::For(device->Screen(), device->Culture());
}

void UiUtils::TermsLink() {
    OpenLink("terms", termsUrl);
}
void UiUtils::PolicyLink() {
    OpenLink("privacy policy", policyUrl);
}
void UiUtils::SiteLink() {
    OpenLink("site", siteUrl);
}
void UiUtils::InstaLink() {
    OpenLink("social page", instaUrl);
}

// The name in what serves only the log lines; a missing application or an empty address ends in a
// warning and opens nothing.
void UiUtils::OpenLink(std::string_view what, const std::string& url) {
    if (!application) {
        Log::Warning("UiUtils: no application to open the " + std::string(what) + " link");
        return;
    }
    if (url.empty()) {
        Log::Warning("UiUtils: the " + std::string(what) + " link is not configured");
        return;
    }
    application->OpenURL(url);
}

void UiUtils::SendEmail() {
    OpenSupportMail(supportBody);
}

void UiUtils::SendReport(std::string_view error) {
    OpenSupportMail(error.empty() ? std::string_view(supportBody) : error);
}

void UiUtils::OpenSupportMail(std::string_view body) {
    if (!application || !device) {
        Log::Warning("UiUtils: no application or device for the support mail");
        return;
    }
    std::string subject = supportSubjectPrefix + device->UniqueIdentifier() + " | " +
                          device->OperatingSystem() + "/" + std::string(device->TypeName()) + ": " +
                          device->Model();
    // Subject and body are escaped separately, after they are put together: a raw "&" or "#" in
    // either would end its field early. The separators and the address itself go in as they are.
    application->OpenURL("mailto:" + supportMail + "?subject=" + MyEscapeURL(subject) +
                         "&body=" + MyEscapeURL(body));
}

void UiUtils::SendErrorReport() {
    // Disabled before sending, so a second press cannot send the same report while the first is
    // under way; ServerErrorState enables it again.
    if (Button* report = sendReport.Get())
        report->SetInteractable(false);
    if (!device) {
        Log::Warning("UiUtils: no device for the problem report");
        return;
    }
    SendReportToTelegram(ProblemReport::Text(errorMess.value_or(""), *device));
}

void UiUtils::SendReportToTelegram(const std::string& mess) {
    ReportSender* sender = reportSender.Get();
    if (!sender) {
        Log::Warning("UiUtils: no report sender in this scene; the report is not sent");
        return;
    }
    // The outcome may arrive after the scene has changed, so the callback holds a Ref and looks it
    // up instead of capturing this.
    Ref<UiUtils> self(this);
    // The player learns what came of the report once every channel answered.
    sender->Send(
        mess, reportChannels, [](const RequestError& error) { FailurePath::Begin(error); },
        [self](ReportSender::Outcome outcome) {
            UiUtils* ui = self.Get();
            if (!ui)
                return;
            // Any outcome other than Delivered or Kept is told to the player as lost.
            const std::string& text = outcome == ReportSender::Outcome::Delivered ? ui->reportSentText
                                      : outcome == ReportSender::Outcome::Kept    ? ui->reportNotDeliveredText
                                                                                  : ui->reportLostText;
            ui->TopNotification(text + "!", 5.0, 0.0);
        });
}

std::string UiUtils::MyEscapeURL(std::string_view url) {
    return PercentEncode(url);
}

void UiUtils::Update() {
    if (!loadingActive)
        return;
    // Only the drawn progress depends on this sum; the overlay's end comes from the wait in
    // ShowLoading.
    _loadingTime += Engine::Current().GetClock().DeltaTime();
    // An overlay without end (show time 0) has no progress to draw: dividing
    // by it would print a garbage percentage.
    double x = _loadingShowTime > 0.0 ? std::fmod(_loadingTime / _loadingShowTime, 1.0) : 0.0;
    // With a show time of 2 s, 0.5 s elapsed gives 25%. The remainder wraps, so a frame at 2.1 s
    // draws 5% and not 105%.
    SetText(_loadingPercents, std::to_string(static_cast<int>(std::floor(x * 100.0))) + "%");
    if (Image* slider = _loadingSlider.Get())
        slider->SetFillAmount(static_cast<float>(x));
}

void UiUtils::OnApplicationFocus(bool hasFocus) {
    // A running timed overlay blocks the sync one, because PersistentLoading begins by hiding the
    // timed overlay and would cut it short.
    if (!hasFocus || loginRegisterScreen || loadingActive)
        return;
    WebSystem* web = WebSystem::Existing();
    if (!web || !web->SignedInAndValid())
        return;
    // With no callback, this only shows the overlay for focusSyncShowTime plus the closing 0.4 s;
    // it starts no request itself.
    PersistentLoadingVoid(true, syncLabel, focusSyncShowTime, nullptr);
}

} // namespace pixora
