#include "protocol/IdempotencyKeys.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace pixora {
namespace {

// Many generators made one after another, as a swarm of players makes them:
// every first key differs (seeded with one draw of the default device, a key
// repeated within a few hundred on one machine), and each reads as a version
// 4 UUID.
TEST(IdempotencyKeys, GeneratorsMadeAtOnceNeverShareAKey) {
    std::unordered_set<std::string> seen;
    for (int i = 0; i < 5000; ++i) {
        const std::string key = IdempotencyKeys().Next();
        ASSERT_EQ(key.size(), 36u) << key;
        ASSERT_EQ(key[14], '4') << key;
        ASSERT_NE(std::string("89ab").find(key[19]), std::string::npos) << key;
        ASSERT_TRUE(seen.insert(key).second) << "repeated after " << i << " generators: " << key;
    }
}

} // namespace
} // namespace pixora
