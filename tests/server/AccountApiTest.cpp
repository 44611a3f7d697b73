// Accounts over real HTTP: registration, sign-in, tokens, password change,
// profiles and the rule that a request acts only for its own player.
#include "tests/server/ServerFixture.h"

#include "protocol/records/RecordJson.h"
#include "protocol/records/User.h"
#include "protocol/records/UserRewards.h"

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace pixora::server::test {
namespace {

// Adds two helpers to the server fixture: one sends a sign-in, the other turns an answer's body
// into a User record. Most tests go through Post and Get, so they see the status and detail a
// client would; the tests that race threads call game->accounts directly and pass the client
// address themselves. Limits and windows are read from settings, and time passes only when a test
// advances the clock.
class AccountApi : public ServerFixture {
protected:
    // Pastes both values into the JSON unescaped, so they must contain no quote or backslash. The
    // raw answer is returned, refused or not, because many callers check the 401 or 429.
    Answer SignIn(const std::string& credential, const std::string& password) {
        return Post(PathOf(Endpoint::Login),
                    R"({"credential":")" + credential + R"(","password":")" + password + R"("})");
    }
    // A body that does not parse fails the test but does not stop it, because an ASSERT cannot be
    // used in a function that returns a value. Callers check the status first where a refusal
    // would make the record meaningless.
    User ReadUser(const Answer& answer) {
        User user;
        EXPECT_TRUE(RecordJson::Read(answer.body, user)) << answer.body;
        return user;
    }
};

TEST_F(AccountApi, RegistrationGivesATokenThatValidates) {
    TestPlayer ann = Register("Ann");
    ASSERT_FALSE(ann.token.empty());
    Answer validated = Get(PathOf(Endpoint::Validate), ann.token);
    ASSERT_EQ(validated.status, 200) << validated.body;
    User user = ReadUser(validated);
    EXPECT_EQ(user.id, ann.id);
    EXPECT_EQ(user.username, "Ann");
    EXPECT_EQ(user.email, "Ann@example.com");
    EXPECT_FALSE(user.dev);
    EXPECT_EQ(user.loc_map_id, OpenMapId()) << "a new player starts on the first open map";
    ASSERT_TRUE(user.rewards.has_value());
    EXPECT_EQ(user.rewards->jam, 8);
    EXPECT_TRUE(user.token.empty()) << "validation does not hand the token out again";
}

TEST_F(AccountApi, MissingOrUnknownTokenIsNotAuthenticated) {
    // An empty token, a short one and one of 64 characters must all get the same answer, so the
    // reply does not tell a malformed token from an unknown one.
    for (const std::string& token : {std::string(), std::string("nonsense"), std::string(64, 'a')}) {
        Answer answer = Get(PathOf(Endpoint::Validate), token);
        EXPECT_EQ(answer.status, 401) << token;
        EXPECT_EQ(Detail(answer), "Not authenticated");
    }
    // Every endpoint but sign-in and registration needs the token.
    Answer sync = Post(PathOf(Endpoint::Sync), R"({"map_id":1,"map_x":0,"map_y":0})");
    EXPECT_EQ(sync.status, 401);
    EXPECT_EQ(Detail(sync), "Not authenticated");
}

TEST_F(AccountApi, RegistrationRefusals) {
    Register("Ann");
    struct Case {
        std::string body;
        int status;
        std::string detail;
    };
    const Case cases[] = {
        {R"({"username":"Al","password":"password1","email":"al@example.com"})", 400,
         "User name must have at least 3 characters"},
        {R"({"username":"Alan","password":"1234567","email":"al@example.com"})", 400,
         "Password must have at least 8 characters"},
        {R"({"username":"Alan","password":"password1","email":"al@example"})", 400,
         "E-mail address is not valid"},
        {R"({"username":"Alan","password":"password1","email":"al@example.com "})", 400,
         "E-mail address is not valid"},
        {R"({"username":"ann","password":"password1","email":"other@example.com"})", 409,
         "User name is already taken"},
        {R"({"username":"Alan","password":"password1","email":"ANN@example.com"})", 409,
         "E-mail address is already registered"},
        {R"({"username":"Alan","password":"password1"})", 400, "Invalid UserJsonReq JSON: missing email"},
        {R"({"username":"   ","password":"password1","email":"al@example.com"})", 400,
         "User name must not be blank"},
        {"{\"username\":\"\xC2\xA0\xC2\xA0\xC2\xA0\",\"password\":\"password1\",\"email\":\"al@example."
         "com\"}",
         400, "User name must not be blank"},
        {R"({"username":"Al\u202Ean","password":"password1","email":"al@example.com"})", 400,
         "User name must not contain text direction controls"},
        {R"({"username":"Al\u200Ban","password":"password1","email":"al@example.com"})", 400,
         "User name must not contain invisible characters"},
    };
    for (const Case& c : cases) {
        Answer answer = Post(PathOf(Endpoint::Register), c.body);
        EXPECT_EQ(answer.status, c.status) << c.body;
        EXPECT_EQ(Detail(answer), c.detail) << c.body;
    }
}

TEST_F(AccountApi, LengthsCountUtf16Units) {
    // Two characters outside the basic plane are four UTF-16 units: long
    // enough for a name; three accented letters are three.
    Answer emoji = Post(PathOf(Endpoint::Register),
                        "{\"username\":\"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\",\"password\":\"password1\","
                        "\"email\":\"e@example.com\"}");
    // The name is 8 bytes and 2 code points but 4 UTF-16 units. Counting code points would refuse
    // it.
    EXPECT_EQ(emoji.status, 200) << emoji.body;
    Answer accents =
        Post(PathOf(Endpoint::Register),
             "{\"username\":\"\xC3\xA9\xC3\xA9\",\"password\":\"password1\",\"email\":\"f@example.com\"}");
    // This name is two accented letters: 4 bytes but only 2 UTF-16 units, one below the minimum.
    // Counting bytes would accept it.
    EXPECT_EQ(accents.status, 400) << accents.body;
}

TEST_F(AccountApi, SignInByNameOrEmailGivesAFreshToken) {
    TestPlayer ann = Register("Ann");
    // Covers the name as registered, the name in another case, and the e-mail in another case.
    for (const std::string& credential :
         {std::string("Ann"), std::string("ann"), std::string("ann@EXAMPLE.com")}) {
        Answer answer = SignIn(credential, "password1");
        ASSERT_EQ(answer.status, 200) << credential << " " << answer.body;
        User user = ReadUser(answer);
        EXPECT_EQ(user.id, ann.id);
        EXPECT_NE(user.token, ann.token);
        EXPECT_EQ(Get(PathOf(Endpoint::Validate), user.token).status, 200);
    }
    Answer wrong = SignIn("Ann", "password2");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(Detail(wrong), "Wrong user name or password");
    // An unknown name gets the same words as a wrong password, so the detail does not reveal which
    // accounts exist.
    EXPECT_EQ(Detail(SignIn("Nobody", "password1")), "Wrong user name or password");
}

TEST_F(AccountApi, SignInAttemptsAreLimitedPerAccount) {
    Register("Ann");
    // The name and the e-mail name one account: their failures count together.
    for (int i = 0; i < settings.accounts.failuresPerAccount; ++i)
        EXPECT_EQ(SignIn(i % 2 ? "ann@example.com" : "Ann", "wrong-password").status, 401);
    Answer blocked = SignIn("Ann", "password1");
    EXPECT_EQ(blocked.status, 429) << "even the right password waits out the window";
    EXPECT_EQ(SignIn("ann@example.com", "password1").status, 429) << "the e-mail is locked with the name";
    // One second past the window, so the result does not depend on how its exact end is treated.
    clock.Advance(settings.accounts.failureWindowSeconds + 1);
    EXPECT_EQ(SignIn("Ann", "password1").status, 200);
}

TEST_F(AccountApi, SignInAttemptsAreLimitedPerAddress) {
    Register("Ann");
    // Each guess uses a different unknown name, so no single account collects more than one
    // failure. Only the count for the shared client address can cause the 429 that Ann then gets
    // with her right password.
    for (int i = 0; i < settings.accounts.failuresPerAddress; ++i)
        SignIn("guess" + std::to_string(i), "password1");
    EXPECT_EQ(SignIn("Ann", "password1").status, 429);
}

TEST_F(AccountApi, PasswordChange) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    // A second sign-in stands for another device: the same account with a token of its own.
    std::string otherDevice = ReadUser(SignIn("Ann", "password1")).token;
    auto change = [&](const std::string& token, const std::string& credential, const std::string& password,
                      const std::string& fresh, const std::string& confirm) {
        return Post(PathOf(Endpoint::ChangePassword),
                    R"({"credential":")" + credential + R"(","password":")" + password +
                        R"(","new_password":")" + fresh + R"(","confirm_new_password":")" + confirm + R"("})",
                    token);
    };
    // The refusals come first, while password1 is still current. Once the change succeeds, the
    // same calls would be refused for the wrong reason.
    EXPECT_EQ(Detail(change(ann.token, "Ann", "password1", "newpassword", "newpasswor")),
              "New password and its confirmation differ");
    EXPECT_EQ(Detail(change(ann.token, "Ann", "wrong-one", "newpassword", "newpassword")),
              "Current password is wrong");
    EXPECT_EQ(change(ann.token, "Bob", "password1", "newpassword", "newpassword").status, 403)
        << "a player cannot change another account's password";
    EXPECT_EQ(Detail(change(ann.token, "Ann", "password1", "short", "short")),
              "Password must have at least 8 characters");

    Answer done = change(ann.token, "Ann", "password1", "newpassword", "newpassword");
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(SignIn("Ann", "password1").status, 401);
    // Wrong passwords tried above may count against Ann too, so a very low failuresPerAccount in
    // the fixture could turn this 200 into a 429.
    EXPECT_EQ(SignIn("Ann", "newpassword").status, 200);
    EXPECT_EQ(Get(PathOf(Endpoint::Validate), ann.token).status, 200)
        << "the device that changed it stays in";
    EXPECT_EQ(Get(PathOf(Endpoint::Validate), otherDevice).status, 401) << "other devices are signed out";
    EXPECT_EQ(Get(PathOf(Endpoint::Validate), bob.token).status, 200);
}

