// The budget of answers across connections: reservations for answers being
// made, the bytes of answers being written, and turns in arrival order.
#include "server/http/AnswerBudget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixora::server::test {
namespace {

constexpr size_t KiB = 1024;

TEST(AnswerBudget, RequestsBeyondTheBudgetWaitInOrderUntilAnswersGoOut) {
    AnswerBudget budget(256 * KiB); // a reservation is 64 KiB until a larger answer is seen
    std::vector<std::string> resumed;
    auto waiter = [&](std::string name) { return [&resumed, name] { resumed.push_back(name); }; };
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(budget.Reserve(waiter("never")));
    EXPECT_FALSE(budget.Reserve(waiter("a")));
    EXPECT_FALSE(budget.Reserve(waiter("b")));
    // Made answers of 1 KiB: 1 KiB queued + 4 reservations is still too much;
    // 2 KiB + 3 reservations leaves room for "a" alone.
    budget.Made(1 * KiB);
    EXPECT_TRUE(resumed.empty());
    budget.Made(1 * KiB);
    EXPECT_EQ(resumed, std::vector<std::string>{"a"});
    // A request that comes now waits behind "b", though it would fit.
    budget.Released(2 * KiB);
    EXPECT_FALSE(budget.Reserve(waiter("c")));
    EXPECT_EQ(resumed, (std::vector<std::string>{"a", "b"}));
    // A 200 KiB answer makes every reservation that large.
    budget.Made(200 * KiB);
    EXPECT_EQ(budget.QueuedBytes(), 200 * KiB);
    EXPECT_EQ(resumed.size(), 2u);
    budget.Made(1 * KiB);
    budget.Made(1 * KiB);
    EXPECT_EQ(resumed.size(), 2u) << "200 KiB queued and one more reservation of 200 KiB pass the budget";
    budget.Released(202 * KiB);
    EXPECT_EQ(resumed.size(), 2u) << "one answer still in the making: two reservations pass the budget";
    budget.Made(1 * KiB);
    EXPECT_EQ(resumed.back(), "c");
    EXPECT_EQ(budget.QueuedBytes(), 1 * KiB);
}

TEST(AnswerBudget, OneAnswerLargerThanTheBudgetStillGoesOutAlone) {
    AnswerBudget budget(64 * KiB);
    ASSERT_TRUE(budget.Reserve([] {}));
    budget.Made(1024 * KiB);
    bool resumed = false;
    EXPECT_FALSE(budget.Reserve([&] { resumed = true; }));
    budget.Released(1024 * KiB);
    EXPECT_TRUE(resumed) << "nothing queued: the next request is let through";
}

} // namespace
} // namespace pixora::server::test
