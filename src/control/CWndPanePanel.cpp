/*
 * The video area. It owns the panes and places them through placePanes in the current layout, with
 * the 2 x 2 grid remapped by the camera grid. Each decoded frame passes through SetFrame, which
 * updates the channel's rate, asks that pane's throttle whether to paint now, and otherwise stores
 * the frame and schedules a deferred paint on a single shared timer. The panes call back for their
 * overlay context, fonts, highlight, paused state and redaction editor, and they report their
 * paint cost, which decides whether throttling applies at all. The panel also handles layout
 * switches from pane clicks, cell drags and swaps in the grid, and the red border around an event
 * frame.
 */
#include "control/CWndPanePanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "app/TimeText.h"
#include "formats/RecorderTime.h"

namespace dl {

namespace {

// The gap around the panes, which also serves as the width of the event border.
constexpr int kBorderPx = 3;
const QColor kEventBorder(255, 0, 0);

int64_t frameMillis(const PaneFrameData& frame) {
    auto seconds = localSecondsFromSystemTime(frame.time);
    // Local seconds times 1000 plus the milliseconds; 0 when the time cannot be converted.
    return seconds ? *seconds * 1000 + frame.time.wMilliseconds : 0;
}

}  // namespace

CWndPanePanel::CWndPanePanel(const LanguageTable& texts, CpuLevel cpuLevel, QWidget* parent)
    : QWidget(parent), texts_(texts), cpuLevel_(cpuLevel) {
    setObjectName("panePanel");
    setAttribute(Qt::WA_StyledBackground);
    setMinimumSize(280, 210);
    // Every pane is created as a child with its index, so the panel's layout code can place it.
    for (int i = 0; i < kPaneCount; ++i)
        panes_[i] = new CPaneVideo(i, this);
    // A single timer serves every deferred pane paint; paintPending walks all the flags when it
    // fires.
    deferredPaint_.setSingleShot(true);
    connect(&deferredPaint_, &QTimer::timeout, this, &CWndPanePanel::paintPending);
    applyGeometry();
}

void CWndPanePanel::setOverlayFonts(const QFont& small, const QFont& medium, const QFont& large) {
    fonts_[0] = small;
    fonts_[1] = medium;
    fonts_[2] = large;
    RepaintAll();
}

QFont CWndPanePanel::overlayFont(PaneLayoutKind layout) const {
    // The layout's metrics pick one of the three fonts, in the order small, medium, large given to
    // setOverlayFonts.
    return fonts_[static_cast<int>(overlayMetrics(layout).font)];
}

void CWndPanePanel::setLogViewWidget(QWidget* widget) {
    logView_ = widget;
    // Reparenting lets applyGeometry place the widget inside the panel.
    if (logView_) logView_->setParent(this);
    applyGeometry();
}

void CWndPanePanel::setInfoWidget(QWidget* widget) {
    info_ = widget;
    if (info_) {
        info_->setParent(this);
        // The filter lets a press on the information widget start a cell drag as a pane would.
        info_->installEventFilter(this);
    }
    applyGeometry();
}

void CWndPanePanel::setCameraGrid(const CameraGrid& grid) {
    // An equal grid changes nothing and emits nothing, so a cameraGridChanged handler that sets
    // the same grid back does not trigger another signal.
    if (grid == grid_) return;
    grid_ = grid;
    applyGeometry();
    emit cameraGridChanged(grid_);
}

int CWndPanePanel::gridContentAt(const QPoint& point) const {
    if (layout_ != PaneLayoutKind::Grid) return -1;
    for (int content = 0; content < kGridCells; ++content) {
        // For the information content the widget stands in for pane 3 when one is set; geometry is
        // in panel coordinates, and the first visible cell containing the point wins.
        const QWidget* cell = content == kGridInfo && info_ ? info_ : panes_[content];
        if (cell->isVisible() && cell->geometry().contains(point)) return content;
    }
    return -1;
}

bool CWndPanePanel::beginCellDrag(int content, const QPoint& globalPoint) {
    // Only grid contents in range start a drag; the press only arms it until the pointer moves.
    if (layout_ != PaneLayoutKind::Grid || content < 0 || content >= kGridCells) return false;
    dragContent_ = content;
    dragFrom_ = globalPoint;
    dragMoved_ = false;
    return true;
}

void CWndPanePanel::dragCellTo(const QPoint& globalPoint) {
    // Once a drag has started it stays started, so later moves do nothing until the release.
    if (dragContent_ < 0 || dragMoved_) return;
    // Movements shorter than the platform's drag distance (Manhattan length) leave the press a
    // click.
    if ((globalPoint - dragFrom_).manhattanLength() < QApplication::startDragDistance()) return;
    dragMoved_ = true;
    setCursor(Qt::DragMoveCursor);
}

bool CWndPanePanel::endCellDrag(const QPoint& globalPoint) {
    if (dragContent_ < 0) return false;
    // The drag ends whatever the outcome, with the content reset to -1.
    const int dragged = std::exchange(dragContent_, -1);
    unsetCursor();
    // An unmoved release returns false so the caller treats it as a click.
    if (!dragMoved_) return false;
    const int target = gridContentAt(mapFromGlobal(globalPoint));
    // A drop outside any cell or on the dragged cell itself swaps nothing but still counts as a
    // drag; otherwise setCameraGrid relays out the cells and emits the signal.
    if (target >= 0 && target != dragged) {
        CameraGrid grid = grid_;
        grid.swap(dragged, target);
        setCameraGrid(grid);
    }
    return true;
}

// The information text is dragged like a camera's pane.
bool CWndPanePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != info_) return QWidget::eventFilter(watched, event);
    // Events that are not mouse events go on to the widget unchanged.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse) return false;
    const QPoint global = mouse->globalPosition().toPoint();
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
        return beginCellDrag(kGridInfo, global);
    if (event->type() == QEvent::MouseMove && cellDragging()) {
        dragCellTo(global);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
        return endCellDrag(global);
    return false;
}

