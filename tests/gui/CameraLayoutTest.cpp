// Camera layouts in the real window (offscreen): a camera's pane dragged onto another pane
// swaps them, the information text is dragged like a camera, View > Camera Layout puts any
// content into any cell, and the arrangement is kept in the viewer settings, comes back at
// the next start and is what the MP4 export composes, from the window's dialog and from
// drivlook-cli export-mp4. Which camera the MP4 shows where is read from its first frame
// (decoded by ffmpeg): the stamp the sample card draws into each camera's picture, found in
// each quadrant.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <array>
#include <filesystem>

#include "ExternalTools.h"
#include "SaveAviDialogDriver.h"
#include "cli/RunCli.h"
#include "control/CDlgCameraLayout.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/export/CDlgSaveAVI.h"
#include "gui/GuiTools.h"
#include "gui/MainMenu.h"
#include "gui/WindowFixture.h"
#include "platform/ProfileFile.h"
#include "samplecard/PictureStamp.h"

namespace dl {
namespace {

// The camera whose stamp each quadrant of a picture shows (cell order), -1 for none.
using Quadrants = std::array<int, kGridCells>;

Quadrants camerasInQuadrants(const QImage& picture) {
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    const int width = bgr.width() / 2, height = bgr.height() / 2;
    Quadrants found{-1, -1, -1, -1};
    for (int cell = 0; cell < kGridCells; ++cell) {
        const QImage quadrant = bgr.copy((cell % 2) * width, (cell / 2) * height, width, height);
        for (int camera = 0; camera < 3 && found[cell] < 0; ++camera)
            if (samplecard::findPictureStamp(quadrant.constBits(), quadrant.width(),
                                             quadrant.height(), size_t(quadrant.bytesPerLine()),
                                             camera))
                found[cell] = camera;
    }
    return found;
}

// What the quadrants show under a grid: its cameras, and no camera in the information cell.
Quadrants expectedQuadrants(const CameraGrid& grid) {
    Quadrants expected{};
    for (int cell = 0; cell < kGridCells; ++cell)
        expected[cell] = grid.contentOf(cell) == kGridInfo ? -1 : grid.contentOf(cell);
    return expected;
}

// The first frame of an MP4 as decoded by ffmpeg.
QImage firstMp4Frame(const std::string& path) {
    const nlohmann::json video = test::streamOfType(test::probeStreams(path), "video");
    if (video.is_null()) return {};
    const std::string bgr = test::decodeVideoFrameBgr(path, 0);
    const int width = video["width"], height = video["height"];
    if (bgr.size() != size_t(width) * size_t(height) * 3) return {};
    return QImage(reinterpret_cast<const uchar*>(bgr.data()), width, height, width * 3,
                  QImage::Format_BGR888)
        .copy();
}

class CameraLayoutWindow : public test::PictureCardWindowFixture {
  protected:
    CWndPanePanel& panes() { return *panel().panes(); }
    // The camera whose pane sits in each quadrant of the video area (cell order), -1 where
    // none does.
    Quadrants panesInQuadrants() {
        Quadrants shown{-1, -1, -1, -1};
        const QPoint middle = panes().rect().center();
        for (int camera = 0; camera < 3; ++camera) {
            const QPoint at = panes().pane(camera)->geometry().center();
            shown[(at.x() > middle.x() ? 1 : 0) + (at.y() > middle.y() ? 2 : 0)] = camera;
        }
        return shown;
    }
    QWidget* cellWidget(int content) {
        return content == kGridInfo ? panes().findChild<QWidget*>("imgInfoPanel")
                                    : panes().pane(content);
    }

