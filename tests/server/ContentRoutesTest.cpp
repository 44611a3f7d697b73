// Publishing content and serving it: the signed manifest names archives of
// the exact size and hash served, and nothing but published archives is served.
#include "server/http/ContentRoutes.h"
#include "protocol/records/ContentSignature.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SignedManifest.h"
#include "server/content/ContentPublisher.h"
#include "server/http/ApiRouter.h"
#include "tests/engine/ScratchDirectory.h"

#include <gtest/gtest.h>

namespace pixora::server {
namespace {

namespace fs = std::filesystem;

// Hands the request straight to the router, so no socket or running server is needed and the path
// arrives exactly as written, with nothing normalised by an HTTP client.
ApiResponse Get(const ApiRouter& router, const std::string& path) {
    ApiRequest req;
    req.method = "GET";
    req.path = path;
    ApiResponse res;
    router.Dispatch(req, res);
    return res;
}

TEST(ContentRoutes, ServeWhatWasPublishedAndNothingElse) {
    ScratchDirectory scratch;
    const fs::path served = scratch / "served";
    ApiRouter router;
    // The routes get a function that returns the directory, and they are added before anything is
    // published. The same router must answer 404 now and serve the files after Publish.
    ContentRoutes::Add(router, [served] { return served; });
    EXPECT_EQ(Get(router, "/content/manifest").status, 404) << "nothing published yet";

    std::string publicKey, error;
    ASSERT_TRUE(ContentPublisher::KeyGen(scratch / "key", publicKey, error)) << error;
    // publicKey is passed again here, and the signature check further down still uses it, so the
    // refused call must leave both the key file and this string as they were.
    EXPECT_FALSE(ContentPublisher::KeyGen(scratch / "key", publicKey, error)) << "a key is never replaced";
    EXPECT_EQ(fs::status(scratch / "key").permissions() & fs::perms::group_all, fs::perms::none);

    // The source has a content.toml at its root and one package folder. They become two packages:
    // the root content first and required, then "tutorial", which is optional.
    fs::create_directories(scratch / "src" / "packages" / "tutorial");
    ScratchDirectory::WriteAll(scratch / "src" / "content.toml", "[sign_in]\nsubtitle = \"x\"\n");
    ScratchDirectory::WriteAll(scratch / "src" / "packages" / "tutorial" / "content.toml", "[tutorial]\n");
    ContentPublisher::Options options{scratch / "src", "2.1", 3, "Notes"};
    ContentManifest manifest;
    ASSERT_TRUE(ContentPublisher::Publish(served, scratch / "key", options, manifest, error)) << error;

    ApiResponse answer = Get(router, "/content/manifest");
    ASSERT_EQ(answer.status, 200);
    SignedManifest envelope;
    ASSERT_TRUE(RecordJson::Read(answer.body, envelope));
    // The signature is checked over the manifest text exactly as it was carried, before that text
    // is parsed. Writing the parsed record out again could give different bytes.
    EXPECT_TRUE(ContentSignature::Verify(envelope.manifest, envelope.signature, publicKey));
    ContentManifest read;
    ASSERT_TRUE(RecordJson::Read(envelope.manifest, read));
    EXPECT_EQ(read, manifest);
    EXPECT_EQ(read.content_version, "2.1");
    EXPECT_EQ(read.min_build, 3);
    ASSERT_EQ(read.packages.size(), 2u);
    EXPECT_FALSE(read.packages[0].optional);
    EXPECT_EQ(read.packages[1].name, "tutorial");
    EXPECT_TRUE(read.packages[1].optional);
    // Each archive is fetched by the file name in the manifest and must match its size and hash,
    // so the signature on the manifest covers the archives as well.
    for (const ContentPackage& p : read.packages) {
        ApiResponse archive = Get(router, "/content/packages/" + p.file);
        ASSERT_EQ(archive.status, 200) << p.file;
        EXPECT_EQ(static_cast<int32_t>(archive.body.size()), p.size);
        EXPECT_EQ(ContentSignature::Sha256Hex(archive.body), p.sha256);
    }
    // Puts a real file beside the served directory. Climbing paths, plain or percent-encoded, must
    // answer the same 404 as a hidden, unknown or empty name.
    ScratchDirectory::WriteAll(scratch / "secret.txt", "do not serve");
    for (const char* path :
         {"/content/packages/../secret.txt", "/content/packages/..%2Fsecret.txt", "/content/packages/.hidden",
          "/content/packages/none.tar.gz", "/content/packages/"})
        EXPECT_EQ(Get(router, path).status, 404) << path;

    // A version that contains path parts is refused. It is then set to a plain "3", so that the
    // missing key is the only thing wrong in the last call.
    options.version = "../3";
    EXPECT_FALSE(ContentPublisher::Publish(served, scratch / "key", options, manifest, error));
    options.version = "3";
    EXPECT_FALSE(ContentPublisher::Publish(served, scratch / "missing-key", options, manifest, error));
}

} // namespace
} // namespace pixora::server