bool CWndPanePanel::moveLocked() const {
    // Window moves are refused while locked, maximised or full screen.
    return moveLocked_ || window()->isMaximized() || window()->isFullScreen();
}

void CWndPanePanel::setGaugesShown(bool shown) {
    gauges_ = shown;
    RepaintAll();
}

OverlayContext CWndPanePanel::overlayContext(const CPaneVideo& pane) const {
    OverlayContext context;
    context.layout = layout_;
    // In the grid each pane shows its own index as the channel, the log view always shows channel
    // 0, and the other layouts show the current channel.
    context.channel = layout_ == PaneLayoutKind::Grid      ? pane.index()
                      : layout_ == PaneLayoutKind::LogView ? 0
                                                           : channel_;
    context.debug = debug_;
    if (format_) context.format = *format_;
    // Gauges appear only over channel 0 and never in the thumbnail grid or log view.
    context.gauges = gauges_ && context.channel == 0 && layout_ != PaneLayoutKind::Thumbnails &&
                     layout_ != PaneLayoutKind::LogView;
    context.memosLoaded = memosLoaded_;
    context.eventName = pane.frame().eventName;
    // The frame's own event name wins; the callback names its kind only when that name is empty.
    if (context.eventName.empty() && eventName_)
        context.eventName = eventName_(pane.frame().eventKind);
    return context;
}

