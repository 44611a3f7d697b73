// The config reader: any text as a defaults layer and as a user layer, then
// typed reads of paths the client uses. Nothing may crash or throw.
#include "engine/Config.h"
#include "engine/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        pixora::Log::ClearSinks();
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pixora::Config config;
    config.AddText(text, "fuzz-defaults", false);
    config.AddText(text, "fuzz-user", true);
    config.SetEnvironment({{"PIXORA_TIMINGS_RETRIES", std::string(text.substr(0, 24))}});
    for (const char* path :
         {"server.base_url", "timings.retries", "app", "a.b.c", "links[0]", "", ".", "x..y"}) {
        (void)config.Has(path);
        (void)config.GetString(path);
        (void)config.GetInt(path);
        (void)config.GetDouble(path);
        (void)config.GetBool(path);
        (void)config.GetSecret(path);
    }
    return 0;
}
