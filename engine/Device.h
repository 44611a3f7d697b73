#pragma once

#include "engine/DeviceCulture.h"
#include "engine/DeviceRouteProbe.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pixora {

enum class DeviceType { Unknown, Handheld, Console, Desktop };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

std::string_view DeviceTypeName(DeviceType type);

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// What the game may ask about the machine it runs on. This class reads the
// desktop it runs on; tests use their own (tests/support), which answers from fields.
class Device {
public:
    // dataDirectory keeps the unique id between runs.
    explicit Device(std::filesystem::path dataDirectory);
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // A random id made on first use and kept in the data directory.
    virtual std::string UniqueIdentifier();
    virtual std::string Model();
    virtual std::string OperatingSystem();
    virtual NetworkReachability Reachability();
    // Seconds east of UTC of the local time zone at a Unix time.
    virtual int64_t UtcOffsetSeconds(int64_t unixSeconds);

    DeviceType Type() const { return type; }
    std::string_view TypeName() const { return DeviceTypeName(type); }
    // Desktop by default; a phone platform run sets Handheld.
    void SetType(DeviceType value) { type = value; }
    const DeviceCulture& Culture() const { return culture; }
    void SetCulture(DeviceCulture value) { culture = std::move(value); }
    // Set by the window (or the headless world) whenever its size changes.
    ScreenSize Screen() const { return screen; }
    void SetScreenSize(ScreenSize value) { screen = value; }
    // The game server whose route decides reachability.
    void SetServerAddress(std::string_view address) { routeProbe.SetServerAddress(address); }

    static constexpr std::string_view idFileName = "device_id";

private:
    std::filesystem::path dataDirectory;
    std::optional<std::string> uniqueId;
    DeviceType type = DeviceType::Desktop;
    DeviceCulture culture = DeviceCulture::FromEnvironment();
    ScreenSize screen;
    DeviceRouteProbe routeProbe;
};

} // namespace pixora