// A wrong current password counts against the account like a wrong sign-in,
// and the new password is stored as an argon2id hash.
TEST_F(AccountApi, PasswordChangeSharesTheSignInLimitAndStoresArgon2id) {
    TestPlayer ann = Register("Ann");
    auto change = [&](const std::string& password) {
        return Post(PathOf(Endpoint::ChangePassword),
                    R"({"credential":"Ann","password":")" + password +
                        R"(","new_password":"newpassword","confirm_new_password":"newpassword"})",
                    ann.token);
    };
    // A wrong current password answers 403, not the 401 of a failed sign-in, since the token
    // itself is good.
    for (int i = 0; i < settings.accounts.failuresPerAccount; ++i)
        EXPECT_EQ(change("wrong-one").status, 403);
    EXPECT_EQ(change("password1").status, 429) << "even the right password waits out the window";
    // No sign-in has failed in this test, so this 429 can only come from the failed password
    // changes.
    EXPECT_EQ(SignIn("Ann", "password1").status, 429) << "one count for both";
    clock.Advance(settings.accounts.failureWindowSeconds + 1);
    ASSERT_EQ(change("password1").status, 200);
    // Reads the hash straight from the store, as no answer carries it. Searching with rfind from
    // position 0 can match only at the start, which makes it a prefix test.
    std::string hash =
        game->context.store.Read([&](StoreSession& s) { return s.users.PasswordHash(ann.id); });
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
}

