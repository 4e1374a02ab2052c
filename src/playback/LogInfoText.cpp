/*
 * Builds the label and value texts for the log information pane and the image-information panel
 * from a PositionInfo. Labels are looked up in the language table under "GUI", with the English
 * text as fallback. Angles go through toDms, and values that are missing are shown as dashes in
 * the same layout. The pane uses typographic quote signs and zero-padded seconds, while the panel
 * uses ASCII quotes and unpadded seconds.
 */
#include "playback/LogInfoText.h"

#include <cmath>
#include <cstdio>

#include "platform/CFormat.h"

namespace dl {

namespace {

// The ring, right single quote and right double quote signs of the latitude and longitude rows.
constexpr const char* kDegreeSign = "\u02DA";
constexpr const char* kMinuteSign = "\u2019";
constexpr const char* kSecondSign = "\u201D";

// A missing time keeps the row and shows the dashed date pattern in place of a stamp.
std::string clockText(const std::optional<SYSTEMTIME>& time, const DisplayFormat& format) {
    if (!time) return ": ----.--.-- --:--:--";
    return ": " + format.stampText(*time);
}

// degreeDigits zero-pads the degrees: 2 for latitude, 3 for longitude. %05.2f pads the seconds to
// five characters, so 35, 41, 5.5 and N give "35˚ 41’ 05.50” N".
std::string angleText(const Dms& dms, int degreeDigits) {
    char degrees[8], minutes[8], seconds[16];
    snprintf(degrees, sizeof degrees, "%.*d", degreeDigits, dms.degrees);
    snprintf(minutes, sizeof minutes, "%.2d", dms.minutes);
    snprintf(seconds, sizeof seconds, "%05.2f", dms.seconds);
    return std::string("  ") + degrees + kDegreeSign + " " + minutes + kMinuteSign + " " + seconds +
           kSecondSign + " " + dms.hemisphere;
}

// Keeps the layout of angleText, with dashes and a fixed hemisphere letter, so the rows keep their
// shape while GPS is invalid.
std::string noAngleText(int degreeDigits, char hemisphere) {
    return std::string("  ") + std::string(degreeDigits, '-') + kDegreeSign + " --" + kMinuteSign +
           " --.--" + kSecondSign + " " + hemisphere;
}

}  // namespace

// Example: 35.6895 gives 12848220 hundredths; /360000 = 35 degrees; /6000 = 2141, %60 = 41
// minutes; %6000 = 2220, that is 22.20 seconds. A seconds value that would round to 60.00 carries
// into the minutes instead. -0.0 is not below 0, so it takes the positive letter.
Dms toDms(double decimalDeg, char positive, char negative) {
    Dms dms;
    dms.hemisphere = decimalDeg < 0 ? negative : positive;
    double value = std::fabs(decimalDeg);
    // Work in hundredths of a second so that rounding never shows 60 seconds.
    long long hundredths = std::llround(value * 360000.0);
    dms.degrees = static_cast<int>(hundredths / 360000);
    dms.minutes = static_cast<int>(hundredths / 6000 % 60);
    dms.seconds = (hundredths % 6000) / 100.0;
    return dms;
}

// The cast truncates toward zero: 59.5 gives 60, 59.49 gives 59, and -0.7 gives 0.
int roundedSpeed(float speedKmh) {
    return static_cast<int>(speedKmh + 0.5f);
}

std::vector<InfoRow> logInfoRows(const PositionInfo& p, const LanguageTable& texts,
                                 const DisplayFormat& format) {
    auto label = [&](const char* key, const char* text) { return texts.text("GUI", key, text); };
    std::vector<InfoRow> rows;
    // Event and any other kind, None included, fall to the EVENT label.
    switch (p.entryKind) {
        case LoadedKind::Normal:
            rows.push_back({label("NormalFile", "NORMAL File"), ": " + p.entryName});
            break;
        case LoadedKind::Memo:
            rows.push_back({label("MemoFile", "MEMO File"), ": " + p.entryName});
            break;
        case LoadedKind::Log:
            rows.push_back({label("LogFile", "LOG File"), ": " + p.entryName});
            break;
        default:
            rows.push_back({label("EventFile", "EVENT File"), ": " + p.entryName});
            break;
    }
    rows.push_back({label("RecorderClock", "Recorder Time"), clockText(p.recorderTime, format)});
    // gpsTime is ignored unless gpsValid, so a stale GPS stamp is shown as dashes.
    rows.push_back(
        {label("GPSClock", "GPS Time"), clockText(p.gpsValid ? p.gpsTime : std::nullopt, format)});
    if (p.gpsValid) {
        rows.push_back(
            {label("Latitude", "Latitude"), angleText(toDms(p.latitudeDeg, 'N', 'S'), 2)});
        rows.push_back(
            {label("Longitude", "Longitude"), angleText(toDms(p.longitudeDeg, 'E', 'W'), 3)});
        rows.push_back({label("LogInfoSpeedGps", "Speed"),
                        ": " + format.speedText(p.speedKmh) + " [" +
                            (p.headingDeg ? CourseName(*p.headingDeg, texts) : "-") + "]"});
    } else {
        rows.push_back({label("Latitude", "Latitude"), noAngleText(2, 'N')});
        rows.push_back({label("Longitude", "Longitude"), noAngleText(3, 'E')});
        rows.push_back({label("LogInfoSpeedGps", "Speed"), ": - [-]"});
    }
    // The clock-check and time-note rows are added last and only when their text is non-empty, so
    // the row count varies from 6 to 8.
    if (!p.clockCheck.empty())
        rows.push_back({label("ClockCheck", "Clock against GPS"), ": " + p.clockCheck});
    if (!p.timeNote.empty()) rows.push_back({label("TimesShown", "Times"), ": " + p.timeNote});
    return rows;
}

// Example: latitude 35.6895 gives "GPS 35 ° 41' 22.20" N". The seconds use %.2f without padding,
// so 5.5 shows as "5.50", unlike the pane.
ImgInfoLines imgInfoLines(int speedKmh, double latitudeDeg, double longitudeDeg,
                          const LanguageTable& texts, const DisplayFormat& format) {
    ImgInfoLines lines;
    lines.speed = texts.text("GUI", "Speed", "Speed") + " : " + format.speedText(speedKmh);
    Dms lat = toDms(latitudeDeg, 'N', 'S');
    Dms lon = toDms(longitudeDeg, 'E', 'W');
    // The degree sign in UTF-8 stands where the format has its %c.
    lines.latitude = formatC("GPS %.2d \u00B0 %.2d' %.2f\" %c", lat.degrees, lat.minutes,
                             lat.seconds, lat.hemisphere);
    lines.longitude = formatC("     %.3d \u00B0 %.2d' %.2f\" %c", lon.degrees, lon.minutes,
                              lon.seconds, lon.hemisphere);
    return lines;
}

}  // namespace dl
