/*
 * Seeds a player through the server's HTTP API: one registration, whose answer supplies the token,
 * then one authorized sync per trail cell, stopping at the first failure.
 */
#include "tests/support/SeededPlayer.h"

#include "protocol/records/RecordJson.h"
#include "protocol/records/User.h"

#include <httplib.h>

namespace pixora {

SeededPlayer SeededPlayer::Register(int port, const std::string& name,
                                    const std::vector<std::pair<int, int>>& trail) {
    // id and token are filled in only after the last sync, so an early return leaves id at -1 with
    // error set, even if the account was already made.
    SeededPlayer seeded;
    httplib::Client client("127.0.0.1", port);
    auto reg = client.Post("/register",
                           "{\"username\":\"" + name + "\",\"password\":\"password1\",\"email\":\"" + name +
                               "@example.com\"}",
                           "application/json");
    User user;
    if (!reg || reg->status != 200 || !RecordJson::Read(reg->body, user)) {
        seeded.error = "register: " + (reg ? reg->body : std::string("no answer"));
        return seeded;
    }
    httplib::Headers headers = {{"Authorization", "Bearer " + user.token}};
    // The row goes out as map_x and the column as map_y: a trail of {3, 4}, {5, 6} ends at map_x
    // 5, map_y 6. An empty trail only registers.
    for (auto [row, column] : trail) {
        std::string body =
            "{\"map_id\":1,\"map_x\":" + std::to_string(row) + ",\"map_y\":" + std::to_string(column) + "}";
        auto sync = client.Post("/sync", headers, body, "application/json");
        if (!sync || sync->status != 200) {
            seeded.error = "sync: " + (sync ? sync->body : std::string("no answer"));
            return seeded;
        }
    }
    seeded.id = user.id;
    seeded.token = user.token;
    return seeded;
}

} // namespace pixora
