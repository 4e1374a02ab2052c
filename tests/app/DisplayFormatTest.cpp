/*
 * Checks that the settings file's DISPLAY section decides how stamps, clocks, speeds, distances
 * and heights read, whatever the process locale, and that chosen formats survive a write and a
 * reload. Each table row writes a settings file into a temporary program folder, switches the C
 * locale, loads ViewerSettings and compares every text. Other tests cover the twelve-hour clock
 * around midnight and noon, and how datePatternOf reads a locale's date format.
 */
#include "app/DisplayFormat.h"

#include <gtest/gtest.h>

#include <clocale>

#include "app/ViewerSettings.h"
#include "common/TestSupport.h"
#include "platform/ProfileFile.h"

namespace dl {
namespace {

using test::ScopedEnv;
using test::TempDir;

// What the settings file says, under which desktop locale, and what every text then reads.
struct FormatCase {
    // Becomes the row's test name through the suite's name generator.
    const char* name;
    const char* locale;
    const char* display;  // the settings file's "DISPLAY" section
    const char* stamp;    // of 2012-05-01 00:05:09.450
    const char* overlayClock;
    const char* speed;     // of 100 km/h
    const char* distance;  // of 12.5 km
    const char* height;    // of 35 m
};

class DisplayFormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DisplayFormatTable, TheSettingsFileDecidesEveryText) {
    const FormatCase& row = GetParam();
    TempDir program, config;
    // Points XDG_CONFIG_HOME at an empty temporary folder, so each row starts from an empty config
    // home.
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
    ScopedEnv locale("LC_ALL", row.locale);
    // The viewer's process runs in the desktop's locale (decimal comma under de_DE).
    const std::string previous = setlocale(LC_ALL, nullptr);
    // If the locale is not installed on the machine, the row fails instead of running under the
    // wrong locale.
    ASSERT_NE(setlocale(LC_ALL, row.locale), nullptr) << row.locale << " is not installed";
    test::writeFile(program.file("rovududo.ini"), std::string("[DISPLAY]\n") + row.display);
    const DisplayFormat format = ViewerSettings::load(program.path()).display;
    // SYSTEMTIME fields run year, month, day of week, day, hour, minute, second and milliseconds:
    // Tuesday 2012-05-01 at 00:05:09.450.
    const SYSTEMTIME t{2012, 5, 2, 1, 0, 5, 9, 450};
    EXPECT_EQ(format.stampText(t), row.stamp);
    EXPECT_EQ(format.clockText(t, ":", true), row.overlayClock);
    EXPECT_EQ(format.speedText(100), row.speed);
    EXPECT_EQ(format.distanceText(12500), row.distance);
    EXPECT_EQ(format.heightText(35), row.height);
    // Puts back the saved locale so that later tests run under the one the process had.
    setlocale(LC_ALL, previous.c_str());
}

// In these rows 100 km/h reads 62 mph, 12.5 km reads 7.8 mi and 35 m reads 114.8 ft. The overlay
// clock's .45 is 450 ms in hundredths, and the de_DE rows still use a decimal point.
INSTANTIATE_TEST_SUITE_P(
    Settings, DisplayFormatTable,
    testing::Values(
        FormatCase{"NoSectionIsMetricAndTheRecorders", "en_US.UTF-8", "", "2012.05.01 00:05:09",
                   "00:05:09 .45", "100 km/h", "12.5 km", "35.0 m"},
        FormatCase{"ImperialUsDesktop", "en_US.UTF-8",
                   "SpeedUnit=1\nDistanceUnit=1\nClockHours=12\nDateOrder=1\n",
                   "05/01/2012 12:05:09 AM", "12:05:09 .45 AM", "62 mph", "7.8 mi", "114.8 ft"},
        FormatCase{"GermanDesktopKeepsDecimalPoints", "de_DE.UTF-8",
                   "SpeedUnit=1\nDistanceUnit=1\nClockHours=24\nDateOrder=1\n",
                   "01.05.2012 00:05:09", "00:05:09 .45", "62 mph", "7.8 mi", "114.8 ft"},
        FormatCase{"GermanDesktopRecorderOrder", "de_DE.UTF-8",
                   "SpeedUnit=0\nDistanceUnit=0\nClockHours=12\nDateOrder=0\n",
                   "2012.05.01 12:05:09 AM", "12:05:09 .45 AM", "100 km/h", "12.5 km", "35.0 m"},
        // Values the viewer never writes keep the defaults.
        FormatCase{"UnknownValuesKeepTheDefaults", "de_DE.UTF-8",
                   "SpeedUnit=7\nDistanceUnit=-1\nClockHours=13\nDateOrder=x\n",
                   "2012.05.01 00:05:09", "00:05:09 .45", "100 km/h", "12.5 km", "35.0 m"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// Hour 0 reads 12 AM and hour 12 reads 12 PM; these expectations show clockText with one argument
// giving no fraction.
TEST(DisplayFormat, TwelveHourClockAroundNoonAndMidnight) {
    DisplayFormat format;
    format.clock = ClockHours::Twelve;
    auto at = [&](int hour) {
        return format.clockText(SYSTEMTIME{2012, 5, 2, 1, uint16_t(hour), 0, 0, 0});
    };
    EXPECT_EQ(at(0), "12:00:00 AM");
    EXPECT_EQ(at(11), "11:00:00 AM");
    EXPECT_EQ(at(12), "12:00:00 PM");
    EXPECT_EQ(at(23), "11:00:00 PM");
}

// setUnits(true) switches both speed and distance to imperial, each stored as 1; the twelve-hour
// clock is stored as 12 and the locale date order as 1.
TEST(DisplayFormat, ChoicesWrittenAreReadBack) {
    TempDir program, config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
    ViewerSettings settings = ViewerSettings::load(program.path());
    DisplayFormat chosen;
    chosen.setUnits(true);
    chosen.clock = ClockHours::Twelve;
    chosen.dateOrder = DateOrder::Locale;
    ASSERT_TRUE(settings.setDisplayFormat(chosen));
    ProfileFile file = ProfileFile::load(settings.settingsFile());
    EXPECT_EQ(file.getInt("DISPLAY", "SpeedUnit", -1), 1);
    EXPECT_EQ(file.getInt("DISPLAY", "DistanceUnit", -1), 1);
    EXPECT_EQ(file.getInt("DISPLAY", "ClockHours", -1), 12);
    EXPECT_EQ(file.getInt("DISPLAY", "DateOrder", -1), 1);
    const DisplayFormat read = ViewerSettings::load(program.path()).display;
    EXPECT_EQ(read.speedUnit, SpeedUnit::Mph);
    EXPECT_EQ(read.distanceUnit, DistanceUnit::Miles);
    EXPECT_EQ(read.clock, ClockHours::Twelve);
    EXPECT_EQ(read.dateOrder, DateOrder::Locale);
}

struct PatternCase {
    const char* format;
    const char* order;
    char separator;
};
class DatePatternTable : public ::testing::TestWithParam<PatternCase> {};

// datePatternOf reduces a strftime-style format to its field order and separator.
TEST_P(DatePatternTable, OrderAndSeparatorOfTheLocalesFormat) {
    const LocaleDatePattern pattern = datePatternOf(GetParam().format);
    EXPECT_EQ(pattern.order, GetParam().order);
    EXPECT_EQ(pattern.separator, GetParam().separator);
}

// %D and %F count as their expansions, and the E and O modifiers are passed over before the field
// letter, so %Ey-%Om-%d still reads as YMD with '-'.
INSTANTIATE_TEST_SUITE_P(
    Formats, DatePatternTable,
    testing::Values(PatternCase{"%m/%d/%Y", "MDY", '/'}, PatternCase{"%d.%m.%Y", "DMY", '.'},
                    PatternCase{"%D", "MDY", '/'}, PatternCase{"%F", "YMD", '-'},
                    PatternCase{"%d/%m/%y", "DMY", '/'}, PatternCase{"%Ey-%Om-%d", "YMD", '-'},
                    // A multi-byte mark between the fields: the order with a point.
                    PatternCase{"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "YMD", '.'},
                    // Not a date: the recorder's own order.
                    PatternCase{"%H:%M", "YMD", '.'}, PatternCase{"", "YMD", '.'},
                    PatternCase{"%d%", "YMD", '.'}));

}  // namespace
}  // namespace dl
