/*
 * Builds the request list first and the paths second, because the full account addresses are made
 * from the server URL that the list holds; this order applies to configured values and to defaults
 * alike.
 */
#pragma once

#include "protocol/EndpointPaths.h"
#include "protocol/RequestsListCreate.h"

namespace pixora {

class Config;

// Every game-server address setting: what config/endpoints.toml names.
struct EndpointConfig {
    RequestsListCreate apiData;
    EndpointPaths paths;

    static EndpointConfig FromConfig(const Config& config) {
        EndpointConfig endpoints{RequestsListCreate::FromConfig(config), {}};
        endpoints.paths = EndpointPaths::FromConfig(config, endpoints.apiData.serverURL);
        return endpoints;
    }
    static EndpointConfig Defaults() {
        EndpointConfig endpoints{RequestsListCreate::Defaults(), {}};
        endpoints.paths = EndpointPaths::Defaults(endpoints.apiData.serverURL);
        return endpoints;
    }
};

} // namespace pixora
