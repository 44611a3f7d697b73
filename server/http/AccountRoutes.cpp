/*
 * Binds the account endpoints to handlers that pass requests on to the account service. A handler
 * reads the body into a record where it needs one, after authenticating the caller where the
 * endpoint asks for a signed-in player. The service's outcome then goes to RouteSupport::Answer
 * together with a callback that builds the reply record from the value. Handlers that take a
 * password run in the Hashing lane, apart from the profile lookups in the Read lane. The handlers
 * hold a reference to the RouteSupport, which must therefore outlive them.
 */
#include "server/http/AccountRoutes.h"

#include "protocol/records/ChangePassBody.h"
#include "protocol/records/PlayerIdBody.h"
#include "protocol/records/UserIdBody.h"
#include "protocol/records/UserJsonReq.h"
#include "protocol/records/UserLoginBody.h"
#include "server/http/RecordBuilder.h"

namespace pixora::server {

void AccountRoutes::Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& s) {
    using Req = const ApiRequest&;
    using Res = ApiResponse&;
    AccountService& accounts = s.game.accounts;
    // Shared by registration and sign-in, the two answers that carry a token. It captures the
    // service itself, not this function's local name for it, so the copies inside the handlers
    // stay valid after Add returns.
    auto withToken = [&accounts](const AccountService::SignedIn& in) {
        return RecordBuilder::Profile(in.player, accounts.StateOf(in.player), in.token);
    };

    router.Add(
        endpoints.PathOf(Endpoint::Register), true,
        [&s, withToken](Req req, Res res) {
            UserJsonReq body;
            // An unreadable body returns before Admit, so it does not count against the address's
            // registrations.
            if (!RouteSupport::ReadBody(req, res, body))
                return;
            // Counted before the hash, which is what the limit spares.
            if (int wait = s.registrations.Admit(req.remote_addr)) {
                // A wait of 0 admits the request; a wait of 30 answers 429 with "try again in 30
                // s" and a Retry-After of 30.
                Reply::Fail(res, 429, "Too many registrations, try again in " + std::to_string(wait) + " s");
                res.set_header("Retry-After", std::to_string(wait));
                return;
            }
            RouteSupport::Answer(res, s.game.accounts.Register(body.username, body.password, body.email),
                                 withToken);
        },
        ApiRouter::Lane::Hashing);

    router.Add(
        endpoints.PathOf(Endpoint::Login), true,
        [&s, withToken](Req req, Res res) {
            UserLoginBody body;
            if (RouteSupport::ReadBody(req, res, body))
                RouteSupport::Answer(
                    res, s.game.accounts.SignIn(body.credential, body.password, req.remote_addr), withToken);
        },
        ApiRouter::Lane::Hashing);

    router.Add(
        endpoints.PathOf(Endpoint::Validate), false,
        [&s](Req req, Res res) {
            std::optional<int> user = s.Authenticate(req, res);
            if (!user)
                return;
            // The profile is built without a token here, as the caller already holds the one it
            // sent.
            RouteSupport::Answer(res, s.game.accounts.Validate(*user), [&](const Player& p) {
                return RecordBuilder::Profile(p, s.game.accounts.StateOf(p));
            });
        },
        ApiRouter::Lane::Read);

    router.Add(
        endpoints.PathOf(Endpoint::ChangePassword), true,
        [&s](Req req, Res res) {
            std::optional<int> user = s.Authenticate(req, res);
            ChangePassBody body;
            // The order of the two checks matters: the body is read only for an authenticated
            // caller, so a failed authentication keeps its own answer.
            if (!user || !RouteSupport::ReadBody(req, res, body))
                return;
            // The outcome is kept in a variable because it is needed twice: a refused change must
            // leave the streams open, and either result is still answered below.
            auto changed = s.game.accounts.ChangePassword(*user, RouteSupport::BearerToken(req),
                                                          body.credential, body.password, body.new_password,
                                                          body.confirm_new_password, req.remote_addr);
            // The other devices' tokens ended: so do the streams they held
            // (this device's stream comes back with its token).
            if (changed.Ok())
                s.events.EndStreamsOf(*user);
            RouteSupport::Answer(res, changed, [&](const Player& p) {
                return RecordBuilder::Profile(p, s.game.accounts.StateOf(p));
            });
        },
        ApiRouter::Lane::Hashing);

    // Another player's profile: never with a token, and with the e-mail
    // address only for the friends that player asked for.
    router.Add(
        endpoints.PathOf(Endpoint::FetchUser), true,
        [&s](Req req, Res res) {
            std::optional<int> user = s.Authenticate(req, res);
            UserIdBody body;
            if (!user || !RouteSupport::ReadBody(req, res, body))
                return;
            // The service gets both the asking player and the requested one, since what the
            // profile may show depends on who asks.
            RouteSupport::Answer(res, s.game.accounts.Profile(*user, body.user_id), [&](const Player& p) {
                return RecordBuilder::Profile(p, s.game.accounts.StateOf(p));
            });
        },
        ApiRouter::Lane::Read);

    router.Add(endpoints.PathOf(Endpoint::PlayerId), true, [&s](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        PlayerIdBody body;
        if (!user || !RouteSupport::ReadBody(req, res, body))
            return;
        // The reply carries the id the service returned, not the one in the request body.
        RouteSupport::Answer(res, s.game.accounts.RegisterPushId(*user, body.player_id),
                             [](const std::string& id) {
                                 PlayerIdBody answer;
                                 answer.player_id = id;
                                 return answer;
                             });
    });
}

} // namespace pixora::server
