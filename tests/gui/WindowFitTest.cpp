// What the window draws fits whatever the size it gets: a video pane's overlay texts never
// overlap nor leave the pane, the image-information lines stay whole, shutting the file
// list widens the pictures, and the G-sensor graph paints nothing outside its plot at any
// zoom step and cursor place.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "control/CGSensorControl.h"
#include "control/CPaneVideo.h"
#include "control/CWndImgInfoPanel.h"
#include "control/CWndPanePanel.h"
#include "control/CWndSearch.h"
#include "gui/MainCommands.h"
#include "gui/MainMenu.h"
#include "gui/PlaybackSession.h"
#include "gui/WindowFixture.h"

namespace dl {
namespace {

// Each test starts with the window exposed, the picture card open and the first Event file ticked
// and loaded, so exactly one entry is in the loaded list before any resizing begins.
class WindowFitTest : public test::PictureCardWindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->openCard(card_->root());
        panel().fileList()->setChecked(FileListKind::Event, 0, true);
        frame->commands().loadTicked(FileListKind::Event);
        ASSERT_EQ(panel().loadedList()->count(), 1);
        settle();
    }

    // Events are drained before and after settling the pictures, so that pending resize and layout
    // work lands first and whatever settling queues is also handled before a test measures.
    void settle() {
        QApplication::processEvents();
        frame->session().core().settlePictures();
        QApplication::processEvents();
    }
};

// Every text inside the pane, apart from every other.
void expectApartAndInside(const OverlayPlacement& placement, const QRect& pane,
                          const std::string& where) {
    // Each pair is checked once, with j running past i, so three texts give three overlap checks;
    // every text is also checked against the pane rectangle on its own.
    const auto& texts = placement.texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(pane.contains(texts[i].box))
            << where << ": \"" << texts[i].text.toStdString() << "\" leaves the pane";
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(texts[i].box.intersects(texts[j].box))
                << where << ": \"" << texts[i].text.toStdString() << "\" overlaps \""
                << texts[j].text.toStdString() << "\"";
    }
}

// The joined string serves both the failure messages and the contains checks below; the " | "
// separator has none of the looked-for parts in it.
QString shownText(const OverlayPlacement& placement) {
    QStringList texts;
    for (const PlacedText& text : placement.texts)
        texts << text.text;
    return texts.join(" | ");
}

struct PaneCase {
    const char* name;
    QSize window;
    PaneLayoutKind layout;
    // A default QSize is empty, which tells the test to leave the pane at the size the window
    // layout gives it.
    QSize pane;  // a size forced on the pane; empty = as the window lays it out
};

void PrintTo(const PaneCase& c, std::ostream* out) {
    *out << c.name;
}

class OverlayFitTest : public WindowFitTest, public ::testing::WithParamInterface<PaneCase> {};

