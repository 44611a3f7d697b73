#pragma once

#include "sdk/content/ContentPatcher.h"
#include "tests/support/ConnectedWorld.h"
#include "tests/support/ContentFixture.h"

#include <filesystem>
#include <memory>

namespace pixora {

// A connected world with a content patcher, as the client wires it: the
// patcher trusts this world's ContentFixture key, keeps its installed
// content in a temporary folder (removed with the world) and is ticked every
// frame. The build holds stand-ins for the game content (an empty "LogScene"
// at 0 and "GameScene" at 1), then the real update scene ("UpdateScene").
//
//   ContentWorld w;
//   w.Serve(w.Content().Manifest("2", {ContentFixture::Package("main", archive)}), {{"main.tar.gz",
//   archive}}); w.LoadScene("UpdateScene");
class ContentWorld : public ConnectedWorld {
public:
    // serverUrl as for ConnectedWorld; publicKey empty = the fixture's key.
    explicit ContentWorld(const std::string& serverUrl = {}, const std::string& publicKey = {});
    ~ContentWorld();

    ContentPatcher& Patcher() { return *patcher; }
    ContentFixture& Content() { return content; }
    const std::filesystem::path& Root() const { return root; }
    // A new patcher on the same folder, as a restart of the client makes.
    void Restart();

    // Scripts the signed manifest and the archives (file name, bytes) on the
    // scripted server.
    void Serve(const ContentManifest& manifest,
               const std::vector<std::pair<std::string, std::string>>& files);

private:
    ContentPatcherSettings PatcherSettings();

    ContentFixture content;
    std::string publicKey;
    std::filesystem::path root;
    std::unique_ptr<ContentPatcher> patcher;
    int tickHook = 0;
};

} // namespace pixora