bool CWndPanePanel::SetLayout(PaneLayoutKind layout, int channel) {
    if (layout == PaneLayoutKind::Thumbnails) {
        if (layout_ == PaneLayoutKind::Thumbnails) return false;
        // In Single the shown channel is the source, otherwise the argument: in Single on channel
        // 1, SetLayout(Thumbnails, 0) opens the grid for channel 1.
        int from = layout_ == PaneLayoutKind::Single ? channel_ : channel;
        // The source must be a camera whose pane already has a picture, or the switch is refused.
        if (from < 0 || from > 2 || !panes_[from]->hasPicture()) return false;
        // The layout and channel to return to are saved before anything changes.
        returnLayout_ = layout_;
        returnChannel_ = channel_;
        channel = from;
        emit stopPlaybackRequested();
    } else if (layout == PaneLayoutKind::LogView) {
        emit stopPlaybackRequested();
    }
    // Computed before layout_ is overwritten, since it compares the old layout with the new one.
    bool leftThumbnails = layout_ == PaneLayoutKind::Thumbnails && layout != layout_;
    layout_ = layout;
    // The channel is clamped, so -1 gives 0 and 5 gives 2.
    channel_ = std::clamp(channel, 0, 2);
    // Panes from 3 upward are blanked on every switch; only the thumbnail grid uses them.
    for (int i = 3; i < kPaneCount; ++i)
        panes_[i]->blank();
    if (layout == PaneLayoutKind::Thumbnails) {
        blankAll();
        highlighted_ = 8;
    } else if (highlighted_ >= 3) {
        highlighted_ = -1;
    }
    // Throttles restart so no timing from the previous layout carries over.
    for (auto& throttle : throttles_)
        throttle.reset();
    applyGeometry();
    // layoutChanged is emitted first, then the opened or closed signal.
    emit layoutChanged(static_cast<int>(layout_), channel_);
    if (layout == PaneLayoutKind::Thumbnails) emit thumbnailGridOpened(channel_);
    if (leftThumbnails) emit thumbnailGridClosed();
    return true;
}

void CWndPanePanel::applyGeometry() {
    QRect inner = rect().adjusted(kBorderPx, kBorderPx, -kBorderPx, -kBorderPx);
    PanePlacement placement = placePanes(layout_, channel_, inner.width(), inner.height());
    if (layout_ == PaneLayoutKind::Grid) {
        // Panes 0..2 show the cameras and pane 3 (or the information widget) the information
        // text, each in the cell the grid gives it.
        const PanePlacement cells = placement;
        // Each content takes the rectangle of its cell: if the grid puts camera 0 in cell 2, pane
        // 0 gets cell 2's rectangle.
        for (int content = 0; content < kGridCells; ++content)
            placement[content] = cells[grid_.cellOf(content)];
    }
    // Only the camera panes' sizes are compared, so paneSizesChanged fires at most once and only
    // when one of them changed.
    const QSize before[3] = {panes_[0]->size(), panes_[1]->size(), panes_[2]->size()};
    for (int i = 0; i < kPaneCount; ++i) {
        if (placement[i]) {
            const PaneRect& r = *placement[i];
            panes_[i]->setGeometry(inner.x() + r.x, inner.y() + r.y, r.width, r.height);
            panes_[i]->show();
        } else {
            panes_[i]->hide();
        }
    }
    if (info_) {
        bool shown = layout_ == PaneLayoutKind::Grid && placement[3];
        info_->setVisible(shown);
        if (shown) {
            const PaneRect& r = *placement[3];
            // In the grid the information widget takes pane 3's cell, and pane 3 is hidden.
            panes_[3]->hide();
            info_->setGeometry(inner.x() + r.x, inner.y() + r.y, r.width, r.height);
        }
    }
    for (int c = 0; c < 3; ++c)
        if (panes_[c]->size() != before[c]) {
            emit paneSizesChanged();
            break;
        }
    if (logView_) {
        bool shown = layout_ == PaneLayoutKind::LogView;
        logView_->setVisible(shown);
        if (shown && placement[0]) {
            // The log view starts 6 px right of pane 0 and runs to the inner right edge, inset 2
            // px at the top and bottom.
            int left = inner.x() + placement[0]->x + placement[0]->width + 6;
            logView_->setGeometry(left, inner.y() + 2, inner.right() - left - 1,
                                  inner.height() - 4);
        }
    }
}

void CWndPanePanel::resizeEvent(QResizeEvent*) {
    applyGeometry();
}

