/*
 * Adds a content patcher to the connected world and ticks it through a hook in the Update phase.
 * The constructor makes the temporary folder first, then the patcher that works below it, and then
 * puts a plain pointer to the patcher into the services given to the update scene. This object
 * owns the patcher, so Restart must renew that pointer, and the destructor unloads the scenes
 * before the patcher goes.
 */
#include "tests/support/ContentWorld.h"

#include "engine/Scene.h"
#include "scenes/UpdateScene.h"

#include <cstdlib>

namespace pixora {

ContentWorld::ContentWorld(const std::string& serverUrl, const std::string& key)
    : ConnectedWorld(serverUrl), publicKey(key.empty() ? content.PublicKey() : key) {
    // mkdtemp replaces the XXXXXX in place, so the string must be writable; on success it holds
    // the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "pixora-content-XXXXXX").string();
    root = ::mkdtemp(pattern.data()) ? pattern : std::string();
    patcher = std::make_unique<ContentPatcher>(Transport(), Settings(), PatcherSettings());
    Services().content = patcher.get();
    SceneManager& scenes = World().GetEngine().Scenes();
    scenes.Register("LogScene", nullptr);
    scenes.Register("GameScene", nullptr);
    scenes.Register("UpdateScene", [this](Scene& scene) { UpdateScene::Build(scene, Services()); });
    // The hook reaches the patcher through this object, so after Restart it ticks the new one.
    tickHook = World().GetEngine().AddFrameHook(FramePhase::Update, [this] { patcher->Tick(); });
}

ContentWorld::~ContentWorld() {
    // Scene objects hold the patcher: they go first.
    World().GetEngine().Scenes().UnloadAll();
    World().GetEngine().FreeDestroyed();
    World().GetEngine().RemoveFrameHook(tickHook);
    std::error_code ignored;
    if (!root.empty())
        std::filesystem::remove_all(root, ignored);
}

ContentPatcherSettings ContentWorld::PatcherSettings() {
    ContentPatcherSettings settings = ContentPatcherSettings::FromConfig(Settings(), root / "content");
    // Set after FromConfig, so this key replaces whatever the settings contain.
    settings.publicKey = publicKey;
    return settings;
}

void ContentWorld::Restart() {
    patcher = std::make_unique<ContentPatcher>(Transport(), Settings(), PatcherSettings());
    // The assignment above has destroyed the old patcher, and the services would still point to it
    // without this line.
    Services().content = patcher.get();
}

void ContentWorld::Serve(const ContentManifest& manifest,
                         const std::vector<std::pair<std::string, std::string>>& files) {
    Server().Script("/content/manifest", {ScriptedServer::Json(200, content.Signed(manifest))});
    for (const auto& [file, bytes] : files) {
        ScriptedServer::Answer answer;
        answer.body = bytes;
        answer.headers = {{"Content-Type", "application/gzip"}};
        // The name must equal the file field of the package in the manifest: "main.tar.gz" is
        // served at /content/packages/main.tar.gz.
        Server().Script("/content/packages/" + file, {answer});
    }
}

} // namespace pixora
