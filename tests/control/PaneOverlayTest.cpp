// A playing pane keeps its overlay's placement and laid-out texts from one picture to the
// next: what it paints must stay what the overlay drawn afresh for each picture looks like,
// through time stamps, counters and accelerations that change in value, in width and in
// sign, and through a change of the pane's size.
#include <gtest/gtest.h>

#include <QPainter>

#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "drawing/OverlayPlacement.h"

namespace dl {
namespace {

QImage pictureOfSize(const QSize& size, int shade) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(shade, 90, 60));
    return image;
}

// The n-th picture of a second of 30: the time, counter and accelerations move on.
PaneFrameData frameNumber(int n) {
    PaneFrameData frame;
    const int ms = 995 + n * 33;
    frame.time = SYSTEMTIME{2026, 5, 0, 1, 10, 0, uint16_t(59 + ms / 1000), uint16_t(ms % 1000)};
    frame.frameNumber = 5 + n;
    frame.frameCount = 300;
    frame.recordType = 2;
    frame.eventName = "G-Sensor";
    frame.x = 0.05f - 0.01f * float(n);
    frame.y = 1.5f * float(n);
    frame.z = 1.0f + 0.003f * float(n);
    return frame;
}

// The pane's picture with its overlay placed and drawn from scratch.
QImage drawnAfresh(const CWndPanePanel& panel, const CPaneVideo& pane) {
    QImage expected(pane.size(), QImage::Format_RGB32);
    QPainter painter(&expected);
    painter.drawImage(QPoint(0, 0), pane.picture());
    const PaneLayoutKind layout = panel.layout();
    drawOverlay(painter, pane.rect(), pane.currentOverlay(), overlayMetrics(layout),
                panel.overlayFont(layout), false);
    return expected;
}

TEST(PaneOverlay, APlayingPanePaintsTheOverlayAsDrawnAfresh) {
    LanguageTable texts;
    CWndPanePanel panel{texts, CpuLevel{1, 3000, 2}};
    panel.resize(808, 608);
    panel.show();
    CPaneVideo& pane = *panel.pane(0);
    for (int n = 0; n < 12; ++n) {
        if (n == 8) panel.resize(700, 520);
        const QImage picture = pictureOfSize(pane.size(), 40 + n * 10);
        panel.SetFrame(0, frameNumber(n), picture);
        const QImage painted = pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(painted, drawnAfresh(panel, pane)) << "picture " << n;
    }
}

}  // namespace
}  // namespace dl
