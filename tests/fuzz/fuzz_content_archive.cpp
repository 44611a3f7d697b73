// The content archive unpacker on any bytes: whatever it accepts or refuses,
// nothing may land outside the folder it unpacks into. The folder sits one
// level inside a scratch folder; anything beside it is an escape.
#include "sdk/content/ArchiveUnpacker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Made on first use, removed when the program ends.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "pixora-fuzz-archive-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& Scratch() {
    static const ScratchFolder scratch;
    return scratch.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dest = Scratch() / "dest";
    std::error_code ec;
    fs::remove_all(dest, ec);
    fs::create_directories(dest, ec);
    std::string error;
    pixora::ArchiveUnpacker::Limits limits;
    limits.maxBytes = 1 << 20;
    limits.maxEntries = 64;
    (void)pixora::ArchiveUnpacker::Unpack(std::string_view(reinterpret_cast<const char*>(data), size), dest,
                                          error, limits);
    for (const fs::directory_entry& entry : fs::directory_iterator(Scratch(), ec))
        if (entry.path() != dest)
            std::abort();
    fs::remove_all(dest, ec);
    return 0;
}
