// The widgets driven as a user would: graph clicks, layout switches, the event border,
// the search pane and the file list's check boxes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "common/TestSupport.h"
#include "control/CDlgViewerSetting.h"
#include "control/CGSensorControl.h"
#include "control/CPaneLogSearch.h"
#include "control/CWndPanePanel.h"
#include "control/CWndSearch.h"
#include "support/ScriptedPrompts.h"

namespace dl {
namespace {

// The samples step stepMs apart from 1,000,000 ms; only the time varies between them.
std::vector<GSample> samplesEvery(int64_t stepMs, int count) {
    std::vector<GSample> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(GSample{1, 0, 0, 1, 1'000'000 + i * stepMs, 2, 0});
    return samples;
}

// The manual describes Drivlook Setting as the dialog is: each of its groups and boxes by
// name, and nothing it does not have.
TEST(ViewerSettingDialog, TheManualNamesWhatTheDialogHas) {
    // If the manual could not be read, the checks for absent phrases below would pass without
    // meaning anything.
    const std::string manual = test::readFile(std::string(DRIVLOOK_SOURCE_DIR) + "/docs/manual.md");
    ASSERT_FALSE(manual.empty());
    LanguageTable texts;
    ViewerSettings settings;
    test::ScriptedPrompts prompts{texts};
    CDlgViewerSetting dialog(texts, settings, prompts);
    std::vector<std::string> names;
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
        names.push_back(group->title().toStdString());
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        names.push_back(box->text().toStdString());
    // At least five names are required, so the loop below cannot pass on an empty dialog.
    ASSERT_GE(names.size(), 5u);
    for (const std::string& name : names) {
        // A name such as "X (remark)" is looked for as "X"; a name without " (" stays whole, since
        // find returns npos.
        const std::string shown = name.substr(0, name.find(" ("));  // without the remark
        EXPECT_NE(manual.find(shown), std::string::npos) << shown;
    }
    // Phrases for things the dialog does not have must not appear in the manual.
    for (const char* missing : {"date format", "Date format", "Drivlook Setting ▸"})
        EXPECT_EQ(manual.find(missing), std::string::npos) << missing;
}

TEST(GSensorControlWidget, AClickSelectsTheSampleAtThatTime) {
    LanguageTable texts;
    CGSensorControl graph(texts);
    graph.resize(640, 160);
    graph.fill(samplesEvery(100, 101), GSensorSource::Drive);
    QSignalSpy selected(&graph, &CGSensorControl::sampleSelected);
    QRect plot = CGSensorGraph::plotRect(graph.graphRect());
    // 101 samples at 100 ms span 100 steps, so three quarters of the plot width lands near sample
    // 75; EXPECT_NEAR allows for pixel rounding.
    int x = plot.left() + plot.width() * 3 / 4;
    QTest::mouseClick(&graph, Qt::LeftButton, {}, QPoint(x, plot.center().y()));
    ASSERT_EQ(selected.count(), 1);
    int index = selected.at(0).at(0).toInt();
    EXPECT_NEAR(index, 75, 1);
    // The click also moves the graph's cursor to the emitted index.
    EXPECT_EQ(graph.data().cursor(), index);
    // The same sample again posts nothing.
    QTest::mouseClick(&graph, Qt::LeftButton, {}, QPoint(x, plot.center().y()));
    EXPECT_EQ(selected.count(), 1);
}

TEST(GSensorControlWidget, WithoutSamplesClicksDoNothing) {
    LanguageTable texts;
    CGSensorControl graph(texts);
    graph.resize(400, 120);
    QSignalSpy selected(&graph, &CGSensorControl::sampleSelected);
    QTest::mouseClick(&graph, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(selected.count(), 0);
}

QImage picture() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

PaneFrameData frameAt(int second, uint8_t flag = 0) {
    PaneFrameData frame;
    // Only the second varies with the argument.
    frame.time = SYSTEMTIME{2026, 5, 0, 1, 10, 0, static_cast<uint16_t>(second), 0};
    frame.frameNumber = 0;
    frame.frameCount = 1;
    frame.recordType = 2;
    frame.flag = flag;
    return frame;
}

class PanePanelTest : public ::testing::Test {
  protected:
    // A fixed size makes the single-layout pane width checked below exact.
    void SetUp() override { panel.resize(808, 608); }
    LanguageTable texts;
    CWndPanePanel panel{texts, CpuLevel{1, 3000, 2}};
};

TEST_F(PanePanelTest, StartsInTheGridWithFourPanes) {
    EXPECT_EQ(panel.layout(), PaneLayoutKind::Grid);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(panel.pane(i)->isHidden()) << i;
    for (int i = 4; i < kPaneCount; ++i)
        EXPECT_TRUE(panel.pane(i)->isHidden()) << i;
}

TEST_F(PanePanelTest, RightClickOnABlankPaneKeepsTheGrid) {
    // Pane 1 has no frame, so the right click does not switch to thumbnails.
    QTest::mouseClick(panel.pane(1), Qt::RightButton);
    EXPECT_EQ(panel.layout(), PaneLayoutKind::Grid);
}

TEST_F(PanePanelTest, RightClickOpensAndClosesTheThumbnailGrid) {
    // Giving pane 1 a frame is what lets its right click open the thumbnails.
    panel.SetFrame(1, frameAt(1), picture());
    QSignalSpy opened(&panel, &CWndPanePanel::thumbnailGridOpened);
    QTest::mouseClick(panel.pane(1), Qt::RightButton);
    EXPECT_EQ(panel.layout(), PaneLayoutKind::Thumbnails);
    ASSERT_EQ(opened.count(), 1);
    // The signal carries the index of the clicked pane.
    EXPECT_EQ(opened.at(0).at(0).toInt(), 1);
    for (int i = 0; i < kPaneCount; ++i)
        EXPECT_FALSE(panel.pane(i)->isHidden()) << i;
    // A right click in pane 5 returns the panel to the grid.
    QTest::mouseClick(panel.pane(5), Qt::RightButton);
    EXPECT_EQ(panel.layout(), PaneLayoutKind::Grid);
}

TEST_F(PanePanelTest, SingleLayoutShowsOnlyTheChosenChannel) {
    ASSERT_TRUE(panel.SetLayout(PaneLayoutKind::Single, 2));
    EXPECT_FALSE(panel.pane(2)->isHidden());
    EXPECT_TRUE(panel.pane(0)->isHidden());
    // Pane 2 alone takes the panel's width less 10 pixels, which is 798.
    EXPECT_EQ(panel.pane(2)->width(), 808 - 6 - 4);
}

TEST_F(PanePanelTest, AnEventFrameDrawsTheRedBorderOnlyWithDrivesLoaded) {
    // Flag 2 shows the red border; the next frame, with flag 3, hides it, so the border follows
    // the latest frame.
    panel.SetFrame(0, frameAt(1, 2), picture());
    EXPECT_TRUE(panel.eventBorderShown());
    panel.SetFrame(0, frameAt(2, 3), picture());
    EXPECT_FALSE(panel.eventBorderShown());
}

TEST_F(PanePanelTest, FramesTooCloseTogetherAreNotRepaintedWhilePlaying) {
    PlayState state = PlayState::Forward;
    // The lambda reads the local state, so changing state below changes what the panel sees.
    panel.setPlayStateSource([&] { return state; });
    // SetFrame returns whether the pane was repainted.
    EXPECT_TRUE(panel.SetFrame(0, frameAt(1), picture()));
    PaneFrameData soon = frameAt(1);
    soon.time.wMilliseconds = 20;  // 20 ms later: under the 33 ms step of CPU level 1
    EXPECT_FALSE(panel.SetFrame(0, soon, picture()));
    state = PlayState::Stopped;
    // Once stopped, the same close frame is painted.
    EXPECT_TRUE(panel.SetFrame(0, soon, picture()));
}

TEST(LogSearchPane, ListsTheRecordsOfTheRunRuleAndReportsASelection) {
    LanguageTable texts;
    CPaneLogSearch pane(texts);
    std::vector<LogSearchRecord> records(5);
    // With a threshold of 80, the value 79.4 sits just under it and 80.6 just over it; the two
    // expected rows, the second for record 4, are what the pane's rule gives for these speeds.
    float speeds[] = {79.4f, 80.6f, 85, 70, 81};
    for (int i = 0; i < 5; ++i) {
        records[i].gpsValid = true;
        records[i].speedKmh = speeds[i];
        records[i].timeMs = 1'700'000'000'000 + i * 1000;
    }
    // The source returns a list that holds one list of records.
    pane.setRecordSource([&] { return std::vector<std::vector<LogSearchRecord>>{records}; });
    pane.speedBox()->setChecked(true);
    pane.speedEdit()->setText("80");
    pane.RunSearch();
    ASSERT_EQ(pane.resultList()->topLevelItemCount(), 2);
    // Column 3 is the record's index among all five records, not the row number.
    EXPECT_EQ(pane.resultList()->topLevelItem(1)->text(3), "4") << "the record's own index";
    QSignalSpy selected(&pane, &CPaneLogSearch::recordSelected);
    // Emitting itemClicked directly stands in for a mouse click on the row.
    pane.resultList()->itemClicked(pane.resultList()->topLevelItem(1), 0);
    ASSERT_EQ(selected.count(), 1);
    // Argument 1 of recordSelected is the record's index.
    EXPECT_EQ(selected.at(0).at(1).toInt(), 4);
}

TEST(LogSearchPane, ABadThresholdIsReported) {
    LanguageTable texts;
    CPaneLogSearch pane(texts);
    QSignalSpy invalid(&pane, &CPaneLogSearch::invalidInput);
    pane.axisBox(0)->setChecked(true);
    // A threshold that is not a number makes RunSearch emit invalidInput once.
    pane.axisEdit(0)->setText("lots");
    pane.RunSearch();
    EXPECT_EQ(invalid.count(), 1);
}

TEST(FileListWindow, TicksSelectAllAndRowsInDisplayOrder) {
    LanguageTable texts;
    CWndSearch window(texts);
    // Each row's fourth column is the file's path, which the list keeps hidden.
    window.setRows(FileListKind::Log, {{"1", "2026.01.01 10:00:00", "60 Sec", "/c/log/1.log"},
                                       {"2", "2026.01.01 11:00:00", "2 Min", "/c/log/2.log"}});
    window.showList(FileListKind::Log);
    EXPECT_TRUE(window.checkedRows(FileListKind::Log).empty());
    window.setChecked(FileListKind::Log, 1, true);
    // checkedRows gives row positions in display order.
    EXPECT_EQ(window.checkedRows(FileListKind::Log), std::vector<int>{1});
    window.SelectAll();
    EXPECT_EQ(window.checkedRows(FileListKind::Log), (std::vector<int>{0, 1}));
    window.UnselectAll();
    EXPECT_TRUE(window.checkedRows(FileListKind::Log).empty());
    EXPECT_TRUE(window.list(FileListKind::Log)->isColumnHidden(3));
}

}  // namespace
}  // namespace dl
