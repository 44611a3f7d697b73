#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// Checks the parts of an answer that a handler reads unconditionally. A
// handler names each part it needs, then asks Ok() once before it applies
// anything: a faulty answer then ends its handling without effect and with
// one log line naming every missing part.
//
//     if (!AnswerCheck("SyncData")
//              .Present(sync.user_rewards, "user_rewards")
//              .Entry(user.map_pos, 4, "map_pos")
//              .Ok())
//         return;
class AnswerCheck {
public:
    explicit AnswerCheck(std::string_view answer) : answer(answer) {}

    template <class T> AnswerCheck& Present(const std::optional<T>& part, std::string_view name) {
        return That(part.has_value(), name);
    }
    // The list must hold an entry at index.
    template <class T> AnswerCheck& Entry(const std::vector<T>& list, size_t index, std::string_view name) {
        return That(index < list.size(), std::string(name) + "[" + std::to_string(index) + "]");
    }
    // Any other condition the handler relies on; name says what is missing.
    AnswerCheck& That(bool present, std::string_view name);

    // True when every named part is present; otherwise logs once and returns false.
    bool Ok();

private:
    std::string answer;
    std::vector<std::string> missing;
    bool reported = false;
};

} // namespace pixora
