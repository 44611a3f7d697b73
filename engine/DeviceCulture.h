#pragma once

#include <string>
#include <string_view>

namespace pixora {

// The device's culture as the game reads it: an English display name such as
// "English (United States)" and the number format's decimal separator. Built
// from a POSIX locale name ("de_DE.UTF-8"); "C", "POSIX", an empty name and an
// unknown language give the invariant culture.
class DeviceCulture {
public:
    DeviceCulture() = default;

    static DeviceCulture FromLocale(std::string_view locale);
    // LC_ALL when set, else LANG: one culture decides names and numbers alike.
    static DeviceCulture FromEnvironment();
    static DeviceCulture Invariant() { return DeviceCulture(); }

    // "en-US", "de", or empty for the invariant culture.
    const std::string& Name() const { return name; }
    const std::string& EnglishName() const { return englishName; }
    char DecimalSeparator() const { return decimalSeparator; }
    // value with exactly decimals digits after the separator, rounded.
    std::string FormatFixed(double value, int decimals) const;

private:
    std::string name;
    std::string englishName = "Invariant Language (Invariant Country)";
    char decimalSeparator = '.';
};

} // namespace pixora
