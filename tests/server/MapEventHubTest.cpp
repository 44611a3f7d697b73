#include "server/http/MapEventHub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace pixora::server {
namespace {

struct Collecting : EventSink {
    std::vector<std::shared_ptr<const std::string>> got;
    void Deliver(std::shared_ptr<const std::string> event) override { got.push_back(std::move(event)); }
    void End() override {}

    std::string Kinds() const {
        std::string kinds;
        for (const auto& e : got) {
            const size_t at = e->find("event: ") + 7;
            kinds += (kinds.empty() ? "" : " ") + e->substr(at, e->find('\n', at) - at);
        }
        return kinds;
    }
    std::string LastId() const {
        const std::string& e = *got.back();
        return e.substr(4, e.find('\n') - 4);
    }
};

// Every stream of a map gets the very same text; join and leave come once
// per player however many streams the player holds; a step to the same
// cell is not an event.
TEST(MapEventHub, OneTextForEveryStreamAndPlayersJoinOnce) {
    MapEventHub hub;
    auto a1 = std::make_shared<Collecting>();
    auto a2 = std::make_shared<Collecting>();
    auto b = std::make_shared<Collecting>();
    hub.Attach(1, 7, "", a1);
    hub.Attach(1, 7, "", a2);
    hub.Attach(1, 8, "", b);
    hub.Step(1, 9, 3, 4);
    hub.Step(1, 9, 3, 4);
    hub.Step(2, 9, 5, 5); // another map
    hub.Detach(1, 7, a1.get());
    hub.Detach(1, 7, a2.get());
    EXPECT_EQ(b->Kinds(), "join step leave");
    EXPECT_EQ(a2->Kinds(), "join step");
    EXPECT_EQ(a2->got[1].get(), b->got[1].get()) << "the step is encoded once";
    EXPECT_NE(b->got[1]->find("data: {\"user_id\":9,\"x\":3,\"y\":4}\n\n"), std::string::npos) << *b->got[1];
    EXPECT_EQ(hub.Streams(), 1u);
}

// A stream that comes back with the id it saw last gets what it missed while
// the ring holds it; otherwise it is told to resync.
TEST(MapEventHub, ComingBackReplaysOrAsksForAResync) {
    // Each case on a hub of its own, where a ring of 3 lost "join" and the
    // first "mine"; ids: 1 join, 2 mine, 3 mined, 4 fruit, 5 mine.
    struct Hub {
        MapEventHub hub{3};
        std::string epoch;
        Hub() {
            auto first = std::make_shared<Collecting>();
            hub.Attach(1, 8, "", first);
            for (const char* kind : {"mine", "mined", "fruit", "mine"})
                hub.Publish(1, kind, "{}");
            epoch = first->LastId().substr(0, first->LastId().find('-'));
        }
    };
    struct Case {
        std::string seq; // after the epoch and "-", or a whole id when it holds a "-"
        std::string kinds;
    };
    const std::vector<Case> cases = {
        {"3", "fruit mine join"}, {"2", "mined fruit mine join"}, {"5", "join"},
        {"1", "resync join"},   // older than the ring
        {"1-2", "resync join"}, // another run of the server
        {"99", "resync join"},  // an id never given
        {"x", "resync join"},
    };
    for (const Case& c : cases) {
        Hub h;
        const std::string id = c.seq.find('-') == std::string::npos ? h.epoch + "-" + c.seq : c.seq;
        auto again = std::make_shared<Collecting>();
        h.hub.Attach(1, 9, id, again);
        EXPECT_EQ(again->Kinds(), c.kinds) << id;
    }
}

// With a relay, events leave as lines and come back numbered by the shared
// sequence; a number that skips some ends the replay of what came before.
TEST(MapEventHub, ThroughARelayTheSharedNumbersAreTheIds) {
    MapEventHub hub;
    std::vector<std::string> sent;
    hub.UseRelay([&](int mapId, std::string line) { sent.push_back(std::to_string(mapId) + ":" + line); },
                 "db");
    auto first = std::make_shared<Collecting>();
    hub.Attach(1, 7, "", first);
    hub.Step(1, 9, 3, 4);
    hub.Fruit(1, 9, 3, 5);
    hub.EndStreamsOf(9);
    EXPECT_EQ(sent, (std::vector<std::string>{"1:join 7", "1:step 9 3 4", "1:fruit 9 3 5", "0:end 9"}));
    EXPECT_TRUE(first->got.empty()) << "nothing is delivered before it comes back";
    hub.Receive(1, 5, "step", "{}");
    hub.Receive(1, 6, "", "");
    hub.Receive(1, 7, "fruit", "{}");
    EXPECT_EQ(first->Kinds(), "step fruit");
    EXPECT_EQ(first->LastId(), "db-7");
    struct Case {
        std::string lastId, kinds;
    };
    for (const Case& c : std::vector<Case>{{"db-4", "step fruit"}, {"db-6", "fruit"}, {"db-3", "resync"}}) {
        auto again = std::make_shared<Collecting>();
        hub.Attach(1, 7, c.lastId, again);
        EXPECT_EQ(again->Kinds(), c.kinds) << c.lastId;
    }
    hub.Receive(1, 10, "step", "{}");
    auto late = std::make_shared<Collecting>();
    hub.Attach(1, 7, "db-7", late);
    EXPECT_EQ(late->Kinds(), "resync") << "8 and 9 never came";
}

// With a gap, events that come close together reach each stream as one
// text; a stream that opens meanwhile gets only what follows it.
TEST(MapEventHub, EventsCloseTogetherGoOutAsOneText) {
    MapEventHub hub{16, 200};
    auto early = std::make_shared<Collecting>();
    hub.Attach(1, 7, "", early);
    for (int i = 0; i < 3; ++i)
        hub.Step(1, 9, 3, i);
    auto late = std::make_shared<Collecting>();
    hub.Attach(1, 8, "", late);
    hub.Step(1, 9, 4, 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    std::string all;
    for (const auto& text : early->got)
        all += *text;
    size_t steps = 0;
    for (size_t at = all.find("event: step"); at != std::string::npos; at = all.find("event: step", at + 1))
        ++steps;
    EXPECT_EQ(steps, 4u) << all;
    // The first event goes out at once; what follows waits for the gap, or
    // for the late stream's opening.
    EXPECT_LE(early->got.size(), 3u) << all;
    ASSERT_EQ(late->got.size(), 1u);
    EXPECT_NE(late->got[0]->find("event: join\ndata: {\"user_id\":8}"), std::string::npos) << *late->got[0];
    EXPECT_NE(late->got[0]->find("\"x\":4,\"y\":4"), std::string::npos) << *late->got[0];
    EXPECT_EQ(late->got[0]->find("\"x\":3"), std::string::npos) << "nothing from before it opened";
}

} // namespace
} // namespace pixora::server
