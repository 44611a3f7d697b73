#pragma once

#include "engine/NewestInstance.h"
#include "engine/Ref.h"
#include "ui/ReportChannels.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pixora {

class Application;
class Button;
class Device;
class GameObject;
class Image;
class PrefsStore;
class ReportSender;
class RequestLayer;
class Text;
class TopNotificationScript;

// The scene's shared feedback surfaces: the popup, the timed and the
// persistent loading overlay, the top notification bar, the no-internet and
// server-error panels, the "Sync..." overlay when the app comes back, the
// screen-shape label, the outbound links and the pre-filled support mail.
// Every scene that shows interface has one; the newest one created is the
// instance every other class reaches.
//
// Nothing here queues or cancels: overlapping calls each run to their end and
// the last one to act decides what is shown.
class UiUtils : public NewestInstance<UiUtils> {
public:
    // Run after the popup's positive button closed the popup.
    using PopupYesBtnFunction = std::function<void()>;
    // Run when a loading overlay's show time is over.
    using AfterLoading = std::function<void()>;

    // --- Set in the scene. ---
    std::string _logScene;
    Ref<GameObject> networkUI;
    Ref<Button> retryBtn;
    Ref<GameObject> serverErrorUI;
    Ref<Button> sendReport;
    Ref<GameObject> loadingObject;
    Ref<Image> _loadingSlider;
    Ref<Text> _loadingText;
    Ref<Text> _loadingPercents;
    Ref<GameObject> _persistentLoadingObj;
    Ref<Text> _persistentLoadingText;
    Ref<GameObject> _popupObj;
    Ref<Text> _popupText;
    // Its first child carries the label that reads "Ok" or "Yes".
    Ref<Button> _popupYesBtn;
    Ref<Button> _popupNoBtn;
    Ref<GameObject> notificationObject;
    Ref<Text> notificationText;
    // Preferred presenter of the notification bar; may be absent.
    Ref<TopNotificationScript> topNotification;
    // True in the sign-in scene: no "Sync..." overlay there.
    bool loginRegisterScreen = false;
    std::string popupOkLabel = "Ok";
    std::string popupYesLabel = "Yes";
    std::string loadingLabel = "Loading...";
    std::string syncLabel = "Sync...";
    double focusSyncShowTime = 1.0;
    std::string termsUrl;
    std::string policyUrl;
    std::string siteUrl;
    std::string instaUrl;
    std::string supportMail;
    std::string supportSubjectPrefix = "Pixora Network Support | Sent from: ";
    std::string supportBody = "Describe your problem here...";
    // Shown when the chat-bot service refused a report without a detail.
    std::string reportNotDeliveredText = "The report was not delivered; it is kept on this device";
    std::string reportSentText = "Report sent, thank you";
    Ref<Text> serverErrorBody;
    std::string serverErrorText =
        "The game server did not answer as expected. Try again, or send us a report.";
    std::string serverUnreachableText =
        "The game server cannot be reached. The game keeps trying; Retry tries at once.";
    std::string retryingText = "Trying the server again";
    std::string reportLostText = "The report could not be sent nor kept on this device";
    // Where problem reports go, and what sends them.
    ReportChannels reportChannels;
    Ref<ReportSender> reportSender;
    Application* application = nullptr;
    Device* device = nullptr;
    PrefsStore* prefs = nullptr;
    PrefsStore* encryptedPrefs = nullptr;

    // --- State. ---
    // The last server error text given to ServerErrorState; a report sends it.
    std::optional<std::string> errorMess;
    // True while a timed loading overlay is shown and counting.
    bool loadingActive = false;
    double _loadingTime = 0.0;
    double _loadingShowTime = 0.0;

    // Shows (state) or hides the popup; noBtnState makes it a confirmation
    // popup whose positive button first closes it and then runs yesFunction.
    void ShowPopup(bool state, std::string_view textValue, PopupYesBtnFunction yesFunction, bool noBtnState);

    // Runs ShowLoading on this object (mind the argument order).
    void ShowLoadingVoid(bool show, double showTime, std::string value, AfterLoading functionDo);
    // The timed overlay: shown for showTime seconds, then hidden and functionDo
    // run. A showTime of 0 or less leaves it as set and never runs functionDo.
    Routine ShowLoading(bool show, std::string value, double showTime, AfterLoading functionDo);

    // Runs PersistentLoading on this object.
    void PersistentLoadingVoid(bool show, std::string value, double showTime, AfterLoading functionDo);
    // The persistent overlay: hides the timed one, then shows or hides itself.
    // With a positive showTime, functionDo runs after showTime and the overlay
    // closes 0.4 s later; otherwise it stays until the next call.
    Routine PersistentLoading(bool show, std::string value, double showTime, AfterLoading functionDo);

    // Runs ShowTopNotification on this object.
    void TopNotification(std::string value, double showTime, double showAfterTime);
    // After showAfterTime, shows value on the bar for showTime, then hides the
    // bar unless a newer notice took it meanwhile (that one keeps its own time).
    Routine ShowTopNotification(std::string value, double showTime, double showAfterTime);

    // Shows or hides the server-error panel; a new error text is kept and
    // makes the send-report control usable again.
    // unreachable: no answer came at all, and the panel says so (the game
    // keeps trying on its own).
    void ServerErrorState(bool state, std::optional<std::string> error, bool unreachable = false);
    void ShowNoInternet(bool state);
    // The no-internet panel's retry: check now, reload the scene, hide the panel.
    void CheckConnection();
    // The server-error panel's retry: the map world fetches everything again
    // (a validation first when none has succeeded yet).
    void CheckServerConnection();
    // Erases both preference stores and goes to the sign-in scene.
    void BackToLogScene();
    // The screen-shape label ("9:16", ...), empty when the shape has none.
    std::string AspectRatio() const;

    void TermsLink();
    void PolicyLink();
    void SiteLink();
    void InstaLink();
    // Opens a pre-filled support mail naming this device.
    void SendEmail();
    // The same mail with error as its body (the usual invitation when empty).
    void SendReport(std::string_view error);
    // The send-report control: reports the last server error with the device
    // data, and stays disabled until a different error arrives.
    void SendErrorReport();
    // Sends a finished report text: the chat message, then the mail. A chat
    // message the service refuses shows its detail as a 5 s notice.
    void SendReportToTelegram(const std::string& mess);

    // Percent-encodes text for a mailto address: UTF-8 bytes outside the
    // unreserved set as %XX, spaces as "%20" (never "+").
    static std::string MyEscapeURL(std::string_view url);

    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    // Notices put on the bar so far; the newest is the one that may hide it.
    uint64_t noticesShown = 0;

    void OpenLink(std::string_view what, const std::string& url);
    void OpenSupportMail(std::string_view body);
    void ShowNotificationBar(bool state, std::string_view value);
};

} // namespace pixora
