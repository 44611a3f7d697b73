/*
 * Checks what the device reports about itself: culture, stored identifier, type, screen and
 * network reachability. Culture and host parsing are pure text conversions and are tested with
 * tables. Identifier tests build several Device objects on one ScratchDirectory, because the file
 * there is the only thing they share. The last test covers the fake that stands in for a device
 * elsewhere, whose answers come from plain fields.
 */
#include "engine/Device.h"
#include "ScratchDirectory.h"
#include "engine/Log.h"
#include "tests/support/FakeDevice.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

TEST(DeviceCultureTest, EnglishNameAndDecimalSeparatorFromLocale) {
    struct Case {
        const char* locale;
        const char* name;
        const char* englishName;
        char separator;
    };
    // Encoding and modifier are dropped and letter case is normalised, so "EN_gb" becomes "en-GB".
    // The separator depends on the territory too: German uses a comma in Germany but a point in
    // Switzerland. An unknown language or a malformed code gives the invariant culture with an
    // empty name, whereas an unknown territory keeps its language.
    const Case cases[] = {
        {"en_US.UTF-8", "en-US", "English (United States)", '.'},
        {"de_DE", "de-DE", "German (Germany)", ','},
        {"de_CH.UTF-8", "de-CH", "German (Switzerland)", '.'},
        {"pt_BR.utf8", "pt-BR", "Portuguese (Brazil)", ','},
        {"sr_RS@latin", "sr-RS", "Serbian (Serbia)", ','},
        {"EN_gb", "en-GB", "English (United Kingdom)", '.'},
        {"fr", "fr", "French", ','},             // neutral: no country part
        {"es_QQ", "es-QQ", "Spanish (QQ)", ','}, // unknown territory keeps its code
        {"C", "", "Invariant Language (Invariant Country)", '.'},
        {"C.UTF-8", "", "Invariant Language (Invariant Country)", '.'},
        {"POSIX", "", "Invariant Language (Invariant Country)", '.'},
        {"", "", "Invariant Language (Invariant Country)", '.'},
        {"xx_YY", "", "Invariant Language (Invariant Country)", '.'},
        {"e1_US", "", "Invariant Language (Invariant Country)", '.'},
    };
    for (const auto& c : cases) {
        DeviceCulture culture = DeviceCulture::FromLocale(c.locale);
        EXPECT_EQ(culture.Name(), c.name) << c.locale;
        EXPECT_EQ(culture.EnglishName(), c.englishName) << c.locale;
        EXPECT_EQ(culture.DecimalSeparator(), c.separator) << c.locale;
    }
}

TEST(DeviceCultureTest, FormatsFixedDecimalsInItsNumberFormat) {
    DeviceCulture english = DeviceCulture::FromLocale("en_US");
    DeviceCulture german = DeviceCulture::FromLocale("de_DE");
    // 1080 / 1920 is 0.5625, which rounds to 0.56; 16 / 9 is 1.777..., which rounds up to 1.78.
    EXPECT_EQ(english.FormatFixed(1080.0f / 1920.0f, 2), "0.56");
    EXPECT_EQ(english.FormatFixed(16.0 / 9.0, 2), "1.78");
    EXPECT_EQ(german.FormatFixed(1080.0f / 1920.0f, 2), "0,56");
    // With no decimals asked for, the separator is left out as well.
    EXPECT_EQ(german.FormatFixed(-3.0, 0), "-3");
}

TEST(DeviceCultureTest, AllLocaleVariablesWinsOverLang) {
    // LANG stays set through the first two checks, so only LC_ALL decides between English and
    // German.
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    {
        ScopedEnv all("LC_ALL", "en_US.UTF-8");
        EXPECT_EQ(DeviceCulture::FromEnvironment().EnglishName(), "English (United States)");
    }
    // A null value unsets the variable. This is needed because the machine running the test may
    // have its own LC_ALL.
    ScopedEnv all("LC_ALL", nullptr);
    EXPECT_EQ(DeviceCulture::FromEnvironment().EnglishName(), "German (Germany)");
    ScopedEnv noLang("LANG", nullptr);
    // With both variables gone the culture is the invariant one, whose name is empty.
    EXPECT_EQ(DeviceCulture::FromEnvironment().Name(), "");
}

