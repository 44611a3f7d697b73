// A mined-pixels answer read as it arrives, on arbitrary text in arbitrary
// pieces: no crash; the same outcome whatever the pieces; and whatever it
// reads, the whole reader reads too, with the same records and versions.
#include "map/MinedPixelsReader.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

using namespace pixora;

// Returns null when Finish reports an error, even if the callback had already handed over a batch,
// and also when no batch ever came. The step must be above zero, or the loop would never advance.
std::shared_ptr<PixelBatch> ReadInPieces(std::string_view text, size_t piece) {
    std::shared_ptr<PixelBatch> read;
    MinedPixelsReader reader(7, [&read](std::shared_ptr<PixelBatch> batch) { read = std::move(batch); });
    for (size_t at = 0; at < text.size(); at += piece)
        reader.Piece(text.substr(at, piece));
    if (reader.Finish())
        return nullptr;
    return read;
}

// The abort is what makes the fuzzer count the input as a failure; the text only says which check
// broke.
void Fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // Byte 0 sets the piece length, from 1 to 17: a value of 20 gives 1 + 3 = 4. It is not part of
    // the text.
    const size_t piece = 1 + data[0] % 17;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // One more than the length gives a single piece, and a nonzero step for an empty text.
    std::shared_ptr<PixelBatch> whole = ReadInPieces(text, text.size() + 1);
    std::shared_ptr<PixelBatch> pieces = ReadInPieces(text, piece);
    if (!whole != !pieces)
        Fail("the pieces change whether the answer reads");
    if (!whole)
        return 0;
    // Checked one way only: an answer refused by the stream has already returned above.
    MinedPixelsOnMap record;
    if (!RecordJson::Read(text, record))
        Fail("the streamed reader reads an answer the whole reader refuses");
    // Equal sizes here keep the index below within both batches.
    if (record.version != whole->version || record.since != whole->since ||
        record.pixels.size() != whole->Size() || pieces->Size() != whole->Size())
        Fail("the streamed reader reads other members or another number of records");
    RewardNames names;
    for (size_t i = 0; i < record.pixels.size(); ++i) {
        // The expected record takes the same trip through the compact form, so both sides are
        // compared after it.
        MinePixelData expected = CompactPixel::Of(record.pixels[i], names).Record(names);
        if (!(whole->records[i].Record(whole->rewards) == expected) ||
            !(pieces->records[i].Record(pieces->rewards) == expected))
            Fail("a record reads otherwise when streamed");
    }
    return 0;
}
