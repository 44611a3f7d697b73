#pragma once

#include <memory>
#include <string_view>

namespace pixora {

class GameObject;
class Scene;
class Template;
class Toggle;
struct SceneServices;

// The sign-in scene: the token check that sends a signed-in player straight
// on, and two screens on one card, sign-in ("SignInScreen") and registration
// ("RegisterScreen"), each with a link to the other. Fields check as the
// player types; Tab moves between fields and Enter presses the screen's
// button when it is usable.
class SignInScene {
public:
    static void Build(Scene& scene, SceneServices& services);

private:
    static GameObject* BuildSignIn(GameObject& parent, SceneServices& services);
    static GameObject* BuildRegister(GameObject& parent, SceneServices& services);
    static Toggle* TermsSwitch(GameObject& parent, float y);
    // The tracking-consent screen (shown on iOS only).
    static std::shared_ptr<const Template> TrackingScreen(SceneServices& services);
};

} // namespace pixora