TEST(DeviceTest, UniqueIdIsMadeOnceAndKeptInTheDataDirectory) {
    ScratchDirectory dir;
    ScratchDirectory other;
    ScopedLogCapture capture;
    // The Device is a temporary, so the equal id read by the next one can only have come from the
    // directory.
    std::string id = Device(dir.Path()).UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Device(dir.Path()).UniqueIdentifier(), id);
    // A second directory on the same machine gets its own id, so the id belongs to the data
    // directory and not to the hardware.
    EXPECT_NE(Device(other.Path()).UniqueIdentifier(), id);
    // Making the first id is normal and goes unreported.
    EXPECT_TRUE(capture.Sink().Lines().empty());

    // A damaged id file is replaced once, with a log line.
    ScratchDirectory::WriteAll(dir / std::string(Device::idFileName), "not an id");
    std::string replaced = Device(dir.Path()).UniqueIdentifier();
    EXPECT_NE(replaced, id);
    // The replacement must have been saved: a third Device reads it back and the log still has
    // just one line.
    EXPECT_EQ(Device(dir.Path()).UniqueIdentifier(), replaced);
    EXPECT_EQ(capture.Sink().Lines().size(), 1u);
}

TEST(DeviceTest, DesktopDescribesItself) {
    ScratchDirectory dir;
    Device device(dir.Path());
    EXPECT_EQ(device.TypeName(), "Desktop");
    device.SetType(DeviceType::Handheld);
    EXPECT_EQ(device.TypeName(), "Handheld");
    // Model and system differ from machine to machine, so the test can only ask that they are not
    // empty.
    EXPECT_FALSE(device.Model().empty());
    EXPECT_FALSE(device.OperatingSystem().empty());
    device.SetScreenSize({1080, 2400});
    EXPECT_EQ(device.Screen(), (ScreenSize{1080, 2400}));
}

TEST(DeviceTest, LoopbackServerIsReachable) {
    ScratchDirectory dir;
    Device device(dir.Path());
    // No server is started, so the result cannot depend on anything listening. The three forms
    // cover a port, a host name and a bare address without a scheme.
    for (const char* address : {"http://127.0.0.1:8787/", "https://localhost:8443/api/", "127.0.0.2"}) {
        device.SetServerAddress(address);
        EXPECT_EQ(device.Reachability(), NetworkReachability::ReachableViaLocalAreaNetwork) << address;
    }
}

TEST(DeviceRouteProbeTest, HostOfAnAddress) {
    struct Case {
        const char* address;
        const char* host;
    };
    // Scheme, user info, port and path are cut off and the host is put in lower case. Brackets
    // protect the colons of an IPv6 address from being read as a port, and a bracket left open
    // gives an empty host.
    const Case cases[] = {
        {"http://127.0.0.1:8787/", "127.0.0.1"},
        {"https://Game.Example.COM/api/v1?x=1", "game.example.com"},
        {"https://user:pw@host.example:443/", "host.example"},
        {"http://[::1]:8787/", "::1"},
        {"[fe80::1]", "fe80::1"},
        {"host.example", "host.example"},
        {"http://[::1", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceRouteProbe::HostOf(c.address), c.host) << c.address;
}

TEST(FakeDeviceTest, AnswersFromItsFields) {
    FakeDevice device;
    device.reachability = NetworkReachability::NotReachable;
    device.uniqueIdentifier = "id-1";
    EXPECT_EQ(device.Reachability(), NetworkReachability::NotReachable);
    EXPECT_EQ(device.UniqueIdentifier(), "id-1");
    // Culture and screen were not set, so these are the fake's defaults, which other tests may
    // lean on.
    EXPECT_EQ(device.Culture().EnglishName(), "English (United States)");
    EXPECT_EQ(device.Screen(), (ScreenSize{1080, 1920}));
}

} // namespace
} // namespace pixora