// Runs fn(i) on n threads that start at the same moment.
template <class F> void AllAtOnce(int n, F fn) {
    // Holds every thread until the last one has arrived, so early threads cannot finish before
    // later ones exist. The count must equal the number of threads started, or they would wait
    // forever.
    std::barrier start(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            // The index is captured by value because the loop changes it; the barrier and fn are
            // captured by reference, which the joins below keep valid.
            start.arrive_and_wait();
            fn(i);
        });
    for (std::thread& t : threads)
        t.join();
}

// Guesses sent at once get no more password checks than the limit allows:
// the attempt is counted before its hash, for sign-in and password change.
TEST_F(AccountApi, GuessesAtOnceAreCheckedOnlyAsOftenAsTheLimitAllows) {
    TestPlayer ann = Register("Ann");
    // Bob takes the password-change half, so it starts with a clean account count; it also uses
    // another address.
    TestPlayer bob = Register("Bob");
    // With a limit of 5, for example, 5 of the 40 guesses would be checked and 35 refused. If
    // failures were counted only after hashing, many threads could pass the limit before the first
    // was recorded. All 40 share one address, so failuresPerAddress must not be lower than this
    // limit.
    const int limit = settings.accounts.failuresPerAccount;
    std::atomic<int> checked{0}, refused{0};
    AllAtOnce(40, [&](int) {
        auto outcome = game->accounts.SignIn("Ann", "wrong-password", "10.0.0.1");
        // Inside the lambda this returns from that one guess only. The guess then lands in neither
        // counter and the totals below fail as well.
        ASSERT_FALSE(outcome.Ok());
        (outcome.Error().kind == GameError::Kind::TooMany ? refused : checked)++;
    });
    EXPECT_EQ(checked, limit);
    EXPECT_EQ(refused, 40 - limit);
    checked = 0;
    AllAtOnce(40, [&](int) {
        auto outcome = game->accounts.ChangePassword(bob.id, bob.token, "Bob", "wrong-password",
                                                     "newpassword", "newpassword", "10.0.0.2");
        ASSERT_FALSE(outcome.Ok());
        if (outcome.Error().kind == GameError::Kind::Forbidden)
            ++checked;
    });
    EXPECT_EQ(checked, limit);
    // A right password gives its attempt back to the address.
    clock.Advance(settings.accounts.failureWindowSeconds + 1);
    // Goes two past the address limit. If successful sign-ins kept their charge, the loop would be
    // refused at i == failuresPerAddress.
    for (int i = 0; i < settings.accounts.failuresPerAddress + 2; ++i)
        ASSERT_TRUE(game->accounts.SignIn("Ann", "password1", "10.0.0.3").Ok()) << i;
}

