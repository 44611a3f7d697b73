#pragma once

#include "map/PixelBatch.h"
#include "protocol/AnswerStream.h"
#include "protocol/records/JsonListStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pixora {

// Reads a mined-pixels answer (MinedPixelsOnMap) as it arrives: each record
// is read on its own and kept compactly (PixelBatch), so the answer's text,
// however long, is never held whole. The batch is handed on only when the
// whole answer read; an answer that does not read hands on nothing.
class MinedPixelsReader : public AnswerStream {
public:
    using Done = std::function<void(std::shared_ptr<PixelBatch> batch)>;

    MinedPixelsReader(int32_t userId, Done done);

    void Piece(std::string_view bytes) override;
    std::optional<std::string> Finish() override;

    // Reads a whole text at once (tests, benchmarks, the fuzzer): the batch,
    // or nothing with the reason in error.
    static std::shared_ptr<PixelBatch> Read(std::string_view text, int32_t userId,
                                            std::string* error = nullptr);

private:
    bool Entry(std::string_view text);

    int32_t userId;
    Done done;
    std::shared_ptr<PixelBatch> batch = std::make_shared<PixelBatch>();
    JsonListStream stream;
    std::string entryError;
};

} // namespace pixora
