#pragma once

#include "engine/Device.h"

namespace pixora {

// A device for tests: every answer is a field the test sets. Nothing touches
// the disk or the network. The culture starts as en_US, the screen at 1080 x 1920.
class FakeDevice : public Device {
public:
    FakeDevice();

    std::string UniqueIdentifier() override { return uniqueIdentifier; }
    std::string Model() override { return model; }
    std::string OperatingSystem() override { return operatingSystem; }
    NetworkReachability Reachability() override { return reachability; }
    int64_t UtcOffsetSeconds(int64_t) override { return utcOffsetSeconds; }

    std::string uniqueIdentifier = "fake-device-id";
    std::string model = "Fake Model";
    std::string operatingSystem = "FakeOS 1.0";
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    int64_t utcOffsetSeconds = 0;
};

} // namespace pixora
