// The card-wide search and the coverage timeline in the window, driven as a user would:
// the "Search card" pane lists the planted moments of a card, a double-click loads the
// recording and shows that moment, the hits are saved as CSV that GDAL reads back with
// decimal points under a German locale, and the timeline shows the rows the card holds,
// zooms with the wheel and loads what a click points at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <clocale>
#include <filesystem>
#include <set>

#include "GdalCsv.h"
#include "PlantedCard.h"
#include "common/TestSupport.h"
#include "control/CNQButton.h"
#include "control/CNQDigit.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "control/CWndSearch.h"
#include "control/cardsearch/CardSearchPane.h"
#include "control/cardsearch/CoverageTimelineView.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/CardSearchDock.h"
#include "gui/GuiTools.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "gui/WindowFixture.h"
#include "platform/FileSearch.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

class CardSearchWindowTest : public test::WindowFixture {
  protected:
    static void SetUpTestSuite() { card_ = new test::PlantedCard; }
    static void TearDownTestSuite() {
        delete card_;
        card_ = nullptr;
    }

    void SetUp() override {
        showWindow(1280, 900);
        frame->openCard(card_->root());
    }

    CardSearchDock& dock() { return *frame->cardSearch(); }
    CardSearchPane& pane() { return *dock().pane(); }

    // Waits for the card to be read after an action that starts reading.
    void waitForCard() {
        QSignalSpy read(&dock(), &CardSearchDock::cardRead);
        if (!dock().reading()) return;
        ASSERT_TRUE(read.wait(60000));
    }

    void searchFor(bool accel, int speed, bool left, bool gpsLost) {
        pane().accelBox()->setChecked(accel);
        pane().accelSpin()->setValue(0.5);
        pane().speedBox()->setChecked(speed > 0);
        if (speed > 0) pane().speedSpin()->setValue(speed);
        pane().signalBox(HitKind::Left)->setChecked(left);
        pane().gpsLostBox()->setChecked(gpsLost);
        QSignalSpy read(&dock(), &CardSearchDock::cardRead);
        QTest::mouseClick(pane().searchButton(), Qt::LeftButton);
        ASSERT_TRUE(read.wait(60000));
    }

    SYSTEMTIME shownPlayTime() { return panel().playTime()->playTime(); }

    static test::PlantedCard* card_;
};

test::PlantedCard* CardSearchWindowTest::card_ = nullptr;

SYSTEMTIME localStamp(int64_t timeMs) {
    return systemTimeFromLocalMillis(timeMs).value_or(SYSTEMTIME{});
}

void expectSameSecond(const SYSTEMTIME& shown, int64_t timeMs) {
    SYSTEMTIME wanted = localStamp(timeMs);
    EXPECT_EQ(std::tie(shown.wHour, shown.wMinute, shown.wSecond),
              std::tie(wanted.wHour, wanted.wMinute, wanted.wSecond));
}