void CWndPanePanel::updateRate(int channel, int64_t frameTimeMs) {
    // Thumbnail frames and non-camera panes do not count toward the rates.
    if (layout_ == PaneLayoutKind::Thumbnails || channel < 0 || channel > 2) return;
    // The rate comes from the gap to this channel's previous frame time.
    fps_[channel] = dl::framesPerSecond(frameTimeMs - lastRateMs_[channel]);
    lastRateMs_[channel] = frameTimeMs;
}

int CWndPanePanel::activeChannels() const {
    int active = 0;
    for (int fps : fps_)
        active += fps > 1 ? 1 : 0;
    return active;
}

bool CWndPanePanel::SetFrame(int paneIndex, const PaneFrameData& frame, const QImage& picture) {
    if (paneIndex < 0 || paneIndex >= kPaneCount) return false;
    CPaneVideo* pane = panes_[paneIndex];
    // Every frame is kept; only its painting may be skipped. A hidden pane shows it once it
    // is shown again, a throttled one a moment later.
    if (pane->isHidden()) {
        pane->store(frame, picture);
        return false;
    }
    // The timestamp drives both the rate and the throttle.
    int64_t timeMs = frameMillis(frame);
    if (paneIndex < 3) updateRate(paneIndex, timeMs);
    PlayState state = playState_ ? playState_() : PlayState::Stopped;
    const int64_t step =
        paintsEveryPicture() ? 0 : minimumRepaintStepMs(state, cpuLevel_.level, activeChannels());
    // A null picture is never delayed, so blanking shows at once.
    if (!picture.isNull() && !throttles_[paneIndex].admit(timeMs, step)) {
        pane->store(frame, picture);
        paintLater(paneIndex, step);
        return false;
    }
    // Painting now supersedes any deferred paint for this pane.
    pendingPaint_[paneIndex] = false;
    pane->SetFrame(frame, picture);
    updateEventBorder(*pane);
    if (layout_ == PaneLayoutKind::Single && paneIndex == channel_ && !picture.isNull())
        emit accelerationShown(frame.x, frame.y, frame.z - 1.0f);
    return true;
}

void CWndPanePanel::notePaintCost(int64_t nanoseconds) {
    const double ms = double(nanoseconds) / 1e6;
    // The first sample is taken as is, then an exponential mean: a 2 ms mean and a 4 ms paint give
    // 2.2 ms.
    paintCostMs_ = paintCostMs_ < 0 ? ms : paintCostMs_ * 0.9 + ms * 0.1;
}

// Every picture of every playing camera, at the highest rate a camera records, within a
// quarter of the window's time.
bool CWndPanePanel::paintsEveryPicture() const {
    constexpr double kPicturesPerSecond = 30;
    constexpr double kShareOfWindowMs = 250;
    // Until a paint is measured the throttle always applies.
    if (paintCostMs_ < 0) return false;
    // For example 2 ms × 3 channels × 30 = 180 ≤ 250, so every picture is painted, while 3 ms
    // gives 270 and the throttle applies.
    return paintCostMs_ * std::max(activeChannels(), 1) * kPicturesPerSecond <= kShareOfWindowMs;
}

void CWndPanePanel::paintLater(int paneIndex, int64_t stepMs) {
    pendingPaint_[paneIndex] = true;
    // A running timer is not restarted, so the first pending step sets the delay, with a floor of
    // 10 ms.
    if (!deferredPaint_.isActive()) deferredPaint_.start(int(std::max<int64_t>(stepMs, 10)));
}

void CWndPanePanel::paintPending() {
    for (int i = 0; i < kPaneCount; ++i) {
        if (!pendingPaint_[i]) continue;
        pendingPaint_[i] = false;
        // A pane that has since been hidden keeps its stored frame for when it is shown again.
        if (panes_[i]->isHidden()) continue;
        panes_[i]->refresh();
        updateEventBorder(*panes_[i]);
    }
}

