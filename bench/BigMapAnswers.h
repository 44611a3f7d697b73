#pragma once

#include <memory>
#include <string>

namespace pixora::bench {

// The answers a client gets on a busy 1000 x 1000 map, made by the real
// server in process: 100 players stand on the map (each with the trail of
// positions the server keeps), a tenth of them mining there, the player of
// the answers among them. Made once for the whole program.
class BigMapAnswers {
public:
    static constexpr int side = 1000;
    static constexpr int players = 100;

    static const BigMapAnswers& Get();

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

private:
    BigMapAnswers();
};

} // namespace pixora::bench
