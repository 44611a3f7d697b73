/*
 * Turns date-time text into fields, and fields into local time or display text. Parse walks the
 * text once with a shared position that the small readers advance, and accepts it only when
 * ReadZone finds nothing left over. ToLocal goes through Unix seconds: DaysFromCivil counts the
 * days, the zone and the device offset are applied, and FromUnix splits the sum back into fields.
 * Both calendar functions count years from 1 March, so a leap day is the last day of its year.
 */
#include "engine/DateTimeText.h"

#include <cstdio>

namespace pixora {
namespace {

// Reads exactly count digits at pos.
bool Digits(std::string_view text, size_t& pos, size_t count, int32_t& out) {
    if (pos + count > text.size())
        return false;
    int32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // Only a complete read gets here, so a failure leaves pos and out as they were.
    pos += count;
    out = value;
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

bool LeapYear(int32_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int32_t DaysInMonth(int32_t y, int32_t m) {
    static constexpr int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : days[m - 1];
}

// Succeeds only when the zone, if there is one, ends the text. With nothing left to read,
// zoneMinutes stays empty, which ToLocal takes as local time.
bool ReadZone(std::string_view text, size_t& pos, DateTimeText& out) {
    if (pos == text.size())
        return true;
    if (text[pos] == 'Z' || text[pos] == 'z') {
        ++pos;
        out.zoneMinutes = 0;
        return pos == text.size();
    }
    if (text[pos] != '+' && text[pos] != '-')
        return false;
    int32_t sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int32_t hours = 0, minutes = 0;
    if (!Digits(text, pos, 2, hours))
        return false;
    if (pos < text.size()) {
        // The result is ignored because the colon is optional: "+02:00" and "+0200" both give 120.
        Expect(text, pos, ':');
        if (!Digits(text, pos, 2, minutes))
            return false;
    }
    if (hours > 14 || minutes > 59 || pos != text.size())
        return false;
    // The sign covers the minutes too: "-01:30" gives -(60 + 30) = -90.
    out.zoneMinutes = sign * (hours * 60 + minutes);
    return true;
}

} // namespace

std::optional<DateTimeText> DateTimeText::Parse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    DateTimeText out;
    size_t pos = 0;
    if (!Digits(text, pos, 4, out.year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, out.month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, out.day))
        return std::nullopt;
    // The month must be checked before DaysInMonth runs, since that function indexes its table
    // with m - 1.
    if (out.month < 1 || out.month > 12 || out.day < 1 || out.day > DaysInMonth(out.year, out.month))
        return std::nullopt;
    // A date alone is complete: the time keeps its default of 00:00:00 and no zone is set.
    if (pos == text.size())
        return out;
    if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ')
        return std::nullopt;
    ++pos;
    if (!Digits(text, pos, 2, out.hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, out.minute))
        return std::nullopt;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!Digits(text, pos, 2, out.second))
            return std::nullopt;
        if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
            ++pos;
            // Fraction digits are checked but not stored, so "09.5" gives second 9. At least one
            // digit must follow the mark.
            size_t start = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
                ++pos;
            if (pos == start)
                return std::nullopt;
        }
    }
    if (out.hour > 23 || out.minute > 59 || out.second > 59 || !ReadZone(text, pos, out))
        return std::nullopt;
    return out;
}

int64_t DateTimeText::DaysFromCivil(int32_t year, int32_t month, int32_t day) {
    // Howard Hinnant's days_from_civil.
    int64_t y = year - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first: year -1 gives (-1 -
    // 399) / 400 = -1, which keeps yoe within 0 to 399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // March counts as month 0 and January as 10, so 1 January is day (153 * 10 + 2) / 5 = 306.
    int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

DateTimeText DateTimeText::FromUnix(int64_t unixSeconds) {
    // Rounds down before 1970 too: -1 gives day -1 and rest 86399, which is 23:59:59 on 31
    // December 1969.
    int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
    int64_t rest = unixSeconds - days * 86400;
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // era, 0 to 399.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    DateTimeText out;
    out.day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    out.month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in March, so they belong to the next civil
    // year.
    out.year = static_cast<int32_t>(yoe + era * 400 + (out.month <= 2 ? 1 : 0));
    out.hour = static_cast<int32_t>(rest / 3600);
    out.minute = static_cast<int32_t>(rest % 3600 / 60);
    out.second = static_cast<int32_t>(rest % 60);
    return out;
}

DateTimeText DateTimeText::ToLocal(const LocalOffset& offset) const {
    if (!zoneMinutes)
        return *this;
    // Subtracting the zone gives UTC: 18:05 at +02:00 becomes 16:05. The result carries no zone,
    // so a second ToLocal leaves it unchanged.
    int64_t unix = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second -
                   int64_t{*zoneMinutes} * 60;
    return FromUnix(unix + (offset ? offset(unix) : 0));
}

std::string DateTimeText::DayText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
    return text;
}

std::string DateTimeText::TimeText() const {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

} // namespace pixora
