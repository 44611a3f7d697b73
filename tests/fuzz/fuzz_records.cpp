// Every record reader on arbitrary text: no crash, and whatever reads must
// write back to text that reads as the same record. The writer on arbitrary
// texts: its output always reads back.
#include "map/PlayersListMerge.h"
#include "protocol/records/AllRecords.h"
#include "protocol/records/NameRule.h"
#include "protocol/records/RecordJson.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

template <class R> void Check(std::string_view text) {
    using pixora::RecordJson;
    R record;
    const bool read = RecordJson::Read(text, record);
    // An answer's body is read where it lies: the same outcome, and the body
    // is as it was.
    std::string body(text);
    R lent;
    std::string lentError;
    if (RecordJson::ReadInto(body, lent, &lentError) != read || body != text || (read && !(lent == record))) {
        std::fprintf(stderr, "reading %s in place differs: %s\n", std::string(R::Type().name).c_str(),
                     lentError.c_str());
        std::abort();
    }
    if (!read)
        return;
    for (auto style : {RecordJson::Style::Compact, RecordJson::Style::Indented}) {
        std::string written = RecordJson::Write(record, style);
        R again;
        std::string error;
        if (!RecordJson::Read(written, again, &error) || !(again == record)) {
            std::fprintf(stderr, "round trip of %s failed: %s\n%s\n", std::string(R::Type().name).c_str(),
                         error.c_str(), written.c_str());
            std::abort();
        }
    }
}

// Texts typed by the player reach the writer as any bytes: what it writes
// must read back, and writing that again must give the same text.
void CheckWriter(std::string_view text) {
    using pixora::RecordJson;
    pixora::UserLoginBody body;
    body.credential.assign(text);
    body.password.assign(text.substr(text.size() / 2));
    std::string written = RecordJson::Write(body);
    pixora::UserLoginBody back;
    std::string error;
    if (!RecordJson::Read(written, back, &error) || RecordJson::Write(back) != written) {
        std::fprintf(stderr, "writer output does not read back: %s\n%s\n", error.c_str(), written.c_str());
        std::abort();
    }
}

template <class... R> void CheckAll(pixora::RecordList<R...>, std::string_view text) {
    (Check<R>(text), ...);
}

} // namespace

// The gone ids of a sync that lists only the changed players, as any text:
// a list of ids or nothing changed; merged, the players end in order of id,
// each once, the changed ones there and the gone ones not.
void CheckPlayersMerge(std::string_view text) {
    using pixora::UsersOnMap;
    std::vector<UsersOnMap> held = {{3, 1, {}}, {1, 1, {}}, {7, 1, {}}};
    const std::vector<UsersOnMap> before = held;
    std::vector<UsersOnMap> changed = {{7, 1, {{1, 2}}}, {5, 1, {}}};
    if (!pixora::PlayersListMerge::Apply(held, std::move(changed), text)) {
        if (held != before)
            std::abort();
        return;
    }
    for (size_t i = 1; i < held.size(); ++i)
        if (held[i - 1].user_id >= held[i].user_id)
            std::abort();
    auto has = [&](int32_t id) {
        return std::any_of(held.begin(), held.end(), [id](const UsersOnMap& u) { return u.user_id == id; });
    };
    if (!has(5) || !has(7))
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pixora;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckAll(AllRecords{}, text);
    CheckWriter(text);
    CheckPlayersMerge(text);
    // The name rule decodes what players type: any bytes, never a crash.
    (void)NameRule::Problem(text);
    return 0;
}
