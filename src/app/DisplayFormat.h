#pragma once
// How the viewer shows speeds, distances, clock times and dates: one object that every pane,
// overlay, printed sheet and export asks, so a choice in the settings reaches them all.
// Values stay in SI units (km/h, metres) everywhere else; only their texts change.

#include <string>

#include "platform/LocaleDate.h"
#include "platform/SystemTime.h"

namespace dl {

// Values as stored in the viewer settings (section "DISPLAY").
enum class SpeedUnit { Kmh = 0, Mph = 1 };
enum class DistanceUnit { Km = 0, Miles = 1 };
enum class ClockHours { TwentyFour = 24, Twelve = 12 };
enum class DateOrder { Recorder = 0, Locale = 1 };

inline constexpr double kKmPerMile = 1.609344;
inline constexpr double kMetresPerFoot = 0.3048;

// A speed typed in a unit as whole km/h, as the searches take it (km/h: the whole part as
// typed; mph: the nearest whole km/h).
int kmhOfTypedSpeed(double typed, SpeedUnit unit);
// A whole-number speed carried over from one unit to another, rounded.
int speedInUnit(int value, SpeedUnit from, SpeedUnit to);

class DisplayFormat {
  public:
    SpeedUnit speedUnit = SpeedUnit::Kmh;
    DistanceUnit distanceUnit = DistanceUnit::Km;
    ClockHours clock = ClockHours::TwentyFour;
    DateOrder dateOrder = DateOrder::Recorder;
    // The desktop's date pattern, used when dateOrder is Locale (the settings read it from
    // the locale at start-up).
    LocaleDatePattern localeDate;

    // Every unit metric or every unit imperial; clock and date stay as they are.
    void setUnits(bool imperial);
    bool imperialSpeed() const { return speedUnit == SpeedUnit::Mph; }

    // A speed in the chosen unit, and rounded as the panes show it (value + 0.5, truncated).
    double speedOf(double speedKmh) const;
    int roundedSpeed(double speedKmh) const;
    // "km/h" or "mph".
    const char* speedUnitText() const;
    // "45 mph".
    std::string speedText(double speedKmh) const;

    // A distance in km or miles: "12.3 km", "7.6 mi".
    std::string distanceText(double metres) const;
    // A height in metres or feet with one decimal: "35.0 m", "114.8 ft".
    std::string heightText(double metres) const;

    // The date in the recorder's order (year first, with recorderSeparator) or the locale's.
    std::string dateText(const SYSTEMTIME& time, const std::string& recorderSeparator = ".") const;
    // "14:05:09" or "02:05:09" (without the AM/PM of a 12-hour clock).
    std::string clockDigits(const SYSTEMTIME& time, const std::string& separator = ":") const;
    // " AM" or " PM" on a 12-hour clock, else empty.
    std::string meridiem(const SYSTEMTIME& time) const;
    // "14:05:09" or "02:05:09 PM"; with hundredths "14:05:09 .45" or "02:05:09 .45 PM".
    std::string clockText(const SYSTEMTIME& time, const std::string& separator = ":",
                          bool hundredths = false) const;
    // Date and clock with dateGap between them.
    std::string stampText(const SYSTEMTIME& time, const std::string& dateGap = " ") const;
};

}  // namespace dl
