/*
 * Gives the fake device its starting culture and screen size.
 */
#include "tests/support/FakeDevice.h"

namespace pixora {

FakeDevice::FakeDevice() : Device({}) {
    SetCulture(DeviceCulture::FromLocale("en_US.UTF-8"));
    SetScreenSize({1080, 1920});
}

} // namespace pixora
