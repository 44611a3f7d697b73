/*
 * Serves the invitation endpoints: inviting by e-mail, referring another player, and listing what
 * a player has sent. Add registers the handlers on the router; each authenticates the request
 * first, then calls the social service and turns its result into JSON. The handlers keep a
 * reference to the RouteSupport, so it must live as long as the router may call them.
 */
#include "server/http/SocialRoutes.h"

#include "protocol/records/InviteFriendBody.h"
#include "protocol/records/JsonWriter.h"
#include "protocol/records/UserIdBody.h"
#include "server/game/IsoTime.h"
#include "server/http/RecordBuilder.h"

namespace pixora::server {
namespace {

// Writes an object with two arrays, "invited" for the e-mail invitations and "friends" for the
// players. Both keys are written even when their lists are empty, so an empty list reads as [] and
// not as a lacking key.
std::string InvitedJson(const SocialService::InvitedList& list) {
    std::string out;
    JsonWriter w(out);
    w.BeginObject();
    w.Key("invited");
    w.BeginArray();
    for (const auto& invite : list.emails) {
        w.BeginObject();
        w.Key("email");
        w.Text(invite.email);
        w.Key("created_date");
        w.Text(IsoTime::Format(invite.at));
        w.Key("joined");
        w.Bool(invite.joined);
        w.EndObject();
    }
    w.EndArray();
    w.Key("friends");
    w.BeginArray();
    for (const auto& invitee : list.friends) {
        w.BeginObject();
        w.Key("user_id");
        w.Int(invitee.userId);
        w.Key("username");
        w.Text(invitee.username);
        w.Key("created_date");
        w.Text(IsoTime::Format(invitee.at));
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return out;
}

} // namespace

void SocialRoutes::Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& s) {
    using Req = const ApiRequest&;
    using Res = ApiResponse&;

    // One path takes either body: an e-mail address (the invitation screen)
    // or a player id (a profile's invite button).
    auto refer = [&s](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        if (!user)
            return;
        // The e-mail is looked for first, so a body with both keys is an e-mail invitation and its
        // user_id is not acted on.
        if (RequestBody::HasKey(req.body, "email")) {
            InviteFriendBody body;
            if (!RouteSupport::ReadBody(req, res, body))
                return;
            std::string token(RouteSupport::BearerToken(req));
            RouteSupport::Answer(res, s.game.social.InviteByEmail(*user, body.email), [&](const Player& p) {
                // The inviting player's own record, with the token it signed in with.
                return RecordBuilder::Profile(p, s.game.accounts.StateOf(p), token);
            });
            return;
        }
        if (!RequestBody::HasKey(req.body, "user_id"))
            return Reply::Fail(res, 400, "Invalid body: expected an email or a user_id");
        UserIdBody body;
        if (!RouteSupport::ReadBody(req, res, body))
            return;
        // The asking player's own record, without a token: the profile's
        // button does not sign anyone in.
        RouteSupport::Answer(res, s.game.social.ReferPlayer(*user, body.user_id), [&](const Player& p) {
            return RecordBuilder::Profile(p, s.game.accounts.StateOf(p));
        });
    };
    router.Add(endpoints.PathOf(Endpoint::FriendRefer), true, refer);
    // Both endpoints share the handler. The table may give them the same path, so the second is
    // added only when the router does not have that path yet.
    if (!router.Has(endpoints.PathOf(Endpoint::InviteFriend)))
        router.Add(endpoints.PathOf(Endpoint::InviteFriend), true, refer);

    router.Add(
        endpoints.PathOf(Endpoint::InvitedUsers), false,
        [&s](Req req, Res res) {
            // Without a user the handler adds nothing to the answer that Authenticate was given.
            std::optional<int> user = s.Authenticate(req, res);
            if (user)
                Reply::Json(res, 200, InvitedJson(s.game.social.Invited(*user)));
        },
        ApiRouter::Lane::Read);
}

} // namespace pixora::server
