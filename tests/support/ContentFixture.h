#pragma once

#include "protocol/records/ContentManifest.h"
#include "protocol/records/ContentSignature.h"

#include <string>
#include <vector>

namespace pixora {

// Published content made in a test: tar.gz archives with any entries (also
// the ones a publisher never writes: "../x", absolute paths, links out) and
// manifests signed with a key of the test's own.
//
//   ContentFixture content;
//   std::string archive = ContentFixture::Archive({{"content.toml", "[sign_in]\nsubtitle = \"v2\"\n"}});
//   ContentManifest m = content.Manifest("2", {content.Package("main", archive)});
//   server.Script("/content/manifest", {ScriptedServer::Json(200, content.Signed(m))});
class ContentFixture {
public:
    struct Entry {
        enum class Kind { File, Folder, Symlink, Hardlink };
        std::string path;
        std::string data; // a file's bytes, or a link's target
        Kind kind = Kind::File;
    };

    static std::string Archive(const std::vector<Entry>& entries);
    // The package entry of an archive; its file is NAME-VERSION.tar.gz by default.
    static ContentPackage Package(const std::string& name, const std::string& archive, bool optional = false,
                                  const std::string& file = "");
    static ContentManifest Manifest(const std::string& version, std::vector<ContentPackage> packages,
                                    int minBuild = 1, const std::string& notes = "");

    // The served body: the manifest signed with this fixture's key.
    std::string Signed(const ContentManifest& manifest) const;
    const std::string& PublicKey() const { return key.publicKey; }
    const std::string& SecretKey() const { return key.secretKey; }

private:
    ContentSignature::KeyPair key = ContentSignature::GenerateKeyPair();
};

} // namespace pixora
