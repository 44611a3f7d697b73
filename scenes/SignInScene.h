#pragma once

namespace pixora {

class Scene;
struct SceneServices;

// The sign-in scene as it stands until the real sign-in and registration
// screens land: a title, user name, password and e-mail fields, sign-in and
// register buttons, a status line, and the shared feedback surfaces.
class SignInScene {
public:
    static void Build(Scene& scene, SceneServices& services);
};

} // namespace pixora
