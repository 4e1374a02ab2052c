#pragma once
// The video area: sixteen panes arranged in one of four layouts, the rate bookkeeping and
// repaint throttle, and the red border around an event frame. In the 2 x 2 grid the cameras
// and the information text sit where the camera grid puts them; dragging one onto another
// swaps them.

#include <QFont>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "app/CameraGrid.h"
#include "app/LanguageTable.h"
#include "control/CPaneVideo.h"
#include "playback/PaneLayout.h"

namespace dl {

class RedactionEditor;

class CWndPanePanel : public QWidget {
    Q_OBJECT
  public:
    CWndPanePanel(const LanguageTable& texts, CpuLevel cpuLevel, QWidget* parent = nullptr);

    const LanguageTable& texts() const { return texts_; }
    PaneLayoutKind layout() const { return layout_; }
    int channel() const { return channel_; }
    CPaneVideo* pane(int index) const { return panes_.at(index); }
    const CpuLevel& cpuLevel() const { return cpuLevel_; }
    int framesPerSecond(int channel) const { return fps_.at(channel); }

    // Arranges the panes; false when the thumbnail grid is refused (no picture to start from).
    bool SetLayout(PaneLayoutKind layout, int channel);
    // Hands a decoded frame to a pane through the rate bookkeeping and the repaint throttle;
    // false when the frame was not painted.
    bool SetFrame(int paneIndex, const PaneFrameData& frame, const QImage& picture);
    void RepaintAll();
    void blankAll();
    // A pane tells how long painting it took. The repaint throttle of the machine's speed
    // class applies only while painting every picture would take more of the window's time
    // than it can spare; a machine that paints fast enough shows every picture.
    void notePaintCost(int64_t nanoseconds);
    bool paintsEveryPicture() const;

    int highlightedPane() const { return highlighted_; }
    void setHighlightedPane(int index);
    bool isHighlighted(const CPaneVideo& pane) const { return pane.index() == highlighted_; }
    // The channel of the highlighted pane in layout 1 (or the shown channel), for F11.
    int highlightedChannel() const;

    bool eventBorderShown() const { return eventBorder_; }
    // Whether event or normal drives are loaded (the border turns red only then).
    void setDrivesLoaded(bool loaded);
    void setMemosLoaded(bool loaded) { memosLoaded_ = loaded; }
    void setDebug(bool debug) { debug_ = debug; }
    // The units, clock and date order of the overlays (the viewer settings', which outlive
    // the panel); unset: metric, 24-hour, the recorder's order.
    void setDisplayFormat(const DisplayFormat* format) { format_ = format; }
    // The gauges over the front camera's picture (not in the thumbnail grid).
    void setGaugesShown(bool shown);
    bool gaugesShown() const { return gauges_; }
    void setPlayStateSource(std::function<PlayState()> source) { playState_ = std::move(source); }
    void setEventNameSource(std::function<std::string(int)> source) {
        eventName_ = std::move(source);
    }
    void setOverlayFonts(const QFont& small, const QFont& medium, const QFont& large);
    // The widget shown beside the picture in the log view (layout 4).
    void setLogViewWidget(QWidget* widget);
    // The widget that takes the fourth cell of the 2 x 2 grid (the image information).
    void setInfoWidget(QWidget* widget);
    // What each cell of the 2 x 2 grid shows.
    void setCameraGrid(const CameraGrid& grid);
    const CameraGrid& cameraGrid() const { return grid_; }
    // The camera (0..2) or the information text (kGridInfo) under a point of the panel in
    // the 2 x 2 grid; -1 elsewhere and in the other layouts.
    int gridContentAt(const QPoint& point) const;
    // A press on a cell of the 2 x 2 grid begins a drag of its content; moving past the
    // drag distance makes it a drag, and releasing over another cell swaps the two (a
    // release without moving is a click). Points are global.
    bool beginCellDrag(int content, const QPoint& globalPoint);
    bool cellDragging() const { return dragContent_ >= 0; }
    void dragCellTo(const QPoint& globalPoint);
    // True when the release ended a drag (whether or not it swapped).
    bool endCellDrag(const QPoint& globalPoint);
    void setMoveLocked(bool locked) { moveLocked_ = locked; }
    bool moveLocked() const;

    // The regions to hide that the panes draw over the cameras' pictures (none: nothing).
    void setRedaction(RedactionEditor* editor) { redaction_ = editor; }
    RedactionEditor* redaction() const { return redaction_; }
    // Whether the panes show the cameras' regions now (the quad and single views of drives).
    bool showsRedactions() const;
    // The regions changed: the cameras' panes are painted again.
    void redactionChanged();
    bool paused() const;

    OverlayContext overlayContext(const CPaneVideo& pane) const;
    QFont overlayFont(PaneLayoutKind layout) const;

    void onPaneRightClick(CPaneVideo& pane);
    void onPaneLeftClick(CPaneVideo& pane);

  signals:
    void layoutChanged(int layout, int channel);
    // The thumbnail grid of a channel was opened: playback stops, the controls are
    // disabled, and the catalogue fills the sixteen panes around the current position.
    void thumbnailGridOpened(int channel);
    void thumbnailGridClosed();
    // A thumbnail was clicked: the grid has closed and the position goes to its frame.
    void thumbnailChosen(int64_t frameTimeMs);
    void stopPlaybackRequested();
    // Layout 2 only: the enlarged channel's acceleration (X, Y, Z - 1).
    void accelerationShown(float x, float y, float z);
    // A channel's pane changed size: its pictures are best made again at the new size.
    void paneSizesChanged();
    // The cells of the 2 x 2 grid were rearranged (by a drag or setCameraGrid).
    void cameraGridChanged(const CameraGrid& grid);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyGeometry();
    void updateRate(int channel, int64_t frameTimeMs);
    int activeChannels() const;
    void updateEventBorder(const CPaneVideo& pane);
    // A frame whose repaint was skipped is painted once the throttle's step has passed.
    void paintLater(int paneIndex, int64_t stepMs);
    void paintPending();

    const LanguageTable& texts_;
    CpuLevel cpuLevel_;
    std::array<CPaneVideo*, kPaneCount> panes_{};
    std::array<RepaintThrottle, kPaneCount> throttles_;
    std::array<bool, kPaneCount> pendingPaint_{};
    QTimer deferredPaint_;
    double paintCostMs_ = -1;  // running mean of a pane's paint; negative: none measured
    std::array<int, 3> fps_{0, 0, 0};
    std::array<int64_t, 3> lastRateMs_{0, 0, 0};
    PaneLayoutKind layout_ = PaneLayoutKind::Grid;
    int channel_ = 0;
    PaneLayoutKind returnLayout_ = PaneLayoutKind::Grid;
    int returnChannel_ = 0;
    int highlighted_ = -1;
    bool eventBorder_ = false;
    bool drivesLoaded_ = false;
    bool memosLoaded_ = false;
    bool debug_ = false;
    const DisplayFormat* format_ = nullptr;
    bool gauges_ = false;
    bool moveLocked_ = false;
    std::function<PlayState()> playState_;
    std::function<std::string(int)> eventName_;
    QFont fonts_[3];
    QWidget* logView_ = nullptr;
    QWidget* info_ = nullptr;
    CameraGrid grid_;
    // The content being dragged (-1: none), where the press was and whether it has moved.
    int dragContent_ = -1;
    QPoint dragFrom_;
    bool dragMoved_ = false;
    RedactionEditor* redaction_ = nullptr;
};

}  // namespace dl
