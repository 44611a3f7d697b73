/*
 * Builds a culture from a POSIX locale name and formats numbers with its decimal separator.
 * FromEnvironment picks the variable and hands its value to FromLocale, which cuts the name into
 * language and territory, brings both to a fixed letter case and looks them up in the constant
 * tables. The language decides whether there is a culture at all; the territory only refines its
 * name and separator. FormatFixed then needs nothing but the separator stored in the object.
 */
#include "engine/DeviceCulture.h"

#include "engine/AsciiCase.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace pixora {
namespace {

// One row per language. The code must be in lower case, because FindLanguage compares it exactly
// with the lowered locale part.
struct Language {
    std::string_view code;
    std::string_view name;
    char decimalSeparator;
};

// Languages a phone offers most often, with the decimal separator their
// common number format uses.
constexpr std::array<Language, 51> languages = {{
    {"ar", "Arabic", '.'},    {"az", "Azerbaijani", ','}, {"be", "Belarusian", ','},
    {"bg", "Bulgarian", ','}, {"bn", "Bangla", '.'},      {"ca", "Catalan", ','},
    {"cs", "Czech", ','},     {"da", "Danish", ','},      {"de", "German", ','},
    {"el", "Greek", ','},     {"en", "English", '.'},     {"es", "Spanish", ','},
    {"et", "Estonian", ','},  {"eu", "Basque", ','},      {"fa", "Persian", '.'},
    {"fi", "Finnish", ','},   {"fil", "Filipino", '.'},   {"fr", "French", ','},
    {"ga", "Irish", '.'},     {"gl", "Galician", ','},    {"he", "Hebrew", '.'},
    {"hi", "Hindi", '.'},     {"hr", "Croatian", ','},    {"hu", "Hungarian", ','},
    {"hy", "Armenian", ','},  {"id", "Indonesian", ','},  {"is", "Icelandic", ','},
    {"it", "Italian", ','},   {"ja", "Japanese", '.'},    {"ka", "Georgian", ','},
    {"kk", "Kazakh", ','},    {"ko", "Korean", '.'},      {"lt", "Lithuanian", ','},
    {"lv", "Latvian", ','},   {"ms", "Malay", '.'},       {"nb", "Norwegian Bokmål", ','},
    {"nl", "Dutch", ','},     {"pl", "Polish", ','},      {"pt", "Portuguese", ','},
    {"ro", "Romanian", ','},  {"ru", "Russian", ','},     {"sk", "Slovak", ','},
    {"sl", "Slovenian", ','}, {"sr", "Serbian", ','},     {"sq", "Albanian", ','},
    {"sv", "Swedish", ','},   {"th", "Thai", '.'},        {"tr", "Turkish", ','},
    {"uk", "Ukrainian", ','}, {"vi", "Vietnamese", ','},  {"zh", "Chinese", '.'},
}};

// Codes are in capitals to match what Upper returns. A territory without a row is still accepted
// and shown by its code.
struct Territory {
    std::string_view code;
    std::string_view name;
};

// The search is linear, so the order of rows is free, but the array size must grow with each added
// row or the code will not compile.
constexpr std::array<Territory, 64> territories = {{
    {"AE", "United Arab Emirates"},
    {"AR", "Argentina"},
    {"AT", "Austria"},
    {"AU", "Australia"},
    {"BE", "Belgium"},
    {"BG", "Bulgaria"},
    {"BR", "Brazil"},
    {"BY", "Belarus"},
    {"CA", "Canada"},
    {"CH", "Switzerland"},
    {"CL", "Chile"},
    {"CN", "China"},
    {"CO", "Colombia"},
    {"CZ", "Czechia"},
    {"DE", "Germany"},
    {"DK", "Denmark"},
    {"EE", "Estonia"},
    {"EG", "Egypt"},
    {"ES", "Spain"},
    {"FI", "Finland"},
    {"FR", "France"},
    {"GB", "United Kingdom"},
    {"GR", "Greece"},
    {"HK", "Hong Kong SAR"},
    {"HR", "Croatia"},
    {"HU", "Hungary"},
    {"ID", "Indonesia"},
    {"IE", "Ireland"},
    {"IL", "Israel"},
    {"IN", "India"},
    {"IS", "Iceland"},
    {"IT", "Italy"},
    {"JP", "Japan"},
    {"KR", "Korea"},
    {"KZ", "Kazakhstan"},
    {"LT", "Lithuania"},
    {"LU", "Luxembourg"},
    {"LV", "Latvia"},
    {"MX", "Mexico"},
    {"MY", "Malaysia"},
    {"NL", "Netherlands"},
    {"NO", "Norway"},
    {"NZ", "New Zealand"},
    {"PE", "Peru"},
    {"PH", "Philippines"},
    {"PL", "Poland"},
    {"PT", "Portugal"},
    {"RO", "Romania"},
    {"RS", "Serbia"},
    {"RU", "Russia"},
    {"SA", "Saudi Arabia"},
    {"SE", "Sweden"},
    {"SG", "Singapore"},
    {"SI", "Slovenia"},
    {"SK", "Slovakia"},
    {"TH", "Thailand"},
    {"TR", "Türkiye"},
    {"TW", "Taiwan"},
    {"UA", "Ukraine"},
    {"US", "United States"},
    {"VE", "Venezuela"},
    {"VN", "Vietnam"},
    {"ZA", "South Africa"},
    {"AL", "Albania"},
}};

// Language and territory pairs whose number format differs from the language's.
struct SeparatorException {
    // Written in the same case as the tables above, lower for the language and capitals for the
    // territory, since both are compared exactly.
    std::string_view language;
    std::string_view territory;
    char decimalSeparator;
};

// A row wins over the language's own separator: "de" has a comma, yet "de" with "CH" gets a point.
constexpr std::array<SeparatorException, 8> separatorExceptions = {{
    {"de", "CH", '.'},
    {"it", "CH", '.'},
    {"es", "MX", '.'},
    {"es", "US", '.'},
    {"en", "ZA", ','},
    {"en", "DK", ','},
    {"en", "NL", ','},
    {"en", "DE", ','},
}};

// The pointer refers to the constant table, so it stays valid for the whole run. An unknown code
// gives null.
const Language* FindLanguage(std::string_view code) {
    for (const auto& language : languages) {
        if (language.code == code)
            return &language;
    }
    return nullptr;
}

// An empty result means the code has no row, and FromLocale then shows the code itself.
std::string_view TerritoryName(std::string_view code) {
    for (const auto& territory : territories) {
        if (territory.code == code)
            return territory.name;
    }
    return {};
}

// Both size limits are inclusive. Only ASCII letters pass, whatever the C locale says.
bool IsLetters(std::string_view text, size_t minSize, size_t maxSize) {
    if (text.size() < minSize || text.size() > maxSize)
        return false;
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// Changes ASCII letters only; other bytes pass through and are turned down later by IsLetters.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

} // namespace

// For example, "de_CH.UTF-8" is cut to "de_CH" and split into "de" and "CH". That gives the name
// "de-CH", the English name "German (Switzerland)" and a point as separator.
DeviceCulture DeviceCulture::FromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    // Without a separator split is npos, so substr takes the whole base as the language and the
    // territory stays empty.
    size_t split = base.find_first_of("_-");
    std::string language = AsciiLowered(base.substr(0, split));
    std::string territory = split == std::string_view::npos ? std::string() : Upper(base.substr(split + 1));
    // "C" is too short and "POSIX" too long to be a language code, so both end as the invariant
    // culture without a search.
    const Language* known = IsLetters(language, 2, 3) ? FindLanguage(language) : nullptr;
    if (!known)
        return Invariant();