TEST_F(CardSearchWindowTest, SearchListsEveryPlantedMomentAndADoubleClickShowsIt) {
    dock().searchAction()->trigger();
    ASSERT_TRUE(dock().isVisible());
    searchFor(true, 80, true, true);
    QTreeWidget* list = pane().resultList();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    const char* kinds[] = {"Acceleration", "Speed", "Left", "GPS lost"};
    for (int i = 0; i < 4; ++i) {
        const samplecard::DriveMoment& moment = card_->moments().list[size_t(i)];
        EXPECT_EQ(list->topLevelItem(i)->text(1).toStdString(), momentText(moment.peakMs())) << i;
        EXPECT_EQ(list->topLevelItem(i)->text(2), kinds[i]) << i;
    }
    EXPECT_EQ(list->topLevelItem(1)->text(4), "Normal 2");
    EXPECT_EQ(pane().statusLabel()->text(), "Moments found: 4");

    // Double-click the speeding: the normal group loads and shows that second.
    QTreeWidgetItem* speeding = list->topLevelItem(1);
    QRect at = list->visualItemRect(speeding);
    // A double click as the platform delivers it: a click, then the second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_TRUE(prompts.shown().empty()) << prompts.shown().back().text;
    EXPECT_EQ(context.loadedKind.load(), LoadedKind::Normal);
    ASSERT_EQ(panel().loadedList()->count(), 1);
    expectSameSecond(shownPlayTime(), card_->speeding().peakMs());
    EXPECT_NEAR(double(frame->session().clock().playTimeMs()), double(card_->speeding().peakMs()),
                1000);

    // Enter on the braking peak shows that one.
    list->setCurrentItem(list->topLevelItem(0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    expectSameSecond(shownPlayTime(), card_->braking().peakMs());
}

TEST_F(CardSearchWindowTest, HitsSavedAsCsvReadBackWithDecimalPointsUnderAGermanLocale) {
    dock().showSearch();
    searchFor(true, 80, false, true);
    ASSERT_EQ(dock().hits().size(), 3u);
    std::string csv = config.file("moments.csv");
    prompts.files.push_back(csv);
    std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTest::mouseClick(pane().saveButton(), Qt::LeftButton);
    std::setlocale(LC_ALL, oldLocale.c_str());
    QLocale::setDefault(QLocale::c());
    if (!german) GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; saved under the C locale";
    std::vector<std::map<std::string, std::string>> rows = test::csvRowsByGdal(csv);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const CardHit& hit = dock().hits()[i];
        EXPECT_EQ(rows[i]["Time"], momentText(hit.timeMs));
        EXPECT_EQ(rows[i]["Kind"], hitKindName(hit.kind));
        EXPECT_EQ(rows[i]["Value"].find(','), std::string::npos) << rows[i]["Value"];
        EXPECT_NEAR(std::strtod(rows[i]["Value"].c_str(), nullptr), hit.value, 0.0005);
        EXPECT_NE(rows[i]["Latitude"].find('.'), std::string::npos) << rows[i]["Latitude"];
        // The list shows the same place as the file.
        QStringList place = pane().resultList()->topLevelItem(int(i))->text(5).split(", ");
        ASSERT_EQ(place.size(), 2) << place.join('|').toStdString();
        EXPECT_NEAR(place[0].toDouble(), std::strtod(rows[i]["Latitude"].c_str(), nullptr), 1e-6);
        EXPECT_NEAR(place[1].toDouble(), std::strtod(rows[i]["Longitude"].c_str(), nullptr), 1e-6);
    }
}

QColor pixelAt(CoverageTimelineView& view, TimelineRow row, int64_t timeMs) {
    QImage image = view.grab().toImage();
    QRect box = view.rowRect(row);
    return image.pixelColor(view.xOf(timeMs), box.center().y());
}

TEST_F(CardSearchWindowTest, TimelineShowsWhatTheCardHoldsZoomsAndLoadsAClickedPlace) {
    dock().timelineAction()->trigger();
    waitForCard();
    CoverageTimelineView& view = *dock().timelineView();
    ASSERT_FALSE(view.timeline().empty);
    TimelineSegment normal, lost;
    lost.kind = SegmentKind::GpsLost;
    QColor normalColour = CoverageTimelineView::colourOf(normal);
    EXPECT_EQ(pixelAt(view, TimelineRow::Rear, card_->at(30)), normalColour);
    // The rear camera stopped 8 s into the third recording.
    EXPECT_EQ(pixelAt(view, TimelineRow::Rear, card_->at(70)),
              CoverageTimelineView::backgroundColour());
    EXPECT_EQ(pixelAt(view, TimelineRow::Front, card_->at(70)), normalColour);
    EXPECT_EQ(pixelAt(view, TimelineRow::Gps, card_->at(74)), CoverageTimelineView::colourOf(lost));

    // Three notches of the wheel over +45 s zoom in around it.
    int64_t spanBefore = view.window().spanMs();
    int x = view.xOf(card_->at(45));
    QPointF where(x, view.rowRect(TimelineRow::Front).center().y());
    QWheelEvent wheel(where, view.mapToGlobal(where), {}, QPoint(0, 360), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_NEAR(double(view.window().spanMs()), spanBefore * 0.512, spanBefore * 0.01);
    EXPECT_NEAR(view.xOf(card_->at(45)), x, 1);
    // And many more notches go down to seconds.
    for (int i = 0; i < 30; ++i)
        QApplication::sendEvent(&view, &wheel);
    EXPECT_EQ(view.window().spanMs(), TimelineWindow::kMinSpanMs);
    EXPECT_EQ(pixelAt(view, TimelineRow::Rear, card_->at(47)), normalColour);
    EXPECT_EQ(pixelAt(view, TimelineRow::Rear, card_->at(48.5)),
              CoverageTimelineView::backgroundColour());

    // The arrow keys pan the timeline, not the player.
    view.setFocus();
    int64_t begin = view.window().beginMs();
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_LT(view.window().beginMs(), begin);

    // A click on the front camera at +45 s loads the normal group and shows that moment.
    QTest::mouseClick(
        &view, Qt::LeftButton, {},
        QPoint(view.xOf(card_->at(45)), view.rowRect(TimelineRow::Front).center().y()));
    EXPECT_TRUE(prompts.shown().empty()) << prompts.shown().back().text;
    EXPECT_EQ(context.loadedKind.load(), LoadedKind::Normal);
    expectSameSecond(shownPlayTime(), card_->at(45));
}

// What each row shows at a moment: a kind of stretch, or nothing (a gap).
struct RowAt {
    TimelineRow row;
    double seconds;
    std::optional<SegmentKind> kind;
};

QColor colourOfKind(std::optional<SegmentKind> kind) {
    if (!kind) return CoverageTimelineView::backgroundColour();
    TimelineSegment segment;
    segment.kind = *kind;
    return CoverageTimelineView::colourOf(segment);
}

TEST_F(CardSearchWindowTest, TimelineRowsShowRecordingsEventsSoundGpsAndGaps) {
    dock().showTimeline();
    waitForCard();
    CoverageTimelineView& view = *dock().timelineView();
    const RowAt cases[] = {
        {TimelineRow::Front, 30, SegmentKind::Normal},
        {TimelineRow::Interior, 65, SegmentKind::Normal},
        {TimelineRow::Rear, 10, SegmentKind::Normal},
        {TimelineRow::Sound, 30, SegmentKind::Normal},
        {TimelineRow::Gps, 30, SegmentKind::GpsFix},
        // Nothing was recorded between the last normal recording and the event.
        {TimelineRow::Front, 85, std::nullopt},
        {TimelineRow::Interior, 85, std::nullopt},
        {TimelineRow::Sound, 85, std::nullopt},
        // The log goes on through the gap.
        {TimelineRow::Gps, 85, SegmentKind::GpsFix},
        {TimelineRow::Front, 95, SegmentKind::Event},
        {TimelineRow::Interior, 95, SegmentKind::Event},
        {TimelineRow::Sound, 95, SegmentKind::Event},
        // The event was recorded without the rear camera.
        {TimelineRow::Rear, 95, std::nullopt},
    };
    for (const RowAt& c : cases)
        EXPECT_EQ(pixelAt(view, c.row, card_->at(c.seconds)), colourOfKind(c.kind))
            << timelineRowName(c.row) << " at +" << c.seconds << " s";
}

// The timeline's line once it has come within a second of a moment (it follows the viewer
// a few times a second); nullopt when it did not.
std::optional<int64_t> waitForCursorNear(const CoverageTimelineView& view, int64_t timeMs) {
    for (int i = 0; i < 100; ++i) {
        std::optional<int64_t> cursor = view.cursor();
        if (cursor && std::abs(*cursor - timeMs) <= 1000) return cursor;
        QTest::qWait(20);
    }
    return std::nullopt;
}

// A click on a row loads what covers that place: the recording of that camera, else
// whatever covers the moment (a recording of another camera, or the log).
struct ClickAt {
    TimelineRow row;
    double seconds;
    LoadedKind loads;
};

TEST_F(CardSearchWindowTest, ClickingTheTimelineLoadsWhatCoversEachRowThere) {
    dock().showTimeline();
    waitForCard();
    CoverageTimelineView& view = *dock().timelineView();
    const ClickAt cases[] = {
        {TimelineRow::Front, 95, LoadedKind::Event},
        {TimelineRow::Sound, 30, LoadedKind::Normal},
        {TimelineRow::Rear, 70, LoadedKind::Normal},  // stopped: the other cameras cover it
        {TimelineRow::Gps, 74, LoadedKind::Normal},
        {TimelineRow::Interior, 85, LoadedKind::Log},  // only the log covers the gap
    };
    for (const ClickAt& c : cases) {
        SCOPED_TRACE(std::string(timelineRowName(c.row)) + " at +" + std::to_string(c.seconds));
        int x = view.xOf(card_->at(c.seconds));
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(x, view.rowRect(c.row).center().y()));
        ASSERT_TRUE(prompts.shown().empty()) << prompts.shown().back().text;
        EXPECT_EQ(context.loadedKind.load(), c.loads);
        // The moment under the pointer: a picture lands on the next key frame, a log on
        // the record of that second.
        SYSTEMTIME shown = shownPlayTime();
        shown.wMilliseconds = 0;
        EXPECT_NEAR(double(samplecard::localMillisOf(shown)), double(view.timeAt(x)), 1000);
        // A line across the rows follows to the shown moment.
        std::optional<int64_t> cursor = waitForCursorNear(view, view.timeAt(x));
        ASSERT_TRUE(cursor);
        EXPECT_EQ(view.grab().toImage().pixelColor(view.xOf(*cursor),
                                                   view.rowRect(TimelineRow::Front).center().y()),
                  CoverageTimelineView::cursorColour());
    }
}

TEST_F(CardSearchWindowTest, ClickingInsideThePlayingRecordingMovesThereAndPlaysOn) {
    dock().showTimeline();
    waitForCard();
    CoverageTimelineView& view = *dock().timelineView();
    int front = view.rowRect(TimelineRow::Front).center().y();
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(view.xOf(card_->at(42)), front));
    ASSERT_EQ(context.loadedKind.load(), LoadedKind::Normal);
    frame->playback().Play();
    ASSERT_EQ(frame->playback().playState(), CMgrPlayControl::kPlay);

    int x = view.xOf(card_->at(55));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(x, front));
    EXPECT_TRUE(prompts.shown().empty()) << prompts.shown().back().text;
    EXPECT_EQ(frame->playback().playState(), CMgrPlayControl::kPlay);
    EXPECT_NEAR(double(frame->session().clock().playTimeMs()), double(view.timeAt(x)), 1000);
}

