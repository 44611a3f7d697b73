#pragma once

namespace pixora {

class AdsManager;
class GameObject;
struct SceneServices;

// The ads of the game scene: the AdsManager with its app keys, and the
// full-screen house-ad panel the ad layer draws in, over everything else
// (call last, once the rest of the scene exists).
class AdsBuilder {
public:
    static AdsManager* Build(GameObject& root, SceneServices& services);

private:
    static void BuildPanel(GameObject& root, SceneServices& services);
};

} // namespace pixora
