#include "scenes/SharedUi.h"

#include "engine/Application.h"
#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "scenes/SceneServices.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "ui/CheckInternet.h"
#include "ui/ReportSender.h"

#include "ui/UIMenus.h"
#include "ui/UiUtils.h"
#include <algorithm>

#include <string>

namespace pixora {
namespace {

using Box = UiFactory::Box;
using Align = Text::Alignment;

// The screen below a scene's top bar, with a dimmed backdrop that takes clicks.
GameObject* ContentLayer(GameObject& parent, std::string_view name, float topInset, Color backdrop) {
    // The height shrinks by what the top edge moves down: with topInset 80 the layer starts at y
    // 80 and still ends at the bottom of the canvas. With 0 it covers the whole canvas.
    GameObject* layer =
        UiFactory::Place(parent, name, {0, topInset, Engine::canvasWidth, Engine::canvasHeight - topInset});
    UiFactory::Fill(*layer, backdrop);
    layer->SetActive(false);
    return layer;
}

// Sets a size but no position, unlike the Place calls, so the card stays where a newly created
// object sits in its parent. Callers lay out the contents against the width they pass: in the 400
// wide loading card a row at x 24 is 352 wide and leaves 24 on the right.
GameObject* Card(GameObject& layer, float width, float height) {
    GameObject* card = GameObject::Create("Card", &layer);
    card->Transform().SetSizeDelta({width, height});
    UiFactory::Panel(*card, UiTheme::surfaceRaised);
    return card;
}

} // namespace

UiUtils* SharedUi::Build(GameObject& root, SceneServices& services, bool loginRegisterScreen,
                         float topInset) {
    GameObject* layer = UiFactory::Stretch(root, "UI");
    auto* ui = layer->AddComponent<UiUtils>();
    const Config& config = services.config;
    ui->loginRegisterScreen = loginRegisterScreen;
    ui->_logScene = config.GetString("scenes.sign_in", "LogScene");
    ui->popupOkLabel = config.GetString("texts.popup_ok", "Ok");
    ui->popupYesLabel = config.GetString("texts.popup_yes", "Yes");
    ui->loadingLabel = config.GetString("texts.loading", "Loading...");
    ui->syncLabel = config.GetString("texts.sync", "Sync...");
    ui->focusSyncShowTime = config.GetDouble("timings.focus_sync_show_time", 1.0);
    ui->termsUrl = config.GetString("links.terms_url");
    ui->policyUrl = config.GetString("links.privacy_policy_url");
    ui->siteUrl = config.GetString("links.site_url");
    ui->instaUrl = config.GetString("links.social_url");
    ui->supportMail = config.GetString("links.support_mail");
    ui->supportSubjectPrefix = config.GetString("texts.support_subject_prefix", ui->supportSubjectPrefix);
    ui->supportBody = config.GetString("texts.support_body", ui->supportBody);
    ui->application = &services.application;
    ui->device = &services.device;
    ui->prefs = &services.prefs;
    ui->encryptedPrefs = &services.encryptedPrefs;

    // Every scene with interface has a menu registry; its menus join the layer.
    layer->AddComponent<UIMenus>();
    ui->reportChannels = ReportChannelsFrom(config);
    ui->reportNotDeliveredText = config.GetString("texts.report_not_delivered", ui->reportNotDeliveredText);
    ui->reportSentText = config.GetString("texts.report_sent", ui->reportSentText);
    ui->reportLostText = config.GetString("texts.report_lost", ui->reportLostText);
    ReportSender& sender = ReportSenderOn(*layer, services);
    ui->reportSender = &sender;
    sender.keptChannels = ui->reportChannels;
    // Only the game scene sends kept reports again: were the sign-in scene to send them too, a
    // start that passes through it would abort a mail the relay may already have taken, and the
    // game scene would send that report a second time.
    sender.sendKeptAtStart =
        loginRegisterScreen
            ? 0
            : static_cast<int>(std::clamp<int64_t>(config.GetInt("report.send_kept_at_start", 3), 0, 100));

    auto* check = layer->AddComponent<CheckInternet>();
    check->device = &services.device;
    check->checkInterval = config.GetDouble("timings.check_internet_interval", 2.0);

    BuildPersistentLoading(*layer, *ui, topInset);
    BuildLoading(*layer, *ui, topInset);
    BuildNoInternet(*layer, *ui, services, topInset);
    BuildServerError(*layer, *ui, services, topInset);
    BuildNotification(*layer, *ui, topInset);
    BuildPopup(*layer, *ui, services);
    return ui;
}

ReportChannels SharedUi::ReportChannelsFrom(const Config& config) {
    ReportChannels channels;
    channels.chatBaseUrl = config.GetString("report.chat_base_url");
    channels.botToken = config.GetSecret(secretSettings[0]).value_or("");
    channels.chatId = config.GetSecret(secretSettings[1]).value_or("");
    channels.relayHost = config.GetSecret(secretSettings[2]).value_or("");
    channels.relayPort = static_cast<int>(config.GetInt("mail.relay_port", 587));
    channels.sender = config.GetSecret(secretSettings[3]).value_or("");
    channels.password = config.GetSecret(secretSettings[4]).value_or("");
    channels.caFile = config.GetString("mail.ca_file");
    channels.supportMail = config.GetString("links.support_mail");
    return channels;
}

ReportSender& SharedUi::ReportSenderOn(GameObject& object, SceneServices& services) {
    if (ReportSender* existing = object.GetComponent<ReportSender>())
        return *existing;
    auto* sender = object.AddComponent<ReportSender>();
    sender->reportsFolder = services.application.DataDirectory() / "reports";
    sender->requests = &services.requests;
    const Config& config = services.config;
    sender->keptMaxFiles =
        static_cast<size_t>(std::max<int64_t>(0, config.GetInt("report.kept_max_files", 20)));
    sender->keptMaxBytes =
        static_cast<uint64_t>(std::max<int64_t>(0, config.GetInt("report.kept_max_bytes", 1024 * 1024)));
    return *sender;
}

// The notification bar stays above the panels: a notice often reports the
// result of what the player just did in one.
void SharedUi::InsertBelowPopup(UiUtils& ui, GameObject& layer) {
    // The layer takes over the bar's index, which pushes the bar and what follows it up by one.
    // Build leaves the bar at 4 and the popup at 5; a layer added after them at 6 moves to 4, the
    // bar becomes 5 and the popup 6. Without a bar the popup is the mark, and with neither the
    // layer stays where it is.
    GameObject* above = ui.notificationObject.Get();
    if (!above)
        above = ui._popupObj.Get();
    if (above)
        layer.SetSiblingIndex(above->SiblingIndex());
}

void SharedUi::BuildLoading(GameObject& layer, UiUtils& ui, float topInset) {
    GameObject* overlay = ContentLayer(layer, "Loading", topInset, UiTheme::scrim);
    GameObject* card = Card(*overlay, 400, 170);
    ui._loadingText = UiFactory::Label(*card, "Caption", "", {24, 22, 352, 40}, UiTheme::bodySize,
                                       UiTheme::text, Align::MiddleCenter, true);
    Image* bar = UiFactory::Bar(*card, "Track", {24, 84, 352, 18}, UiTheme::accent, UiTheme::track);
    // The fill is emptied to agree with the "0%" label below, so the two show the same progress
    // before the first update.
    bar->SetFillAmount(0.0f);
    ui._loadingSlider = bar;
    ui._loadingPercents = UiFactory::Label(*card, "Percents", "0%", {24, 114, 352, 34}, UiTheme::smallSize,
                                           UiTheme::muted, Align::MiddleCenter);
    ui.loadingObject = overlay;
}

// Has neither bar nor percentage, which suits a wait whose length is unknown. The disc is centred
// in the card: (360 - 40) / 2 = 160.
void SharedUi::BuildPersistentLoading(GameObject& layer, UiUtils& ui, float topInset) {
    GameObject* overlay = ContentLayer(layer, "PersistentLoading", topInset, UiTheme::scrim);
    GameObject* card = Card(*overlay, 360, 150);
    GameObject* dot = UiFactory::Place(*card, "Spinner", {160, 24, 40, 40});
    auto* circle = dot->AddComponent<Image>();
    circle->sprite = "Circle";
    circle->color = UiTheme::accent;
    ui._persistentLoadingText = UiFactory::Label(*card, "Caption", "", {20, 80, 320, 48}, UiTheme::bodySize,
                                                 UiTheme::text, Align::MiddleCenter, true);
    ui._persistentLoadingObj = overlay;
}

void SharedUi::BuildNoInternet(GameObject& layer, UiUtils& ui, SceneServices& services, float topInset) {
    GameObject* panel = ContentLayer(layer, "NoInternetPanel", topInset, UiTheme::scrim);
    GameObject* card = Card(*panel, 440, 300);
    UiFactory::Label(*card, "Title",
                     services.config.GetString("panels.no_internet_title", "No internet connection"),
                     {28, 28, 384, 44}, UiTheme::titleSize, UiTheme::warning, Align::MiddleCenter, true);
    UiFactory::Label(
        *card, "Body",
        services.config.GetString(
            "panels.no_internet_body",
            "The game needs a connection to its server. It starts over once the network is back."),
        {28, 84, 384, 110}, UiTheme::bodySize, UiTheme::muted, Align::UpperCenter);
    Button* retry =
        UiFactory::MakeButton(*card, "RetryButton", services.config.GetString("panels.retry", "Retry"),
                              {120, 212, 200, 58}, UiTheme::accent);
    // The listener lives on after this call, so it holds a Ref and looks UiUtils up when pressed;
    // if it is gone, the press does nothing. This button calls CheckConnection, while the retry
    // button of the server-error panel calls CheckServerConnection.
    Ref<UiUtils> self(&ui);
    retry->onClick.AddPersistentListener([self] {
        if (UiUtils* u = self.Get())
            u->CheckConnection();
    });
    ui.networkUI = panel;
    ui.retryBtn = retry;
}

void SharedUi::BuildServerError(GameObject& layer, UiUtils& ui, SceneServices& services, float topInset) {
    GameObject* panel = ContentLayer(layer, "ServerErrorPanel", topInset, UiTheme::scrim);
    GameObject* card = Card(*panel, 440, 320);
    UiFactory::Label(*card, "Title", services.config.GetString("panels.server_error_title", "Server error"),
                     {28, 28, 384, 44}, UiTheme::titleSize, UiTheme::danger, Align::MiddleCenter, true);
    ui.serverErrorText = services.config.GetString("panels.server_error_body", ui.serverErrorText);
    ui.serverUnreachableText =
        services.config.GetString("panels.server_unreachable_body", ui.serverUnreachableText);
    ui.retryingText = services.config.GetString("panels.retrying", ui.retryingText);
    ui.serverErrorBody = UiFactory::Label(*card, "Body", ui.serverErrorText, {28, 84, 384, 120},
                                          UiTheme::bodySize, UiTheme::muted, Align::UpperCenter);
    Button* retry =
        UiFactory::MakeButton(*card, "RetryButton", services.config.GetString("panels.retry", "Retry"),
                              {28, 232, 184, 58}, UiTheme::accent);
    Button* report = UiFactory::MakeButton(*card, "SendReportButton",
                                           services.config.GetString("panels.send_report", "Send report"),
                                           {228, 232, 184, 58}, UiTheme::neutral);
    Ref<UiUtils> self(&ui);
    retry->onClick.AddPersistentListener([self] {
        if (UiUtils* u = self.Get())
            u->CheckServerConnection();
    });
    report->onClick.AddPersistentListener([self] {
        if (UiUtils* u = self.Get())
            u->SendErrorReport();
    });
    ui.serverErrorUI = panel;
    ui.sendReport = report;
}

void SharedUi::BuildNotification(GameObject& layer, UiUtils& ui, float topInset) {
    GameObject* bar = UiFactory::Place(layer, "Notification", {24, topInset + 14, 492, 64});
    // A notice only informs: taps pass through it to what lies below.
    UiFactory::Panel(*bar, UiTheme::accent)->raycastTarget = false;
    ui.notificationText = UiFactory::AddText(*UiFactory::Stretch(*bar, "Text", 12), "", UiTheme::bodySize,
                                             Color::White(), Align::MiddleCenter, true);
    ui.notificationText->raycastTarget = false;
    bar->SetActive(false);
    ui.notificationObject = bar;
}

// Takes no topInset, unlike the other surfaces: the popup is a modal and is not held below the top
// bar.
void SharedUi::BuildPopup(GameObject& layer, UiUtils& ui, SceneServices& services) {
    GameObject* popup = UiFactory::Modal(layer, "Popup", 440, 290);
    GameObject* card = popup->FindChild("Card");
    ui._popupText = UiFactory::Label(*card, "Text", "", {28, 28, 384, 150}, UiTheme::bodySize, UiTheme::text,
                                     Align::MiddleCenter);
    ui._popupNoBtn = UiFactory::MakeButton(*card, "NoButton", services.config.GetString("panels.no", "No"),
                                           {28, 204, 184, 58}, UiTheme::neutral);
    // The popup begins as a plain notice with one button, so this one carries the Ok caption and
    // the No button is hidden below. Its place on the right does not change while No is hidden.
    ui._popupYesBtn =
        UiFactory::MakeButton(*card, "YesButton", ui.popupOkLabel, {228, 204, 184, 58}, UiTheme::accent);
    ui._popupNoBtn->Object().SetActive(false);
    ui._popupObj = popup;
}

} // namespace pixora