TEST_F(CardSearchWindowTest, TimelineHatchesARecoveredFileAndMarksADamagedOne) {
    test::PlantedCard damaged;
    auto frontFile = [&](int recording, const char* extension) {
        std::string title = samplecard::entryTitle(
            recording + 1, damaged.plan().recordings[size_t(recording)].start);
        return damaged.root() + "/ch1/normal/" + title + extension;
    };
    // Recording 1's index is gone (its frames are found again); recording 2 is zero-filled.
    std::filesystem::remove(frontFile(0, ".vdx"));
    std::filesystem::remove(frontFile(1, ".vdx"));
    test::writeFile(frontFile(1, ".vdd"),
                    std::string(size_t(fileSize(frontFile(1, ".vdd"))), '\0'));
    frame->openCard(damaged.root());
    dock().showTimeline();
    waitForCard();
    CoverageTimelineView& view = *dock().timelineView();
    view.showSpan(damaged.at(0), damaged.at(40));
    QImage image = view.grab().toImage();
    TimelineSegment good, broken;
    broken.state = SourceState::Damaged;
    QColor normal = CoverageTimelineView::colourOf(good);
    auto coloursOver = [&](TimelineRow row, double from, double to) {
        std::set<QRgb> colours;
        int y = view.rowRect(row).center().y();
        for (int x = view.xOf(damaged.at(from)); x <= view.xOf(damaged.at(to)); ++x)
            colours.insert(image.pixel(x, y));
        return colours;
    };
    // Hatched: the recording's colour crossed by darker lines.
    EXPECT_EQ(coloursOver(TimelineRow::Front, 2, 18),
              (std::set<QRgb>{normal.rgb(), normal.darker(160).rgb()}));
    EXPECT_EQ(coloursOver(TimelineRow::Interior, 2, 18), std::set<QRgb>{normal.rgb()});
    // The unreadable file: a mark at the time in its name, and nothing after it.
    QRect front = view.rowRect(TimelineRow::Front);
    EXPECT_EQ(image.pixelColor(view.xOf(damaged.at(20)), front.center().y()),
              CoverageTimelineView::colourOf(broken));
    EXPECT_EQ(coloursOver(TimelineRow::Front, 22, 38),
              std::set<QRgb>{CoverageTimelineView::backgroundColour().rgb()});
}

