#pragma once

#include "engine/http/HttpRequest.h"
#include "protocol/EndpointConfig.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestOptions.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pixora {

// How a caller reacts once the common failure path has run.
enum class FailureReaction {
    SignOutOrServerError, // validation: sign out on "Not authenticated"/"Unauthorized", else the error panel
    TopNotification,      // detail + "!" for 4 s
    TopNotificationRoutine,   // the same notice through the routine form
    Popup,                    // detail + "!" in the message popup
    MapNotFoundOrServerError, // full map: the map list on "Map Not Found", else the error panel
    ServerError,              // the server error panel
    LogOnly,
    Silent, // no failure continuation at all (and no log line)
};

// Where an endpoint's address comes from.
enum class AddressKind {
    Fixed,    // a full address of RequestsListCreate
    List,     // serverURL + request list entry
    BasePath, // serverURL + a path held by the caller
    Screen,   // a full address held by an account screen
};

// One row of the endpoint table: address, method, records and options of a call.
struct Endpoint {
    int number;
    std::string_view caller;
    AddressKind kind;
    std::string RequestsListCreate::*fixed; // Fixed
    int listIndex;                          // List
    std::string EndpointPaths::*path;       // BasePath and Screen
    HttpMethod method;
    std::string_view body;   // request record, "" = none
    std::string_view answer; // answer record, "text" = the answer text
    bool answerUsed;         // false: the answer is read (when a record) and dropped
    int retries;
    double retrySecondsDelay;
    bool enableDebug;
    FailureLog log;
    FailureReaction reaction;
};

// The game server's endpoints, numbered 1 to 22, as data.
class EndpointTable {
public:
    static constexpr int count = 22;

    static std::span<const Endpoint> All();
    // number is 1..count.
    static const Endpoint& Get(int number);

    // The endpoint's address from the settings; nothing when it names a
    // request-list position the list lacks (logged once; nothing is sent).
    static std::optional<std::string> Address(const Endpoint& endpoint, const EndpointConfig& endpoints);
    // Whether the endpoint's POST changes state on the server (a mining, a
    // jam bonus, an account...); reads and the sync, which only records a
    // position, do not.
    static bool ChangesState(int number);
    // Fresh options for one call: address, method, repeats, delay, logging.
    static std::optional<RequestOptions> Options(int number, const EndpointConfig& endpoints);
};

} // namespace pixora
