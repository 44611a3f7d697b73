/*
 * Answers questions about the Linux machine from system files, uname, the time zone data and a
 * route probe. The unique id is the one answer with state: it is looked up in memory, then in its
 * file, and made anew only when both fail. The other answers are read again on each call and fall
 * back to a plain value when a source gives nothing.
 */
#include "engine/Device.h"

#include "engine/TrimSpace.h"

#include "engine/Log.h"
#include "engine/prefs/AtomicFile.h"

#include <ctime>
#include <fstream>
#include <sodium.h>
#include <sys/utsname.h>

namespace pixora {
namespace {

constexpr size_t idLength = 32;

// Accepts just the form NewId writes, 32 lower-case hex digits. Anything else, capitals included,
// makes UniqueIdentifier replace the stored id.
bool IsValidId(std::string_view id) {
    if (id.size() != idLength)
        return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::string NewId() {
    unsigned char bytes[idLength / 2];
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0)
        return std::string(idLength, '0');
    randombytes_buf(bytes, sizeof bytes);
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    // Each byte gives two digits, high half first, so 16 bytes fill idLength exactly.
    for (unsigned char b : bytes) {
        id += digits[b >> 4];
        id += digits[b & 15];
    }
    return id;
}

// A file that cannot be opened gives an empty string, which Model takes as its cue to fall back.
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return std::string(TrimSpace(line));
}

std::string OsReleasePrettyName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    const std::string key = "PRETTY_NAME=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = std::string(TrimSpace(std::string_view(line).substr(key.size())));
        // Removes one matching pair of quotes. The size test keeps a lone quote, which is both
        // front and back, from counting as a pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

std::string_view DeviceTypeName(DeviceType type) {
    switch (type) {
    case DeviceType::Handheld:
        return "Handheld";
    case DeviceType::Console:
        return "Console";
    case DeviceType::Desktop:
        return "Desktop";
    case DeviceType::Unknown:
        break;
    }
    // Reached for Unknown and for a value outside the enumerators.
    return "Unknown";
}

Device::Device(std::filesystem::path dataDirectory) : dataDirectory(std::move(dataDirectory)) {}

std::string Device::UniqueIdentifier() {
    if (uniqueId)
        return *uniqueId;
    std::filesystem::path file = dataDirectory / idFileName;
    // An empty data directory means no storage: the id is neither read nor written and lasts as
    // long as this object.
    if (!dataDirectory.empty()) {
        auto read = AtomicFile::Read(file, 256);
        std::string stored = std::string(TrimSpace(read.bytes));
        if (read.status == AtomicFile::ReadStatus::Ok && IsValidId(stored)) {
            uniqueId = stored;
            return *uniqueId;
        }
        // A missing file is the normal first run and stays silent. A failed read or a malformed id
        // is logged before it is replaced.
        if (read.status != AtomicFile::ReadStatus::Missing)
            Log::Warning("Device: the id file " + file.string() + " is unreadable; a new id replaces it");
    }
    uniqueId = NewId();
    std::string error;
    // A failed write does not fail the call, because uniqueId already holds the id. Mode 0600 lets
    // only the owner read the file.
    if (!dataDirectory.empty() && !AtomicFile::Write(file, *uniqueId + "\n", 0600, error))
        Log::Warning("Device: cannot keep the device id (" + error + "); it lasts for this run only");
    return *uniqueId;
}

std::string Device::Model() {
    std::string product = FirstLine("/sys/class/dmi/id/product_name");
    if (!product.empty())
        return product;
    utsname names{};
    // Without a product name the processor type stands in, as in "PC (x86_64)".
    if (uname(&names) == 0)
        return std::string("PC (") + names.machine + ")";
    return "PC";
}

std::string Device::OperatingSystem() {
    utsname names{};
    std::string kernel = uname(&names) == 0 ? std::string(names.sysname) + " " + names.release : "Linux";
    std::string pretty = OsReleasePrettyName();
    return pretty.empty() ? kernel : pretty + ", " + kernel;
}

int64_t Device::UtcOffsetSeconds(int64_t unixSeconds) {
    std::time_t at = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&at, &local))
        return 0;
    // The offset includes daylight saving time in force at that moment, so it must be asked for
    // each time rather than kept.
    return local.tm_gmtoff;
}

NetworkReachability Device::Reachability() {
    // A desktop has no carrier network: any route counts as the local network.
    return routeProbe.HasRoute() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                 : NetworkReachability::NotReachable;
}

} // namespace pixora