TEST_F(CardSearchWindowTest, TimelineMarksTheMomentsTheLastSearchFound) {
    dock().showSearch();
    searchFor(true, 80, true, true);
    ASSERT_EQ(dock().hits().size(), 4u);
    dock().showTimeline();
    CoverageTimelineView& view = *dock().timelineView();
    auto marked = [&view](int64_t timeMs) {
        return view.grab().toImage().pixelColor(view.markPoint(timeMs)) ==
               CoverageTimelineView::markColour();
    };
    for (const samplecard::DriveMoment& moment : card_->moments().list)
        EXPECT_TRUE(marked(moment.peakMs())) << momentText(moment.peakMs());
    EXPECT_FALSE(marked(card_->at(35)));

    // A narrower search leaves only its own moment marked.
    dock().showSearch();
    searchFor(false, 0, false, true);
    dock().showTimeline();
    EXPECT_TRUE(marked(card_->gpsDropout().peakMs()));
    EXPECT_FALSE(marked(card_->braking().peakMs()));
}

TEST_F(CardSearchWindowTest, OpeningAnotherCardForgetsTheHitsAndTheTimeline) {
    dock().showSearch();
    searchFor(true, 0, false, false);
    ASSERT_EQ(pane().resultList()->topLevelItemCount(), 1);
    test::TempDir other;
    frame->openCard(other.path());  // not a card: the lists and the search are emptied
    EXPECT_EQ(pane().resultList()->topLevelItemCount(), 0);
    EXPECT_TRUE(dock().hits().empty());
    EXPECT_TRUE(dock().timelineView()->timeline().empty);
    EXPECT_FALSE(pane().saveButton()->isEnabled());
}

