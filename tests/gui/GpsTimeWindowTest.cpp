// "Show GPS-corrected times" in the real window (offscreen): on a card whose recorder clock
// runs 37 s fast, the pane's overlay, the date-time digits, the play-time panel and the
// information pane show the corrected time once the setting is on, and the recorder's own
// once it is off again.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/TimeText.h"
#include "common/TestSupport.h"
#include "control/CNQDigit.h"
#include "control/CPaneLogInfo.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "control/CWndSearch.h"
#include "drawing/PaneOverlay.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "gui/WindowFixture.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

class GpsTimeWindow : public test::WindowFixture {
  protected:
    static constexpr int kClockErrorSeconds = 37;

    void SetUp() override {
        test::setTimeZone("UTC");
        ASSERT_TRUE(samplecard::writeCard(
            card_.path(),
            samplecard::clockedEventPlan(samplecard::makeLocalTime(2012, 5, 1, 0, 0, 20),
                                         kClockErrorSeconds),
            samplecard::smallPictureCard()));
        WindowFixture::SetUp();
    }

    // What the window shows of the time: the overlay of the front pane, the digits, the
    // play-time panel, and the information pane's note on the times.
    struct Shown {
        std::string overlay, digits, playTime, note, gpsTime;
    };
    Shown shown() {
        Shown out;
        out.overlay = overlayTimeText(panel().panes()->pane(0)->frame().time, DisplayFormat{});
        out.digits = panel().digit("DigitDateTime")->value().toStdString();
        out.playTime = stampText(panel().playTime()->playTime());
        for (const InfoRow& row : panel().logInfo()->rows())
            if (row.label == "Times")
                out.note = row.value;
            else if (row.label == "GPS Time")
                out.gpsTime = row.value;
        return out;
    }

    test::TempDir card_;
};

TEST_F(GpsTimeWindow, TheSettingCorrectsEveryTimeShownAndTurnsBack) {
    const SYSTEMTIME recorded = samplecard::makeLocalTime(2012, 5, 1, 0, 0, 20);
    // 37 s before twenty seconds past midnight: the day before.
    const SYSTEMTIME corrected = samplecard::makeLocalTime(2012, 4, 30, 23, 59, 43);
    context.settings.showGpsTime = 1;
    loadFirstEvent(card_.path());
    Shown on = shown();
    EXPECT_EQ(on.overlay, overlayTimeText(corrected, DisplayFormat{}));
    EXPECT_EQ(on.digits, stampText(corrected));
    EXPECT_EQ(on.playTime, stampText(corrected));
    EXPECT_NE(on.note.find("recorder clock error +37.000 s taken off"), std::string::npos)
        << on.note;
    // The frame's GPS time, told by the covering log: the true moment whatever the setting.
    EXPECT_EQ(on.gpsTime, ": 2012.04.30 23:59:43");

    context.settings.showGpsTime = 0;
    frame->session().settingsChanged();
    Shown off = shown();
    EXPECT_EQ(off.overlay, overlayTimeText(recorded, DisplayFormat{}));
    EXPECT_EQ(off.digits, stampText(recorded));
    EXPECT_EQ(off.playTime, stampText(recorded));
    EXPECT_EQ(off.note, "");
    EXPECT_EQ(off.gpsTime, ": 2012.04.30 23:59:43");
}

}  // namespace
}  // namespace dl
