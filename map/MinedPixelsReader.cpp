/*
 * Splits the answer as it arrives: the stream hands each element of "pixels" to Entry, which adds
 * it to the batch, and the remaining members are parsed together in Finish. Pieces must come in
 * order, followed by one Finish, which moves the batch away.
 */
#include "map/MinedPixelsReader.h"

#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"

#include <utility>

namespace pixora {

MinedPixelsReader::MinedPixelsReader(int32_t userId, Done done)
    : userId(userId), done(std::move(done)),
      stream("pixels", [this](std::string_view text) { return Entry(text); }) {}

bool MinedPixelsReader::Entry(std::string_view text) {
    MinePixelData record;
    // The reason for a failed record stays in entryError, where Finish picks it up for its
    // message.
    if (!RecordJson::ReadInto(text, record, &entryError))
        return false;
    batch->Add(record, userId);
    return true;
}

void MinedPixelsReader::Piece(std::string_view bytes) {
    stream.Feed(bytes);
}

std::optional<std::string> MinedPixelsReader::Finish() {
    if (!stream.Finish()) {
        std::string why = "Invalid MinedPixelsOnMap JSON: " + stream.Error();
        if (!entryError.empty())
            why += " (" + entryError + ")";
        return why;
    }
    // Every member but the records, read as the record reads them.
    MinedPixelsOnMap rest;
    std::string error;
    if (!RecordJson::Read(stream.Rest(), rest, &error))
        return error;
    batch->version = std::move(rest.version);
    batch->since = std::move(rest.since);
    if (done)
        done(std::move(batch));
    return std::nullopt;
}

std::shared_ptr<PixelBatch> MinedPixelsReader::Read(std::string_view text, int32_t userId,
                                                    std::string* error) {
    std::shared_ptr<PixelBatch> read;
    // The callback runs inside Finish, while the captured local is still alive; after a failure it
    // has not run and read is still null.
    MinedPixelsReader reader(userId, [&read](std::shared_ptr<PixelBatch> batch) { read = std::move(batch); });
    reader.Piece(text);
    std::optional<std::string> failed = reader.Finish();
    if (failed && error)
        *error = *failed;
    return read;
}

} // namespace pixora