// At the smallest window size, with the search and the timeline open, the main window keeps
// its layout (nothing overlaps, every reading and the file list's rows stay visible) and the
// search shows its hits in rows one can read.
class CardSearchSmallWindowTest : public CardSearchWindowTest {
  protected:
    void SetUp() override {
        showWindow(1024, 700);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->openCard(card_->root());
    }
};

QRect inWindow(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// How many rows of a list its viewport shows whole.
int rowsShown(const QTreeWidget* list) {
    if (list->topLevelItemCount() == 0) return 0;
    const int row = list->visualItemRect(list->topLevelItem(0)).height();
    return row > 0 ? list->viewport()->height() / row : 0;
}

TEST_F(CardSearchSmallWindowTest, BothViewsOpenLeaveTheWindowWhole) {
    panel().fileList()->setChecked(FileListKind::Event, 0, true);
    frame->commands().loadTicked(FileListKind::Event);
    searchFor(true, 100, true, true);
    dock().showTimeline();
    waitForCard();
    dock().showSearch();
    QApplication::processEvents();
    ASSERT_EQ(frame->size(), QSize(1024, 700));

    const QWidget* window = frame.get();
    const QRect central = inWindow(frame->centralWidget(), window);
    std::vector<std::pair<std::string, QRect>> parts;
    for (const char* name : {"videoColumn", "leftPanel", "sidePanel"})
        parts.push_back({name, inWindow(panel().findChild<QWidget*>(name), window)});
    const QRect panes = inWindow(panel().panes(), window);
    const QRect strip = inWindow(panel().findChild<QWidget*>("buttonStrip"), window);
    EXPECT_FALSE(panes.intersects(strip)) << "the buttons are drawn over the cameras";
    EXPECT_GE(panes.height(), 200);
    for (const auto& [name, rect] : parts)
        EXPECT_TRUE(central.contains(rect)) << name;
    for (const CNQButton* button : panel().findChildren<CNQButton*>())
        if (button->isVisible())
            EXPECT_TRUE(strip.contains(inWindow(button, window)))
                << button->objectName().toStdString();
    // Every reading whole and apart from the others.
    std::vector<QRect> digits;
    for (const char* name :
         {"DigitDateTime", "DigitSpeed", "DigitX", "DigitY", "DigitZ", "DigitGps"}) {
        const QWidget* digit = panel().digit(name);
        const QRect rect = inWindow(digit, window);
        EXPECT_GE(rect.height(), digit->minimumSizeHint().height()) << name;
        EXPECT_TRUE(parts[2].second.contains(rect)) << name;
        for (const QRect& other : digits)
            EXPECT_FALSE(rect.intersects(other)) << name;
        digits.push_back(rect);
    }
    // Room for the map's zoom buttons above its scale.
    EXPECT_GE(panel().findChild<QWidget*>("mapArea")->height(), 110);
    EXPECT_GE(rowsShown(panel().fileList()->list(FileListKind::Event)), 3);
    // The hits, in rows one can read.
    ASSERT_TRUE(dock().isVisible());
    ASSERT_GE(pane().resultList()->topLevelItemCount(), 1);
    EXPECT_GE(rowsShown(pane().resultList()), 6);
}

}  // namespace
}  // namespace dl
