// Bad requests get a 4xx with a ServerDebug detail: never a 500, never a
// change.
#include "tests/server/PlayFixture.h"

namespace pixora::server::test {
namespace {

using BadInputApi = PlayFixture;

TEST_F(BadInputApi, MalformedBodiesAreRefusedEverywhere) {
    TestPlayer ann = Register("Ann");
    // No body here is valid for any POST endpoint: some are not JSON, some have the wrong types,
    // one has bytes that are not UTF-8 and one nests 200 arrays. 4294967296 is 2^32, which would
    // turn into 0 if it were cut to 32 bits.
    const std::string bodies[] = {
        "",
        "not json",
        "{",
        "[]",
        "null",
        "42",
        R"({"map_id":"1","x":1,"y":1,"user_id":"1","seconds":"5"})",
        R"({"map_id":1.5})",
        R"({"map_id":4294967296,"x":1,"y":1})",
        R"({"user_id":true})",
        R"({"username":["a"],"password":1,"email":{}})",
        "{\"credential\":\"\xff\xfe\",\"password\":\"x\"}",
        R"({"map_id":1,"x":1,"y":1,"user_id":1} trailing)",
        std::string(200, '[') + std::string(200, ']'),
    };
    // Walks the enum up to Count, so an endpoint added later is tested without a change here.
    for (int e = 0; e < static_cast<int>(Endpoint::Count); ++e) {
        Endpoint endpoint = static_cast<Endpoint>(e);
        if (!endpoints.IsPost(endpoint))
            continue;
        for (const std::string& body : bodies) {
            Answer answer = Post(PathOf(endpoint), body, ann.token);
            EXPECT_GE(answer.status, 400) << EndpointTable::Name(endpoint) << " " << body;
            EXPECT_LT(answer.status, 500)
                << EndpointTable::Name(endpoint) << " " << body << " " << answer.body;
            EXPECT_FALSE(Detail(answer).empty()) << EndpointTable::Name(endpoint) << " " << answer.body;
        }
    }
    // Ann's token is valid throughout, so a body that slipped past the checks could have cost her
    // jams.
    EXPECT_EQ(Rewards(ann).jam, 8) << "nothing was spent";
    EXPECT_TRUE(MinedPixels(ann).empty()) << "nothing was mined";
}

TEST_F(BadInputApi, WhatTheHttpLayerRefuses) {
    TestPlayer ann = Register("Ann");
    // One byte over the limit is enough to be refused.
    Answer large = Post(PathOf(Endpoint::Sync), std::string(http.maxBodyBytes + 1, ' '), ann.token);
    EXPECT_EQ(large.status, 413);
    EXPECT_EQ(Detail(large), "Request body is too large");

    Answer unknown = Post("/no_such_endpoint", "{}", ann.token);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(Detail(unknown), "Not Found");

    // The path exists but takes the other method, so the answer is 405 and not 404. It is checked
    // in both directions.
    Answer wrongMethod = Get(PathOf(Endpoint::Sync), ann.token);
    EXPECT_EQ(wrongMethod.status, 405);
    EXPECT_FALSE(Detail(wrongMethod).empty());
    EXPECT_EQ(Post(PathOf(Endpoint::Validate), "{}", ann.token).status, 405);

    Answer health = Get(ApiServer::healthPath);
    EXPECT_EQ(health.status, 200);
}

// Without x and y the request must fail. Read as zeros, they would mine cell 0,0 and could spend a
// jam.
TEST_F(BadInputApi, MissingFieldsDoNotReadAsZero) {
    TestPlayer ann = Register("Ann");
    Answer answer = Post(PathOf(Endpoint::MinePixel),
                         R"({"user_id":)" + std::to_string(ann.id) + R"(,"map_id":1})", ann.token);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(Detail(answer), "Invalid MinePixelBody JSON: missing x");
    EXPECT_EQ(Rewards(ann).jam, 8);
}

} // namespace
} // namespace pixora::server::test
