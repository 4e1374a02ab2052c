#pragma once
// One video pane: keeps a copy of the last picture with its frame data and paints it,
// scaled to the pane, with the overlay, from one off-screen image (no flicker).

#include <QImage>
#include <QWidget>

#include "drawing/OverlayPlacement.h"
#include "drawing/PaneOverlay.h"

namespace dl {

class CWndPanePanel;

class CPaneVideo : public QWidget {
    Q_OBJECT
  public:
    CPaneVideo(int index, CWndPanePanel* panel);

    int index() const { return index_; }
    // Stores the frame data and a copy of the picture (24-bit BGR rows, width * 3 bytes
    // each); no picture blanks the pane. Repaints at once.
    void SetFrame(const PaneFrameData& frame, const uint8_t* bgr, int width, int height);
    void SetFrame(const PaneFrameData& frame, const QImage& picture);
    // Keeps the frame data and picture without painting them now (a hidden pane, or one
    // whose repaint is skipped); the next paint shows them.
    void store(const PaneFrameData& frame, const QImage& picture);
    void blank();

    bool hasPicture() const { return !picture_.isNull(); }
    const QImage& picture() const { return picture_; }
    const PaneFrameData& frame() const { return frame_; }
    // The texts of the overlay as the pane shows them now.
    OverlayTexts currentOverlay() const;
    // Where those texts are drawn at the pane's present size (none without a picture).
    OverlayPlacement overlayPlacement() const;
    // Redraws the off-screen image and schedules a repaint.
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void compose();
    void drawNoVideo(QPainter& painter, const QRect& area);

    int index_;
    CWndPanePanel* panel_;
    QImage picture_;
    PaneFrameData frame_;
    QImage canvas_;
    bool dragging_ = false;
    QPoint dragOrigin_;
};

}  // namespace dl
