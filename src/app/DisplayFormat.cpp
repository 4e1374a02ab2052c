/*
 * Formats SI values and SYSTEMTIME fields as text through formatC, with the units, clock and date
 * order taken from the public fields. speedText builds on roundedSpeed and speedUnitText.
 * stampText joins dateText and clockText. clockText adds hundredths and the meridiem to
 * clockDigits. The free functions convert typed or stored speeds between units.
 */
#include "app/DisplayFormat.h"

#include <cmath>

#include "platform/CFormat.h"

namespace dl {

int kmhOfTypedSpeed(double typed, SpeedUnit unit) {
    // Mph goes to the nearest km/h, so 30 mph is 48.28 km/h and gives 48. Km/h is only truncated,
    // so 49.9 gives 49.
    if (unit == SpeedUnit::Mph) return int(std::lround(typed * kKmPerMile));
    return static_cast<int>(typed);
}

int speedInUnit(int value, SpeedUnit from, SpeedUnit to) {
    if (from == to) return value;
    // Each step rounds, so a round trip can drift: 49 km/h gives 30.45 mph, which rounds to 30,
    // and 30 mph gives 48.28 km/h, which rounds to 48.
    return int(std::lround(to == SpeedUnit::Mph ? value / kKmPerMile : value * kKmPerMile));
}

void DisplayFormat::setUnits(bool imperial) {
    speedUnit = imperial ? SpeedUnit::Mph : SpeedUnit::Kmh;
    distanceUnit = imperial ? DistanceUnit::Miles : DistanceUnit::Km;
}

double DisplayFormat::speedOf(double speedKmh) const {
    return imperialSpeed() ? speedKmh / kKmPerMile : speedKmh;
}

int DisplayFormat::roundedSpeed(double speedKmh) const {
    // Adding 0.5 before truncating rounds halves up for positive speeds; 44.5 gives 45.
    return static_cast<int>(speedOf(speedKmh) + 0.5);
}

const char* DisplayFormat::speedUnitText() const {
    return imperialSpeed() ? "mph" : "km/h";
}

std::string DisplayFormat::speedText(double speedKmh) const {
    return formatC("%d %s", roundedSpeed(speedKmh), speedUnitText());
}

std::string DisplayFormat::distanceText(double metres) const {
    if (distanceUnit == DistanceUnit::Miles)
        return formatC("%.1f mi", metres / 1000.0 / kKmPerMile);
    return formatC("%.1f km", metres / 1000.0);
}

std::string DisplayFormat::heightText(double metres) const {
    if (distanceUnit == DistanceUnit::Miles) return formatC("%.1f ft", metres / kMetresPerFoot);
    return formatC("%.1f m", metres);
}

std::string DisplayFormat::dateText(const SYSTEMTIME& t,
                                    const std::string& recorderSeparator) const {
    // Recorder order is always year, month, day, with a four-digit year and two-digit month and
    // day.
    if (dateOrder == DateOrder::Recorder)
        return formatC("%.4d%s%.2d%s%.2d", t.wYear, recorderSeparator.c_str(), t.wMonth,
                       recorderSeparator.c_str(), t.wDay);
    std::string text;
    // Fields follow the letters of the locale pattern. Any letter other than Y or M prints the
    // day.
    for (char field : localeDate.order) {
        if (!text.empty()) text += localeDate.separator;
        text += field == 'Y'   ? formatC("%.4d", t.wYear)
                : field == 'M' ? formatC("%.2d", t.wMonth)
                               : formatC("%.2d", t.wDay);
    }
    return text;
}

std::string DisplayFormat::clockDigits(const SYSTEMTIME& t, const std::string& separator) const {
    int hour = t.wHour;
    // Hours 0 and 12 both show as 12, so 00:30 reads 12:30 AM and 13:05 reads 01:05 PM.
    if (clock == ClockHours::Twelve) hour = hour % 12 == 0 ? 12 : hour % 12;
    return formatC("%.2d%s%.2d%s%.2d", hour, separator.c_str(), t.wMinute, separator.c_str(),
                   t.wSecond);
}

std::string DisplayFormat::meridiem(const SYSTEMTIME& t) const {
    if (clock != ClockHours::Twelve) return {};
    return t.wHour < 12 ? " AM" : " PM";
}

std::string DisplayFormat::clockText(const SYSTEMTIME& t, const std::string& separator,
                                     bool hundredths) const {
    std::string text = clockDigits(t, separator);
    // Hundredths truncate the milliseconds, so 456 ms gives .45.
    if (hundredths) text += formatC(" .%.2d", t.wMilliseconds / 10);
    return text + meridiem(t);
}

std::string DisplayFormat::stampText(const SYSTEMTIME& time, const std::string& dateGap) const {
    // dateText uses its default "." separator here and clockText its default ":".
    return dateText(time) + dateGap + clockText(time);
}

}  // namespace dl