void CWndPanePanel::updateEventBorder(const CPaneVideo& pane) {
    // Only the pane at the layout's position pane decides the border.
    if (pane.index() != positionPane(layout_, channel_)) return;
    bool on = pane.hasPicture() && isEventFrameFlag(pane.frame().flag);
    // The panel repaints only when the border actually turns on or off.
    if (on == eventBorder_) return;
    eventBorder_ = on;
    update();
}

void CWndPanePanel::setDrivesLoaded(bool loaded) {
    drivesLoaded_ = loaded;
    update();
}

void CWndPanePanel::RepaintAll() {
    for (auto* pane : panes_) {
        // Hidden panes are skipped; their overlay is placed again at their next paint.
        if (!pane->isHidden()) pane->refresh();
    }
}

void CWndPanePanel::blankAll() {
    for (auto* pane : panes_)
        pane->blank();
    for (auto& throttle : throttles_)
        throttle.reset();
    eventBorder_ = false;
    update();
}

void CWndPanePanel::setHighlightedPane(int index) {
    int old = highlighted_;
    // Any out-of-range index clears the highlight, and both the old and the new pane repaint.
    highlighted_ = (index >= 0 && index < kPaneCount) ? index : -1;
    if (old >= 0) panes_[old]->refresh();
    if (highlighted_ >= 0) panes_[highlighted_]->refresh();
}

int CWndPanePanel::highlightedChannel() const {
    if (layout_ == PaneLayoutKind::Grid && highlighted_ >= 0 && highlighted_ < 3)
        return highlighted_;
    return channel_;
}

bool CWndPanePanel::showsRedactions() const {
    return !memosLoaded_ && (layout_ == PaneLayoutKind::Grid || layout_ == PaneLayoutKind::Single);
}

void CWndPanePanel::redactionChanged() {
    // A plain update() is enough here, since the overlay texts are unchanged.
    for (int i = 0; i < 3; ++i)
        if (!panes_[i]->isHidden()) panes_[i]->update();
}

bool CWndPanePanel::paused() const {
    // With no play-state source the panel counts as paused.
    return !playState_ || playState_() == PlayState::Stopped;
}

void CWndPanePanel::onPaneRightClick(CPaneVideo& pane) {
    if (memosLoaded_) return;
    if (layout_ == PaneLayoutKind::Thumbnails) {
        // A right click in the thumbnail grid returns to the saved layout and channel.
        SetLayout(returnLayout_, returnChannel_);
    } else if (layout_ == PaneLayoutKind::Grid || layout_ == PaneLayoutKind::Single) {
        if (pane.index() < 3 && pane.hasPicture())
            SetLayout(PaneLayoutKind::Thumbnails, pane.index());
    }
}

void CWndPanePanel::onPaneLeftClick(CPaneVideo& pane) {
    if (layout_ == PaneLayoutKind::Grid && pane.index() < 3) setHighlightedPane(pane.index());
    // A click on a thumbnail leaves the grid at that frame.
    if (layout_ == PaneLayoutKind::Thumbnails && pane.hasPicture() && !memosLoaded_) {
        // The time is read before SetLayout, since leaving the grid blanks panes 3 and above,
        // which may include this pane.
        const int64_t timeMs = TimeToMillis(pane.frame().time);
        SetLayout(returnLayout_, returnChannel_);
        emit thumbnailChosen(timeMs);
    }
}

void CWndPanePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor background = palette().color(QPalette::Window);
    painter.fillRect(rect(), background);
    // The border is painted only while drives are loaded, clipped to the kBorderPx ring around the
    // inner rect.
    if (eventBorder_ && drivesLoaded_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kEventBorder);
        QRegion frame = QRegion(rect()) -
                        QRegion(rect().adjusted(kBorderPx, kBorderPx, -kBorderPx, -kBorderPx));
        painter.setClipRegion(frame);
        painter.drawRect(rect());
    }
}

}  // namespace dl
