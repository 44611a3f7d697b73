// The jam timer text on arbitrary input: no crash; a text it takes has exactly
// three "|"-separated parts, each of which reads back as the number taken, and
// its countdown text is minutes:seconds.
#include "economy/JamTimerText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using pixora::JamTimerText;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<JamTimerText> read = JamTimerText::Read(text);
    if (!read)
        return 0;
    size_t first = text.find('|');
    size_t second = text.find('|', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos ||
        text.find('|', second + 1) != std::string_view::npos)
        std::abort();
    const float parts[3] = {read->left, read->elapsed, read->cycle};
    std::string_view pieces[3] = {text.substr(0, first), text.substr(first + 1, second - first - 1),
                                  text.substr(second + 1)};
    for (int i = 0; i < 3; ++i) {
        std::optional<float> again = JamTimerText::ReadNumber(pieces[i]);
        if (!again || *again != parts[i])
            std::abort();
    }
    std::string shown = JamTimerText::Countdown(read->left);
    if (shown.size() < 5 || shown.find(':') == std::string::npos || shown[0] == '-')
        std::abort();
    return 0;
}
