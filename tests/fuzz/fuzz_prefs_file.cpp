// The preference file reader: the plain entry format, and the sealed form of
// the encrypted store opened with a fixed key. Whatever it accepts must write
// back to the same entries.
#include "engine/prefs/PrefsCipher.h"
#include "engine/prefs/PrefsEntries.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckEntries(std::string_view text) {
    auto entries = pixora::PrefsEntries::Parse(text);
    if (!entries)
        return;
    auto again = pixora::PrefsEntries::Parse(entries->Serialize());
    if (!again || !(*again == *entries))
        std::abort();
    (void)entries->Int("UserJoined");
    (void)entries->String("UserTokenData");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckEntries(bytes);

    static const pixora::PrefsCipher::Key key = [] {
        pixora::PrefsCipher::Key k{};
        for (size_t i = 0; i < k.size(); ++i)
            k[i] = static_cast<unsigned char>(i);
        return k;
    }();
    if (auto plain = pixora::PrefsCipher::Open(bytes, key))
        CheckEntries(*plain);
    // Sealing what was read must open to the same bytes.
    if (auto sealed = pixora::PrefsCipher::Seal(bytes, key)) {
        auto opened = pixora::PrefsCipher::Open(*sealed, key);
        if (!opened || *opened != bytes)
            std::abort();
    }
    return 0;
}
