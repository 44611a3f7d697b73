/*
 * Collects the names of absent parts while a handler chains its checks, then turns them into one
 * verdict and one warning.
 */
#include "protocol/records/AnswerCheck.h"

#include "engine/Log.h"

namespace pixora {

AnswerCheck& AnswerCheck::That(bool present, std::string_view name) {
    if (!present)
        missing.emplace_back(name);
    return *this;
}

bool AnswerCheck::Ok() {
    if (missing.empty())
        return true;
    // Asking again still returns false but writes no second line.
    if (!reported) {
        std::string line = "Faulty " + answer + " answer ignored, missing: ";
        for (size_t i = 0; i < missing.size(); ++i) {
            if (i > 0)
                line.append(", ");
            line.append(missing[i]);
        }
        Log::Warning(line);
        reported = true;
    }
    return false;
}

} // namespace pixora
