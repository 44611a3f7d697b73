/*
 * Turns an endpoint number into the options for one server call. Options finds the constant row,
 * resolves its address against the current configuration, and copies the method, repeats, delay
 * and debug flag. A row names its address by a member pointer or a list index, not by text, so a
 * changed configuration reaches the next call. The row's log form, reaction and record names are
 * not passed on by Options.
 */
#include "protocol/EndpointTable.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace pixora {
namespace {

using A = AddressKind;
using L = FailureLog;
using R = FailureReaction;
using P = EndpointPaths;
using F = RequestsListCreate;
constexpr HttpMethod get = HttpMethod::Get;
constexpr HttpMethod post = HttpMethod::Post;

// clang-format off
const std::array<Endpoint, EndpointTable::count> table = {{
    {1, "UserDataManager.ValidateUser", A::Fixed, &F::validateUser, -1, nullptr, get, "", "User", true, 3, 3.0, true, L::Error, R::SignOutOrServerError},
    {2, "UserDataManager.GetInvitedFriends", A::Fixed, &F::invitedFriends, -1, nullptr, get, "", "text", false, 0, 0.0, true, L::Error, R::TopNotification},
    {3, "UserProfilePopup.UserFetchData", A::Fixed, &F::fetchUserData, -1, nullptr, post, "UserIdBody", "User", true, 0, 0.0, true, L::ErrorResponse, R::TopNotification},
    {4, "UserProfilePopup.InviteUserAsFriend", A::Fixed, &F::friendRefer, -1, nullptr, post, "UserIdBody", "text", false, 0, 0.0, true, L::ErrorResponse, R::TopNotification},
    {5, "InviteFriendManager.RegisterNow", A::BasePath, nullptr, -1, &P::inviteFriend, post, "InviteFriendBody", "User", true, 0, 0.0, true, L::ErrorResponse, R::TopNotification},
    {6, "LoginManager.LoginNow", A::Screen, nullptr, -1, &P::login, post, "UserLoginBody", "User", true, 0, 0.0, true, L::Error, R::Popup},
    {7, "RegisterManager.RegisterNow", A::Screen, nullptr, -1, &P::registration, post, "UserJsonReq", "User", true, 0, 0.0, true, L::ErrorResponse, R::Popup},
    {8, "ChangePasswordManager.ChangePasswordNow", A::Screen, nullptr, -1, &P::changePassword, post, "ChangePassBody", "User", false, 0, 0.0, false, L::Error, R::Popup},
    {9, "WebSystem.GetFullMapRequest", A::List, nullptr, 0, nullptr, post, "MapDataBody", "MapDataJSON", true, 6, 3.0, true, L::Error, R::MapNotFoundOrServerError},
    {10, "MapsManager.CreateNewMap", A::List, nullptr, 1, nullptr, post, "CreateMapBody", "CreateMapBody", false, 0, 0.0, true, L::Error, R::LogOnly},
    {11, "MapsManager.DeactivateMap", A::List, nullptr, 2, nullptr, post, "MapDeleteId", "MapDeleteId", false, 0, 0.0, true, L::ErrorWithDetail, R::LogOnly},
    {12, "WebSystem.GetMapsList", A::List, nullptr, 6, nullptr, post, "MapsListBody", "Maps", true, 0, 0.0, false, L::Error, R::Silent},
    {13, "WebSystem.SyncData", A::List, nullptr, 7, nullptr, post, "SyncDataBody", "SyncData", true, 4, 2.0, false, L::Error, R::ServerError},
    {14, "WebSystem.GetMinedPixels", A::List, nullptr, 8, nullptr, post, "MinedPixelsBody", "MinedPixelsOnMap", true, 0, 0.0, false, L::Error, R::TopNotification},
    {15, "UserDataManager.PlayerIdRequest", A::List, nullptr, 9, nullptr, post, "PlayerIdBody", "PlayerIdBody", false, 0, 0.0, false, L::Error, R::TopNotification},
    {16, "MapListBlock.SubscribeUserToMap", A::BasePath, nullptr, -1, &P::subscribeMap, post, "MapListData", "MapListData", false, 0, 0.0, false, L::Error, R::Silent},
    {17, "MapBlock.GetMinePixel", A::BasePath, nullptr, -1, &P::getPixel, post, "PixelBodyGet", "MinePixelData", true, 0, 0.0, false, L::Error, R::Silent},
    {18, "MapBlock.MinePixelRequest", A::BasePath, nullptr, -1, &P::minePixel, post, "MinePixelBody", "MinePixelData", true, 0, 0.0, false, L::Error, R::TopNotification},
    {19, "MineTimerReducer.MineTimerRequest", A::BasePath, nullptr, -1, &P::reduceTimer, post, "MineTimerBody", "text", false, 0, 0.0, true, L::Error, R::TopNotificationRoutine},
    {20, "EnergyJams.GetUserRewardsServer", A::BasePath, nullptr, -1, &P::rewards, post, "UserIdBody", "UserRewards", true, 0, 0.0, false, L::Error, R::TopNotificationRoutine},
    {21, "EnergyJams.GetUser3XJamsRequest", A::BasePath, nullptr, -1, &P::jamBonus, post, "UserIdBody", "UserRewards", true, 0, 0.0, false, L::Error, R::TopNotificationRoutine},
    {22, "WebTimersManager.GetJamTimer", A::BasePath, nullptr, -1, &P::jamTimer, get, "", "JamTimerJSON", true, 0, 0.0, false, L::Error, R::TopNotificationRoutine},
}};
// clang-format on

// Referral, invitation, sign-in (it issues a token), registration, password
// change, map creation and deactivation, push id, subscription, mining,
// tap-tap reduction, jam bonus.
constexpr int stateChanging[] = {4, 5, 6, 7, 8, 10, 11, 15, 16, 18, 19, 21};

} // namespace

