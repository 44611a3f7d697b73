#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pixora {

// Reads a success answer's body piece by piece as it arrives, for answers too
// big to hold whole (RequestOptions::stream). One is made for each attempt of
// a call. Finish is called once the whole body arrived and the call's owner
// still lives; a reader that hands its result on does so there.
class AnswerStream {
public:
    virtual ~AnswerStream() = default;
    // The next piece of the body.
    virtual void Piece(std::string_view bytes) = 0;
    // The body ended: nothing when it was read and handed on, else why it
    // does not read (the call then fails with that message).
    virtual std::optional<std::string> Finish() = 0;
};

} // namespace pixora
