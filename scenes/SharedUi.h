#pragma once

namespace pixora {

class GameObject;
class UiUtils;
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

private:
    static void BuildLoading(GameObject& layer, UiUtils& ui, float topInset);
    static void BuildPersistentLoading(GameObject& layer, UiUtils& ui, float topInset);
    static void BuildNoInternet(GameObject& layer, UiUtils& ui, SceneServices& services, float topInset);
    static void BuildServerError(GameObject& layer, UiUtils& ui, SceneServices& services, float topInset);
    static void BuildNotification(GameObject& layer, UiUtils& ui, float topInset);
    static void BuildPopup(GameObject& layer, UiUtils& ui, SceneServices& services);
};

} // namespace pixora