// Two password changes at once, both with the right current password and
// no key: one wins, and the other is told its password is no longer current.
// A token that a change ended is never accepted after the change answered,
// though other requests read tokens all the while (a reader that looked one
// up just before the change must not keep it).
TEST_F(AccountApi, PasswordChangesAtOnceAndTheTokensTheyEnd) {
    TestPlayer ann = Register("Ann");
    std::string current = "password1";
    std::atomic<bool> reading{true};
    // Grows by one token a round and is shared with the readers, so it is touched only under
    // endedMutex.
    std::vector<std::string> ended;
    std::mutex endedMutex;
    std::vector<std::thread> readers;
    for (int r = 0; r < 8; ++r)
        readers.emplace_back([&] {
            while (reading) {
                std::vector<std::string> tokens;
                {
                    // Copies the list and releases the lock before authenticating, so the readers
                    // do not hold up the main thread while they check tokens.
                    std::lock_guard lock(endedMutex);
                    tokens = ended;
                }
                for (const std::string& token : tokens)
                    (void)game->accounts.Authenticate(token);
            }
        });
    for (int round = 0; round < 200; ++round) {
        auto other = game->accounts.SignIn("Ann", current, "10.0.1.1");
        ASSERT_TRUE(other.Ok());
        const std::string otherToken = other.Value().token;
        {
            // Published before the change runs, so readers may be looking the token up at the
            // moment it is ended.
            std::lock_guard lock(endedMutex);
            ended.push_back(otherToken);
        }
        std::atomic<int> won{0}, stale{0};
        // The two threads ask for different passwords, "first-0-pw" and "second-0-pw" in round 0,
        // so the winner can be identified afterwards.
        std::string next[2] = {"first-" + std::to_string(round), "second-" + std::to_string(round)};
        AllAtOnce(2, [&](int i) {
            // Keeps the other token in use while the change runs.
            (void)game->accounts.Authenticate(otherToken);
            // Both threads use ann.token, which stays valid because a change keeps the token it
            // was made with; that is why one token serves all 200 rounds. Both also read current,
            // which is safe because it is reassigned only after AllAtOnce has joined them.
            auto changed = game->accounts.ChangePassword(ann.id, ann.token, "Ann", current, next[i] + "-pw",
                                                         next[i] + "-pw", "10.0.1.2");
            if (changed.Ok())
                ++won;
            else if (changed.Error().detail == "Current password is wrong")
                ++stale;
        });
        ASSERT_EQ(won, 1) << "round " << round;
        EXPECT_EQ(stale, 1);
        // Checked after both threads are joined, so the winning change has already answered. A
        // reader putting a stale lookup back would show up here as an accepted token.
        EXPECT_FALSE(game->accounts.Authenticate(otherToken).Ok()) << "round " << round;
        // The threads do not record who won, so this tries the first password. If round 0 went to
        // the second thread, the sign-in fails and current becomes "second-0-pw".
        const bool firstWon = game->accounts.SignIn("Ann", next[0] + "-pw", "10.0.1.1").Ok();
        current = (firstWon ? next[0] : next[1]) + "-pw";
        // Each round leaves wrong passwords on Ann's account: the losing change, and the probe
        // above when the second thread won. Without moving past the window they would add up until
        // her sign-ins were refused.
        clock.Advance(settings.accounts.failureWindowSeconds + 1);
    }
    // Must come before the joins, since the readers loop until they see it.
    reading = false;
    for (auto& reader : readers)
        reader.join();
}

