#pragma once
// One video pane: keeps the last picture with its frame data and paints it, scaled to the
// pane unless it already has the pane's size, with the overlay. The window's backing store
// is the off-screen image, so nothing flickers.

#include <QImage>
#include <QWidget>

#include <optional>

#include "drawing/CachedOverlay.h"
#include "drawing/OverlayPlacement.h"
#include "drawing/PaneOverlay.h"
#include "redact/RedactTracks.h"

namespace dl {

class CWndPanePanel;
class RedactionEditor;

class CPaneVideo : public QWidget {
    Q_OBJECT
  public:
    CPaneVideo(int index, CWndPanePanel* panel);

    int index() const { return index_; }
    // Stores the frame data and the picture (shared, not copied: whoever hands it over keeps
    // its pixels until the next one); no picture blanks the pane. Repaints at once.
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
    // Schedules a repaint (the overlay's texts are laid out again).
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The regions this pane shows: its camera, the frame time of its picture and the
    // picture's size in the camera's pixels.
    struct RedactView {
        RedactionEditor* editor = nullptr;
        int camera = 0;
        int64_t frameMs = 0;
        QSizeF pictureSize;
    };
    std::optional<RedactView> redactView() const;
    // While paused: a drag draws a region, a click chooses one (drawing mode); a right
    // click on a region offers its commands. False when the press is not for redaction.
    bool redactPress(QMouseEvent* event);
    void redactMenu(const RedactView& view, const QPoint& at);
    RedactBox dragBox(const RedactView& view) const;
    void drawNoVideo(QPainter& painter, const QRect& area);
    void paintPane();
    void updateOverlay(const OverlayContext& context) const;

    int index_;
    CWndPanePanel* panel_;
    QImage picture_;
    PaneFrameData frame_;
    // The overlay as last placed and laid out.
    mutable CachedOverlay overlay_;
    bool dragging_ = false;
    QPoint dragOrigin_;
    bool redactDragging_ = false;
    QPointF redactFrom_, redactTo_;
};

}  // namespace dl
