// A live events notification from the database on arbitrary input: no
// crash; a payload it takes names a map and a first number that its own
// writing reads back the same, and each of its lines reads as a kind and at
// most three numbers, or is refused.
#include "server/http/MapEventRelay.h"
#include "server/store/PgEventChannel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using pixora::server::MapEventRelay;
    using pixora::server::PgEventChannel;
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    int mapId = 0;
    uint64_t firstSeq = 0;
    std::string_view lines;
    if (!PgEventChannel::ReadPayload(payload, mapId, firstSeq, lines))
        return 0;
    if (mapId < 0 || firstSeq == 0)
        std::abort();
    const std::string again = PgEventChannel::Payload(mapId, firstSeq, lines);
    int mapAgain = 0;
    uint64_t seqAgain = 0;
    std::string_view linesAgain;
    if (!PgEventChannel::ReadPayload(again, mapAgain, seqAgain, linesAgain) || mapAgain != mapId ||
        seqAgain != firstSeq || linesAgain != lines)
        std::abort();
    for (size_t from = 0; from <= lines.size();) {
        const size_t to = std::min(lines.find('\n', from), lines.size());
        std::string_view kind;
        std::array<int, 3> numbers{};
        size_t count = 0;
        if (MapEventRelay::ReadLine(lines.substr(from, to - from), kind, numbers, count) &&
            (count > numbers.size() || kind.find(' ') != std::string_view::npos))
            std::abort();
        from = to + 1;
    }
    return 0;
}
