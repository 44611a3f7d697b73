/*
 * Sets the target frame rate and loads the following scene once; done stops a second enable from
 * loading again.
 */
#include "protocol/startup/FirstScene.h"

#include "engine/Engine.h"

namespace pixora {

void FirstScene::OnEnable() {
    if (done)
        return;
    done = true;
    Engine& engine = Engine::Current();
    engine.GetClock().targetFrameRate = targetFrameRate;
    engine.Scenes().LoadScene(engine.Scenes().ActiveSceneIndex() + 1);
}

} // namespace pixora