TEST_F(AccountApi, ProfileOfAnotherPlayerCarriesNoToken) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    Answer answer =
        Post(PathOf(Endpoint::FetchUser), R"({"user_id":)" + std::to_string(bob.id) + "}", ann.token);
    ASSERT_EQ(answer.status, 200) << answer.body;
    // Searches the raw body, so the token would be found in any field, not just the one ReadUser
    // fills.
    EXPECT_EQ(answer.body.find(bob.token), std::string::npos);
    User profile = ReadUser(answer);
    EXPECT_EQ(profile.username, "Bob");
    EXPECT_TRUE(profile.token.empty());
    EXPECT_TRUE(profile.email.empty()) << "Bob asked nobody to be friends";
    ASSERT_TRUE(profile.rewards.has_value());
    EXPECT_EQ(profile.state, "active") << "just registered";
    // Bob has sent nothing since registering, so passing the list time makes him idle. Ann's
    // requests about him must not count as his own activity.
    clock.Advance(settings.presence.listSeconds + 1);
    EXPECT_EQ(ReadUser(Post(PathOf(Endpoint::FetchUser), R"({"user_id":)" + std::to_string(bob.id) + "}",
                            ann.token))
                  .state,
              "idle");
    Answer unknown = Post(PathOf(Endpoint::FetchUser), R"({"user_id":999})", ann.token);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(Detail(unknown), "User Not Found");
}

TEST_F(AccountApi, ActingForAnotherPlayerIsForbidden) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    std::string bobId = std::to_string(bob.id);
    // Every body names Bob while the request carries Ann's token. PlayerId takes the id as a
    // string, the others as a number.
    const std::pair<Endpoint, std::string> requests[] = {
        {Endpoint::Rewards, R"({"user_id":)" + bobId + "}"},
        {Endpoint::JamBonus, R"({"user_id":)" + bobId + "}"},
        {Endpoint::MinePixel, R"({"user_id":)" + bobId + R"(,"map_id":1,"x":1,"y":1})"},
        {Endpoint::ReduceTimer, R"({"user_id":)" + bobId + R"(,"seconds":5})"},
        {Endpoint::SubscribeMap, R"({"user_id":)" + bobId + R"(,"map_id":1})"},
        {Endpoint::PlayerId, R"({"player_id":")" + bobId + R"("})"},
    };
    for (const auto& [endpoint, body] : requests) {
        Answer answer = Post(PathOf(endpoint), body, ann.token);
        EXPECT_EQ(answer.status, 403) << EndpointTable::Name(endpoint) << " " << answer.body;
        EXPECT_EQ(Detail(answer), "You can only act for yourself") << EndpointTable::Name(endpoint);
    }
    // The same endpoint accepts Ann's own id, so the 403 above comes from whose id was sent.
    EXPECT_EQ(
        Post(PathOf(Endpoint::PlayerId), R"({"player_id":")" + std::to_string(ann.id) + R"("})", ann.token)
            .status,
        200);
    // A parser that stopped at the first letter would read this as player 12; the 400 shows that
    // the whole string must be a number.
    EXPECT_EQ(Post(PathOf(Endpoint::PlayerId), R"({"player_id":"12abc"})", ann.token).status, 400);
}

TEST_F(AccountApi, SecretsNeverReachTheLog) {
    TestPlayer ann = Register("Ann");
    Post(PathOf(Endpoint::Login), R"({"credential":"Ann","password":"wrong-secret"})");
    // The bad token is Ann's real one plus a letter, so a log line quoting it in full would
    // contain ann.token and be caught by the search below.
    Get(PathOf(Endpoint::Validate), ann.token + "x");
    for (const std::string& line : logs->Sink().Lines()) {
        EXPECT_EQ(line.find("wrong-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find(ann.token), std::string::npos) << line;
    }
}

} // namespace
} // namespace pixora::server::test