TEST_P(OverlayFitTest, TextsNeitherOverlapNorLeaveThePane) {
    const PaneCase& c = GetParam();
    frame->resize(c.window);
    CWndPanePanel& panes = *panel().panes();
    panes.SetLayout(c.layout, 0);
    settle();
    ASSERT_EQ(panes.layout(), c.layout);
    // Only pane 0 is forced to the case's size, and this happens after settling, so the other
    // panes keep the size the grid gave them.
    if (!c.pane.isEmpty()) panes.pane(0)->resize(c.pane);

    int checked = 0;
    for (int index = 0; index < kPaneCount; ++index) {
        CPaneVideo* pane = panes.pane(index);
        // Hidden panes and panes without a picture are skipped; the final check that at least one
        // pane was measured keeps this from passing on nothing.
        if (!pane->isVisible() || !pane->hasPicture()) continue;
        ++checked;
        const OverlayPlacement placement = pane->overlayPlacement();
        const std::string where =
            "pane " + std::to_string(index) + " at " + std::to_string(pane->width()) + "x" +
            std::to_string(pane->height()) + " shows " + shownText(placement).toStdString();
        expectApartAndInside(placement, pane->rect(), where);
        // A pane of a useful size keeps every text, wrapped or smaller if need be.
        if (c.layout == PaneLayoutKind::Thumbnails || pane->width() < 120 || pane->height() < 90)
            continue;
        const QString shown = shownText(placement);
        const char* names[] = {"Front", "Interior", "Rear"};
        // When index is above 2, the short-circuit means names is never read past its three
        // entries.
        EXPECT_TRUE(index > 2 || shown.contains(names[index])) << where;
        for (const char* part : {"G-Sensor", "[PRE]", "2012.05.01", ":", "X:", "Z:", "/"})
            EXPECT_TRUE(shown.contains(part)) << where << " lacks " << part;
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OverlayFitTest,
    ::testing::Values(PaneCase{"Quad1024x700", {1024, 700}, PaneLayoutKind::Grid, {}},
                      PaneCase{"Quad1280x800", {1280, 800}, PaneLayoutKind::Grid, {}},
                      PaneCase{"Quad1920x1080", {1920, 1080}, PaneLayoutKind::Grid, {}},
                      PaneCase{"Single1024x700", {1024, 700}, PaneLayoutKind::Single, {}},
                      PaneCase{"Thumbnails1024x700", {1024, 700}, PaneLayoutKind::Thumbnails, {}},
                      PaneCase{"Pane320x240", {1280, 800}, PaneLayoutKind::Grid, {320, 240}},
                      PaneCase{"Pane200x150", {1280, 800}, PaneLayoutKind::Grid, {200, 150}},
                      PaneCase{"Pane160x120", {1280, 800}, PaneLayoutKind::Grid, {160, 120}},
                      PaneCase{"Pane120x90", {1280, 800}, PaneLayoutKind::Grid, {120, 90}},
                      PaneCase{"Pane80x60", {1280, 800}, PaneLayoutKind::Grid, {80, 60}},
                      PaneCase{"Pane40x30", {1280, 800}, PaneLayoutKind::Grid, {40, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every image-information line, at each of the three window sizes, must have its box wholly inside
// the panel's own rectangle.
TEST_F(WindowFitTest, ImageInformationLinesStayWholeInTheQuadLayout) {
    for (QSize window : {QSize(1024, 700), QSize(1280, 800), QSize(1920, 1080)}) {
        frame->resize(window);
        settle();
        CWndImgInfoPanel* info = panel().imageInfo();
        ASSERT_TRUE(info->isVisible());
        for (const auto& line : info->placedLines())
            EXPECT_TRUE(info->rect().contains(line.box))
                << window.width() << "x" << window.height() << ": " << line.text.toStdString()
                << " in " << info->width() << "x" << info->height();
    }
}

// At 1024 by 700, hiding the file list must widen the panes by at least 250 pixels and keep them
// inside the window; showing it again must restore the exact earlier width.
TEST_F(WindowFitTest, ShuttingTheFileListGivesThePicturesItsRoom) {
    frame->resize(1024, 700);
    settle();
    CWndPanePanel& panes = *panel().panes();
    const int narrow = panes.width();
    QAction* fileList = frame->menu().action("FileList");
    fileList->trigger();
    settle();
    EXPECT_FALSE(panel().fileListShown());
    EXPECT_GE(panes.width(), narrow + 250);
    EXPECT_TRUE(
        frame->rect().contains(QRect(panes.mapTo(frame.get(), QPoint(0, 0)), panes.size())));
    fileList->trigger();
    settle();
    EXPECT_TRUE(panel().fileListShown());
    EXPECT_EQ(panes.width(), narrow);
}

// The pixels of the graph control that differ outside its plot and its buttons.
int changedOutsidePlot(const QImage& before, const QImage& after, const CGSensorControl& graph) {
    // A size change counts every pixel of the earlier image as changed, so the caller's
    // expectation of zero fails.
    if (before.size() != after.size()) return before.width() * before.height();
    const qreal ratio = before.devicePixelRatio();
    const QRectF plot = CGSensorGraph::plotPixels(graph.graphRect());
    std::vector<QRectF> buttons;
    for (auto* button : graph.findChildren<QToolButton*>())
        buttons.push_back(button->geometry());
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            // A device pixel is turned into its logical rectangle, so at ratio 1.5 the pixel x = 3
            // covers 2.0 to about 2.67 and is skipped if that span touches the plot.
            const QRectF pixel(x / ratio, y / ratio, 1 / ratio, 1 / ratio);
            if (pixel.intersects(plot)) continue;
            // Pixels touching any tool button are skipped too, since pressing a button may redraw
            // it.
            if (std::any_of(buttons.begin(), buttons.end(),
                            [&](const QRectF& button) { return pixel.intersects(button); }))
                continue;
            if (before.pixel(x, y) != after.pixel(x, y)) ++changed;
        }
    }
    return changed;
}

struct GraphCase {
    const char* name;
    QSize window;
    QSize graph;  // a size forced on the graph; empty = as the window lays it out
};

void PrintTo(const GraphCase& c, std::ostream* out) {
    *out << c.name;
}

class GraphClipTest : public WindowFitTest, public ::testing::WithParamInterface<GraphCase> {};

TEST_P(GraphClipTest, NoZoomStepNorCursorPaintsOutsideThePlot) {
    frame->resize(GetParam().window);
    settle();
    CGSensorControl& graph = *panel().graph();
    if (!GetParam().graph.isEmpty()) {
        graph.setFixedSize(GetParam().graph);
        settle();
    }
    // Without data there is no plot to zoom or cursor to place, so the test stops here.
    ASSERT_FALSE(graph.data().empty());
    QToolButton *zoomIn = nullptr, *zoomOut = nullptr;
    for (auto* button : graph.findChildren<QToolButton*>()) {
        if (button->text() == "+") zoomIn = button;
        // The zoom-out button is labelled with the Unicode minus sign, not an ASCII hyphen.
        if (button->text() == QString::fromUtf8("\u2212")) zoomOut = button;
    }
    ASSERT_TRUE(zoomIn && zoomOut);

    const QRect bounds = graph.graphRect();
    const QRect plot = CGSensorGraph::plotRect(bounds);
    const int64_t first = graph.data().firstTimeMs();
    // A time one minute before the first sample leaves no cursor, so the reference shows the graph
    // with no cursor at the starting zoom.
    graph.SetCursorTime(first - 60000);  // before the data: no cursor
    ASSERT_EQ(graph.data().cursor(), -1);
    const QImage reference = graph.grab().toImage();

    // Cursor places: the ends, just far enough from an edge for its time label, the middle.
    std::vector<int64_t> cursorTimes = {first, graph.data().lastTimeMs()};
    // The inner positions sit four pixels beyond the distance the time label needs from each edge,
    // plus the centre; they are turned into times at the starting zoom.
    for (int x : {plot.left() + CGSensorGraph::kCursorLabelEdgePx + 4, plot.center().x(),
                  plot.right() - CGSensorGraph::kCursorLabelEdgePx - 4})
        cursorTimes.push_back(CGSensorGraph::timeAtX(x, bounds, graph.data()));

    // Four zoom-in presses are followed by four zoom-out presses, eight steps in all, and each
    // step is checked at all five cursor times.
    std::vector<QToolButton*> presses(4, zoomIn);
    presses.insert(presses.end(), 4, zoomOut);
    for (QToolButton* button : presses) {
        QTest::mouseClick(button, Qt::LeftButton);
        for (int64_t timeMs : cursorTimes) {
            graph.SetCursorTime(timeMs);
            // Only pixels outside the plot and the buttons are compared with the cursorless
            // reference, so changes inside the plot from zooming or the cursor are allowed.
            EXPECT_EQ(changedOutsidePlot(reference, graph.grab().toImage(), graph), 0)
                << "zoom level " << graph.data().zoomLevel() << ", cursor at " << timeMs - first
                << " ms, graph " << graph.width() << "x" << graph.height();
        }
    }
    // After as many zoom-out presses as zoom-in presses, the zoom level has to be back at 1.
    EXPECT_EQ(graph.data().zoomLevel(), 1);
}

// Two cases keep the graph at its laid-out size in small and large windows; the other two force
// fixed, smaller graph sizes.
INSTANTIATE_TEST_SUITE_P(Sizes, GraphClipTest,
                         ::testing::Values(GraphCase{"Window1024x700", {1024, 700}, {}},
                                           GraphCase{"Window1920x1080", {1920, 1080}, {}},
                                           GraphCase{"Graph300x110", {1280, 800}, {300, 110}},
                                           GraphCase{"Graph220x90", {1280, 800}, {220, 90}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl
