#pragma once

#include <array>
#include <string_view>

namespace pixora {

class Config;
class GameObject;
class ReportSender;
class UiUtils;
struct ReportChannels;
struct SceneServices;

// Builds the feedback surfaces every scene has, on one full-screen "UI"
// layer, and the UiUtils and CheckInternet that drive them: the timed and the
// persistent loading overlay, the no-internet and the server-error panel, the
// notification bar and the popup (topmost). topInset keeps the overlays and
// panels below a scene's top bar so the bar stays usable; modal layers a
// scene adds itself go below the popup (InsertBelowPopup).
class SharedUi {
public:
    static UiUtils* Build(GameObject& root, SceneServices& services, bool loginRegisterScreen,
                          float topInset);
    // Moves a layer of the UI below the notification bar and the popup, so
    // notices and popups opened from it show on top.
    static void InsertBelowPopup(UiUtils& ui, GameObject& layer);
    // The report channels from the settings: their secrets only from the
    // environment or the player's own file.
    static ReportChannels ReportChannelsFrom(const Config& config);
    // The report channels' secrets: read only from the user's file or the environment.
    static constexpr std::array<std::string_view, 5> secretSettings = {
        "report.bot_token", "report.chat_id", "mail.relay_host", "mail.sender", "mail.password"};
    // The object's ReportSender (made on first use), keeping undelivered
    // reports under DATA-DIR/reports.
    static ReportSender& ReportSenderOn(GameObject& object, SceneServices& services);

private:
    static void BuildLoading(GameObject& layer, UiUtils& ui, float topInset);
    static void BuildPersistentLoading(GameObject& layer, UiUtils& ui, float topInset);
    static void BuildNoInternet(GameObject& layer, UiUtils& ui, SceneServices& services, float topInset);
    static void BuildServerError(GameObject& layer, UiUtils& ui, SceneServices& services, float topInset);
    static void BuildNotification(GameObject& layer, UiUtils& ui, float topInset);
    static void BuildPopup(GameObject& layer, UiUtils& ui, SceneServices& services);
};

} // namespace pixora