// The span views the static table, so it stays valid for the whole run and may be kept.
std::span<const Endpoint> EndpointTable::All() {
    return table;
}

// Rows are found by position, not by searching their number field: number 1 is table[0] and number
// 22 is table[21]. A new row must therefore stand where its number puts it. The range is the
// caller's duty, as the assert disappears when NDEBUG is defined.
const Endpoint& EndpointTable::Get(int number) {
    assert(number >= 1 && number <= count);
    return table[static_cast<size_t>(number - 1)];
}

// The kind decides which of fixed, listIndex and path is read. The other columns hold nullptr or
// -1, so a row whose kind does not match its filled column would go through a null member pointer.
std::optional<std::string> EndpointTable::Address(const Endpoint& endpoint, const EndpointConfig& endpoints) {
    const RequestsListCreate& api = endpoints.apiData;
    switch (endpoint.kind) {
    case AddressKind::Fixed:
        return api.*endpoint.fixed;
    case AddressKind::List:
        // The one kind that can come back empty, because the configured list may be too short. Row
        // 13 has listIndex 7, which in the built-in list is "sync", so its address is serverURL +
        // "sync".
        return api.ListAddress(static_cast<size_t>(endpoint.listIndex));
    case AddressKind::BasePath:
        return api.BaseAddress(endpoints.paths.*endpoint.path);
    case AddressKind::Screen:
        // Used as it stands, without the base address, so the setting behind it must already be
        // complete.
        return endpoints.paths.*endpoint.path;
    }
    return std::nullopt;
}

// An unlisted number gives false. A new POST that changes state needs its number added to the list
// above, or its repeats carry no idempotency key.
bool EndpointTable::ChangesState(int number) {
    return std::find(std::begin(stateChanging), std::end(stateChanging), number) != std::end(stateChanging);
}

// The body stays unset for the caller to fill, and gameServer keeps its default of true. Number 9
// gives a POST with 6 repeats 3.0 seconds apart and changesState false.
std::optional<RequestOptions> EndpointTable::Options(int number, const EndpointConfig& endpoints) {
    const Endpoint& endpoint = Get(number);
    auto address = Address(endpoint, endpoints);
    if (!address)
        return std::nullopt;
    RequestOptions options;
    options.address = std::move(*address);
    options.method = endpoint.method;
    options.retries = endpoint.retries;
    options.retrySecondsDelay = endpoint.retrySecondsDelay;
    options.enableDebug = endpoint.enableDebug;
    // Both tests must hold, so a GET row is not marked even if its number were listed.
    options.changesState = endpoint.method == HttpMethod::Post && ChangesState(number);
    return options;
}

} // namespace pixora
