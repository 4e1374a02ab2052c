// Times shown GPS-corrected: with the viewer setting on, the recorder clock's error measured
// on the log covering what is shown is taken off the time each pane's overlay and the digits
// are handed, and the information pane says so; the recording's own clock still places the
// play time. With the setting off, or without a covering log, times stay as recorded.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "formats/LogClock.h"
#include "formats/RecorderTime.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

struct GpsTimeCase {
    const char* name;
    SYSTEMTIME start;       // the recording's start on the recorder's clock
    int clockErrorSeconds;  // the recorder's clock ahead of the true time
    bool setting;           // ShowGpsTime
    bool withLog;           // a log covers the recording
    SYSTEMTIME shownStart;  // what the overlay and digits show at the start
    const char* note;       // part of the information pane's note; empty: no note
};

SYSTEMTIME at(int year, int month, int day, int hour, int minute, int second) {
    return samplecard::makeLocalTime(year, month, day, hour, minute, second);
}

std::string text(const SYSTEMTIME& t) {
    char out[48];
    std::snprintf(out, sizeof out, "%.4d.%.2d.%.2d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return out;
}

class GpsTime : public testing::TestWithParam<GpsTimeCase> {
  protected:
    // A card with one 3 s event on the front camera and, when asked, a log over it
    // written by a recorder whose clock is off by the case's error.
    std::string writeCard() {
        const GpsTimeCase& c = GetParam();
        test::setTimeZone("UTC");
        const std::string root = card_.file("card");
        EXPECT_TRUE(samplecard::writeCard(
            root,
            samplecard::clockedEventPlan(
                c.start, c.withLog ? std::optional(c.clockErrorSeconds) : std::nullopt),
            samplecard::smallPictureCard()));
        return root;
    }

    test::TempDir card_;
};

TEST_P(GpsTime, TheOverlayDigitsAndInformationPaneShowTheCorrectedTime) {
    const GpsTimeCase& c = GetParam();
    test::SessionFixture f(writeCard());
    f.app.settings.showGpsTime = c.setting ? 1 : 0;
    ASSERT_EQ(f.load(CatalogueList::Event, {0}), LoadResult::Loaded);

    const test::ShownPane& front = f.panes.panes[0];
    ASSERT_TRUE(front.picture);
    EXPECT_EQ(text(front.frame.frame.time), text(c.shownStart)) << "the pane's overlay";
    ASSERT_FALSE(f.positions.positions.empty());
    EXPECT_EQ(text(f.positions.positions.back().time), text(c.shownStart)) << "the digits";
    // The seek bar and the play clock stay on the recording's own times.
    EXPECT_EQ(f.view.playTimeMs, f.drive().beginMs());
    if (*c.note)
        EXPECT_NE(f.positions.details.timeNote.find(c.note), std::string::npos)
            << f.positions.details.timeNote;
    else
        EXPECT_EQ(f.positions.details.timeNote, "");

    // A step on shows the next frame corrected alike.
    f.session.Next();
    f.settle();
    const int64_t shift =
        samplecard::localMillisOf(c.shownStart) - samplecard::localMillisOf(c.start);
    EXPECT_EQ(TimeToMillis(front.frame.frame.time) - f.drive().channel(0).currentFrameMs(), shift);
}

TEST_P(GpsTime, TurningTheSettingOverChangesWhatIsShownAtOnce) {
    const GpsTimeCase& c = GetParam();
    test::SessionFixture f(writeCard());
    f.app.settings.showGpsTime = c.setting ? 0 : 1;
    ASSERT_EQ(f.load(CatalogueList::Event, {0}), LoadResult::Loaded);
    f.app.settings.showGpsTime = c.setting ? 1 : 0;
    f.session.timeSettingChanged();
    EXPECT_EQ(text(f.panes.panes[0].frame.frame.time), text(c.shownStart));
    EXPECT_EQ(text(f.positions.positions.back().time), text(c.shownStart));
}

INSTANTIATE_TEST_SUITE_P(
    Cards, GpsTime,
    testing::Values(GpsTimeCase{"ClockFast", at(2012, 5, 1, 10, 20, 30), 37, true, true,
                                at(2012, 5, 1, 10, 19, 53),
                                "recorder clock error +37.000 s taken off"},
                    GpsTimeCase{"SettingOff", at(2012, 5, 1, 10, 20, 30), 37, false, true,
                                at(2012, 5, 1, 10, 20, 30), ""},
                    // The correction takes the time back over midnight, and over a year's end.
                    GpsTimeCase{"FastAcrossMidnight", at(2013, 1, 1, 0, 0, 10), 37, true, true,
                                at(2012, 12, 31, 23, 59, 33), "+37.000 s"},
                    GpsTimeCase{"SlowAcrossMidnight", at(2012, 6, 30, 23, 59, 58), -5, true, true,
                                at(2012, 7, 1, 0, 0, 3), "-5.000 s"},
                    GpsTimeCase{"NoCoveringLog", at(2012, 5, 1, 10, 20, 30), 37, true, false,
                                at(2012, 5, 1, 10, 20, 30), "Uncorrected times: no log covers"}),
    [](const testing::TestParamInfo<GpsTimeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
