// drivlook-cli clock: the recorder's time zone and clock error measured from the GPS time
// of sample logs written with a known zone and clock error.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

// One recorder to simulate and what the clock command must report for it; name also becomes the
// test's name.
struct ClockCase {
    const char* name;
    const char* timeZone;  // POSIX TZ of the recorder's zone
    int hour, minute, second;
    // Seconds the recorder's clock runs ahead of GPS time, negative when behind; the command must
    // report it in milliseconds, so 75 becomes 75000.
    int clockErrorSeconds;
    const char* zone;
    // The zone's offset from UTC in minutes, matching zone: +09:00 is 540 and -03:30 is -210.
    int zoneMinutes;
    bool warning;
};

class ClockCommand : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockCommand, MeasuresTheZoneAndTheClockError) {
    const ClockCase& c = GetParam();
    test::TempDir card, config;
    // The test process takes the recorder's zone so that makeLocalTime reads the hour, minute and
    // second as local time there; the CLI is given the same TZ below.
    test::setTimeZone(c.timeZone);
    samplecard::CardPlan plan;
    // One 60 s log starting on 2010-12-31 at the case's local time; the cases at 23:59:30 and
    // 23:59:40 run past midnight into the next year.
    plan.logs.push_back(
        {.entryNumber = 1,
         .start = samplecard::makeLocalTime(2010, 12, 31, c.hour, c.minute, c.second),
         .durationSeconds = 60,
         .clockErrorSeconds = c.clockErrorSeconds});
    ASSERT_TRUE(samplecard::writeCard(card.path(), plan, {}));

    std::string env = "XDG_CONFIG_HOME=" + config.path() + " TZ=" + c.timeZone;
    test::CliResult result = test::runCli(
        env, {"--program-folder", DRIVLOOK_PROGRAM_DIR, "clock", card.path(), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json log = nlohmann::json::parse(result.out)["logs"].at(0);
    EXPECT_TRUE(log["measured"].get<bool>());
    EXPECT_EQ(log["samples"], 60);
    EXPECT_EQ(log["zone"], c.zone);
    EXPECT_EQ(log["zoneMinutes"], c.zoneMinutes);
    EXPECT_EQ(log["errorMs"], c.clockErrorSeconds * 1000);
    EXPECT_EQ(log["warning"], c.warning);

    test::CliResult human =
        test::runCli(env, {"--program-folder", DRIVLOOK_PROGRAM_DIR, "clock", card.path()});
    EXPECT_NE(human.out.find(std::string("zone UTC") + c.zone), std::string::npos) << human.out;
    // The plain output says "over 2 s" exactly when the JSON warning is expected: for the 75 and
    // 30 s cases, not for 0 or -2 s.
    EXPECT_EQ(human.out.find("over 2 s") != std::string::npos, c.warning) << human.out;
}

// POSIX TZ strings give the offset west of UTC, so UTC-9 is nine hours east and reported as
// +09:00, while NST3:30 is three and a half hours west, -03:30.
INSTANTIATE_TEST_SUITE_P(
    Recorders, ClockCommand,
    testing::Values(ClockCase{"TokyoOnTime", "UTC-9", 12, 3, 7, 0, "+09:00", 540, false},
                    ClockCase{"TokyoAMinuteFast", "UTC-9", 12, 3, 7, 75, "+09:00", 540, true},
                    // India's half hour; the recorder's clock passes midnight two seconds early.
                    ClockCase{"IndiaSlowAcrossMidnight", "IST-5:30", 23, 59, 30, -2, "+05:30", 330,
                              false},
                    ClockCase{"NewfoundlandFastAcrossMidnight", "NST3:30", 23, 59, 40, 30, "-03:30",
                              -210, true}),
    [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
