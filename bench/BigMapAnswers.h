#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pixora::bench {

// The answers a client gets on a busy 1000 x 1000 map, made by the real
// server in process: `players` players stand on the map (each with the trail
// of positions the server keeps), a tenth of them mining there, the player of
// the answers among them. Made once per crowd for the whole program.
class BigMapAnswers {
public:
    static constexpr int side = 1000;

    // The answers among 100 players, or among `players`.
    static const BigMapAnswers& Get(int players = 100);

    // The sync answer's text (about 2 MB) and its zstd form, what the server
    // sends a client whose Accept-Encoding allows zstd.
    std::string syncText;
    std::string syncZstd;
    // The same answer after one cell of the map string changed (a mining
    // elsewhere ended), in both forms.
    std::string changedSyncText;
    std::string changedSyncZstd;
    // Where map_data begins in syncText (its first cell value).
    size_t mapDataAt = 0;

    // On the wire exactly as the server's HTTP layer sends them to the
    // client's Accept-Encoding (its coding of shared pieces), with the
    // answer's headers: the sync answer; the answer after a fruit was taken
    // (another version of the map string); and the answer to a client that
    // holds the current map string and players list (both left out). The
    // last two answer a client holding the first answer's versions.
    struct Wire {
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };
    Wire syncWire;
    Wire changedWire;
    Wire unchangedWire;
    std::string mapVersion;
    std::string playersVersion;

private:
    explicit BigMapAnswers(int players);
};

} // namespace pixora::bench