    // Presses the left button on one cell, moves onto another and lets go there, as a user
    // drags (the pressed widget keeps the mouse).
    void dragOnto(QWidget* from, QWidget* onto) {
        const QPoint start = from->rect().center();
        const QPoint end = from->mapFromGlobal(onto->mapToGlobal(onto->rect().center()));
        send(from, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(from, QEvent::MouseMove, (start + end) / 2, Qt::NoButton, Qt::LeftButton);
        send(from, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        send(from, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    static void send(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                     Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    std::string savedGrid() {
        return ProfileFile::load(context.settings.settingsFile())
            .getString("DISPLAY", "CameraGrid", "", 64);
    }

    // The event's MP4 from the window's export dialog with the given layout item.
    std::string exportFromWindow(int layoutItem) {
        const std::string name = "window" + std::to_string(layoutItem);
        GuiTools tools(*frame);
        frame->setTools(&tools);
        test::exportMp4ThroughSaveAvi(*frame, out_.path(), name, [&](CDlgSaveAVI& dialog) {
            dialog.findChild<QComboBox*>("layout")->setCurrentIndex(layoutItem);
        });
        std::string told;
        for (const std::string& line : prompts.allTexts())
            told += line + "\n";
        frame->setTools(nullptr);
        EXPECT_TRUE(std::filesystem::exists(out_.file(name + ".mp4"))) << told;
        return out_.file(name + ".mp4");
    }

    test::CliResult exportFromCli(const std::string& name, std::vector<std::string> options) {
        std::vector<std::string> arguments = {"--program-folder",
                                              DRIVLOOK_PROGRAM_DIR,
                                              "export-mp4",
                                              card_->root(),
                                              "--event",
                                              "0",
                                              "--out",
                                              out_.file(name)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return test::runCli("XDG_CONFIG_HOME=" + config.path() + " TZ=UTC", arguments);
    }

    test::TempDir out_;
};

TEST_F(CameraLayoutWindow, ADraggedLayoutIsKeptAndExported) {
    loadFirstEvent(card_->root());
    ASSERT_EQ(panesInQuadrants(), (Quadrants{0, 1, 2, -1})) << "the standard grid before any drag";

    dragOnto(panes().pane(kGridRear), panes().pane(kGridFront));
    EXPECT_EQ(panes().cameraGrid().text(), "3,2,1,info");
    EXPECT_EQ(panesInQuadrants(), (Quadrants{2, 1, 0, -1}));
    EXPECT_EQ(savedGrid(), "3,2,1,info");
    // A press and release without moving is a click: nothing moves.
    dragOnto(panes().pane(kGridInterior), panes().pane(kGridInterior));
    EXPECT_EQ(panes().cameraGrid().text(), "3,2,1,info");

    // The information text trades places with the interior camera.
    QWidget* info = cellWidget(kGridInfo);
    ASSERT_NE(info, nullptr);
    dragOnto(info, panes().pane(kGridInterior));
    const CameraGrid dragged = *CameraGrid::parse("3,info,1,2");
    EXPECT_EQ(panes().cameraGrid(), dragged);
    EXPECT_EQ(panesInQuadrants(), expectedQuadrants(dragged));
    EXPECT_EQ(info->y(), panes().pane(kGridRear)->y());
    EXPECT_GT(info->x(), panes().pane(kGridRear)->x());

    // The next start arranges the grid as it was left.
    frame.reset();
    showWindow(1280, 800);
    EXPECT_EQ(panes().cameraGrid(), dragged);
    EXPECT_LT(panes().pane(kGridRear)->x(), cellWidget(kGridInfo)->x());
    EXPECT_LT(panes().pane(kGridRear)->y(), panes().pane(kGridFront)->y());
    loadFirstEvent(card_->root());
    EXPECT_EQ(panesInQuadrants(), expectedQuadrants(dragged));

    // The window's MP4 export composes the grid as arranged, or as standard when asked.
    EXPECT_EQ(camerasInQuadrants(firstMp4Frame(exportFromWindow(CDlgSaveAVI::kGridAsShown))),
              expectedQuadrants(dragged));
    EXPECT_EQ(camerasInQuadrants(firstMp4Frame(exportFromWindow(CDlgSaveAVI::kGrid))),
              expectedQuadrants(CameraGrid()));
    // So does drivlook-cli's grid, from the same viewer settings.
    const test::CliResult cli = exportFromCli("cli.mp4", {"--layout", "grid"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(camerasInQuadrants(firstMp4Frame(out_.file("cli.mp4"))), expectedQuadrants(dragged));
}

TEST_F(CameraLayoutWindow, TheLayoutDialogPutsAnyContentIntoAnyCell) {
    QAction* item = frame->menu().action("ViewCameraLayout");
    ASSERT_NE(item, nullptr);
    // Information top left: the front camera moves to the information's old cell; then
    // rear top right: the information goes where the rear was.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CDlgCameraLayout*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->cellList(0)->setCurrentIndex(kGridInfo);
        EXPECT_EQ(dialog->grid().text(), "info,2,3,1");
        dialog->cellList(1)->setCurrentIndex(kGridRear);
        EXPECT_EQ(dialog->cellList(2)->currentIndex(), kGridInterior);
        dialog->accept();
    });
    item->trigger();
    const CameraGrid chosen = *CameraGrid::parse("info,3,2,1");
    EXPECT_EQ(panes().cameraGrid(), chosen);
    EXPECT_EQ(savedGrid(), "info,3,2,1");
    EXPECT_EQ(cellWidget(kGridInfo)->y(), panes().pane(kGridRear)->y());
    EXPECT_LT(cellWidget(kGridInfo)->x(), panes().pane(kGridRear)->x());
    loadFirstEvent(card_->root());
    EXPECT_EQ(panesInQuadrants(), expectedQuadrants(chosen));

    // "Standard" and Cancel leave the grid as it is; "Standard" and OK restore it.
    for (bool accept : {false, true}) {
        QTimer::singleShot(0, [accept] {
            auto* dialog = qobject_cast<CDlgCameraLayout*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->restoreStandard();
            accept ? dialog->accept() : dialog->reject();
        });
        item->trigger();
        EXPECT_EQ(panes().cameraGrid(), accept ? CameraGrid() : chosen);
    }
    EXPECT_EQ(savedGrid(), "1,2,3,info");
}

// drivlook-cli export-mp4 --grid-order: the cells from the top left; a camera left out of
// --cameras leaves its cell black; orders that do not name each content once are refused.
struct GridOrderCase {
    const char* order;
    const char* cameras;
    bool refused;
    Quadrants expected;
};

class GridOrderExport : public CameraLayoutWindow,
                        public ::testing::WithParamInterface<GridOrderCase> {};

TEST_P(GridOrderExport, TheMp4ShowsEachCameraInItsCell) {
    const GridOrderCase& row = GetParam();
    const test::CliResult result = exportFromCli(
        "order.mp4", {"--layout", "grid", "--grid-order", row.order, "--cameras", row.cameras});
    if (row.refused) {
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find("--grid-order"), std::string::npos) << result.err;
        return;
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(camerasInQuadrants(firstMp4Frame(out_.file("order.mp4"))), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, GridOrderExport,
    ::testing::Values(GridOrderCase{"info,3,1,2", "1,2,3", false, {-1, 2, 0, 1}},
                      GridOrderCase{"2, 1, info, 3", "1,3", false, {-1, 0, -1, 2}},
                      GridOrderCase{"1,1,2,info", "1,2,3", true, {}},
                      GridOrderCase{"1,2,3", "1,2,3", true, {}}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

}  // namespace
}  // namespace dl