    DeviceCulture culture;
    culture.name = language;
    culture.englishName = std::string(known->name);
    culture.decimalSeparator = known->decimalSeparator;
    // Anything but two letters is dropped rather than refused, so the language's name and
    // separator still hold.
    if (!IsLetters(territory, 2, 2))
        return culture; // a neutral culture: no country part
    culture.name += "-" + territory;
    std::string_view territoryName = TerritoryName(territory);
    // A territory outside the table keeps its code: "en_QA" gives "English (QA)".
    culture.englishName +=
        " (" + std::string(territoryName.empty() ? std::string_view(territory) : territoryName) + ")";
    // Must come after the language's separator has been set, because a match overwrites it.
    // Neutral cultures have returned by now and keep the language's own.
    for (const auto& exception : separatorExceptions) {
        if (exception.language == language && exception.territory == territory)
            culture.decimalSeparator = exception.decimalSeparator;
    }
    return culture;
}

DeviceCulture DeviceCulture::FromEnvironment() {
    for (const char* variable : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset. The first one with a value decides alone: LC_ALL=C
        // gives the invariant culture even when LANG names a known language.
        if (value && *value)
            return FromLocale(value);
    }
    return Invariant();
}

std::string DeviceCulture::FormatFixed(double value, int decimals) const {
    // Handled first because to_chars would write its own short forms, such as "inf" and "nan".
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    // to_chars ignores the C locale, so only decimalSeparator decides the format.
    char buffer[400];
    // The limit of 30 keeps the text within the buffer: the largest double has 309 digits before
    // the point, and with sign, point and 30 decimals that makes 341 characters. This is why the
    // result's error code needs no test.
    int precision = decimals < 0 ? 0 : (decimals > 30 ? 30 : decimals);
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    std::string text(buffer, result.ptr);
    // Fixed notation has no digit grouping, so the only point is the decimal one: 2.5 with one
    // decimal becomes "2,5" in German. With zero decimals there is no point to replace.
    for (char& c : text) {
        if (c == '.')
            c = decimalSeparator;
    }
    return text;
}

} // namespace pixora
