/*
 * One video pane: it holds the latest picture with its frame data and paints it, or a camera
 * placeholder when there is none, under the text overlay, the gauges and the redaction regions.
 * Frames arrive through SetFrame, which schedules a paint, or through store, which does not.
 * paintEvent times paintPane and reports the cost to the owning CWndPanePanel, which uses it to
 * throttle repaints. Layout, fonts, overlay context, highlight, paused state and the redaction
 * editor are all asked of the panel when needed. The pane itself keeps only the picture, the
 * cached overlay and its drag state, and it turns mouse input into region editing, pane clicks,
 * cell drags or window moves.
 */
#include "control/CPaneVideo.h"

#include <QElapsedTimer>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "control/CWndPanePanel.h"
#include "drawing/GaugeOverlay.h"
#include "drawing/RedactionDrawing.h"
#include "export/loaded/RedactionEditor.h"
#include "formats/RecorderTime.h"

namespace dl {

CPaneVideo::CPaneVideo(int index, CWndPanePanel* panel)
    : QWidget(panel), index_(index), panel_(panel) {
    // paintPane covers the whole rect in every branch, with a gradient, a copied image or a scaled
    // image, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The object name is "pane" followed by the index, e.g. pane3.
    setObjectName(QString("pane%1").arg(index));
}

void CPaneVideo::SetFrame(const PaneFrameData& frame, const QImage& picture) {
    store(frame, picture);
    // update() only queues a paint event, so several frames stored before the event loop runs are
    // painted once, showing the last.
    update();
}

void CPaneVideo::store(const PaneFrameData& frame, const QImage& picture) {
    frame_ = frame;
    picture_ = picture;
}

void CPaneVideo::blank() {
    // A null picture makes paintPane draw the placeholder, and makes overlayPlacement and
    // redactView yield nothing.
    SetFrame(PaneFrameData{}, QImage());
}

OverlayTexts CPaneVideo::currentOverlay() const {
    // Built fresh from the frame and the panel's current context rather than from the cache, so it
    // holds even before the next paint.
    return overlayTexts(frame_, panel_->overlayContext(*this), panel_->texts());
}

OverlayPlacement CPaneVideo::overlayPlacement() const {
    if (picture_.isNull()) return {};
    // The cache is brought up to date first so the placement matches the pane's current rect.
    updateOverlay(panel_->overlayContext(*this));
    return overlay_.placement();
}

// Placed again only when the pane's size or the shape of a text changed.
void CPaneVideo::updateOverlay(const OverlayContext& context) const {
    // The layout chooses both the metrics and the font, so a layout switch can change both at
    // once; the cache is mutable, which lets this const method update it.
    const PaneLayoutKind layout = panel_->layout();
    overlay_.update(rect(), overlayTexts(frame_, context, panel_->texts()), overlayMetrics(layout),
                    panel_->overlayFont(layout));
}

void CPaneVideo::refresh() {
    // Invalidating forces a new layout of the texts even at an unchanged size, e.g. after new
    // fonts arrive through the panel's RepaintAll.
    overlay_.invalidate();
    update();
}

void CPaneVideo::resizeEvent(QResizeEvent*) {
    // The placement depends on rect(), so the next paint places the overlay again at the new size.
    overlay_.invalidate();
}

void CPaneVideo::drawNoVideo(QPainter& painter, const QRect& area) {
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, QColor(0x20, 0x24, 0x2a));
    shade.setColorAt(1, QColor(0x15, 0x18, 0x1c));
    painter.fillRect(area, shade);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The glyph scales with a fifth of the shorter side: a 320 x 240 pane gives 48, while a 50 x
    // 40 pane gives 8, below 12, so only the gradient shows.
    int size = std::min(area.width(), area.height()) / 5;
    if (size < 12) return;
    // A simple camera glyph: body and lens.
    QRectF body(area.center().x() - size * 0.8, area.center().y() - size * 0.5, size * 1.6, size);
    // The stroke is size / 14 but at least 2 px (48 gives 3).
    painter.setPen(QPen(QColor(0x3a, 0x41, 0x4a), std::max(2, size / 14)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body, size * 0.15, size * 0.15);
    painter.drawEllipse(body.center(), size * 0.28, size * 0.28);
    // Only camera panes 0..2 pass their own index; every other pane asks channelName with -1.
    QString name = QString::fromStdString(channelName(index_ < 3 ? index_ : -1, panel_->texts()));
    // No label in the thumbnail grid or when the name is empty; otherwise it sits 6 px below the
    // body in a band 0.6 size tall.
    if (panel_->layout() != PaneLayoutKind::Thumbnails && !name.isEmpty()) {
        painter.setPen(QColor(0x6b, 0x74, 0x80));
        painter.setFont(panel_->overlayFont(panel_->layout()));
        QRectF label(area.left(), body.bottom() + 6, area.width(), size * 0.6);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, name);
    }
}

// The nanosecond cost goes to the panel's running mean, which paintsEveryPicture compares against
// its budget.
void CPaneVideo::paintEvent(QPaintEvent*) {
    QElapsedTimer cost;
    cost.start();
    paintPane();
    panel_->notePaintCost(cost.nsecsElapsed());
}

void CPaneVideo::paintPane() {
    QPainter painter(this);
    const QRect area = rect();
    if (picture_.isNull()) {
        drawNoVideo(painter, area);
    } else {
        // A picture made at the pane's size is copied as it is; any other is scaled.
        const qreal ratio = devicePixelRatioF();
        // QSize times the ratio rounds each side: a 400 x 300 pane at ratio 1.5 matches a 600 x
        // 450 picture, which is then drawn 1:1 without smoothing.
        if (picture_.size() == size() * ratio) {
            painter.drawImage(QRectF(area), picture_, QRectF(picture_.rect()));
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // Any other size is stretched to fill the whole pane with smooth filtering, so its
            // aspect ratio is not kept.
            painter.drawImage(area, picture_);
        }
        // The context is fetched once and used for both the overlay and the gauges.
        const OverlayContext context = panel_->overlayContext(*this);
        updateOverlay(context);
        overlay_.draw(painter, panel_->isHighlighted(*this));
        if (context.gauges) drawGauges(painter, area, gaugeReadingsOf(frame_), context.format);
        // Regions are drawn last, so they cover the overlay and gauges.
        if (auto view = redactView()) {
            std::optional<RedactRegion> drawn;
            // During a drag the box being drawn is shown in the editor's current shape along with
            // the stored regions.
            if (redactDragging_) drawn = RedactRegion{dragBox(*view), view->editor->shape()};
            drawRedactions(painter, QRectF(area), view->pictureSize,
                           view->editor->shownAt(view->camera, view->frameMs), drawn);
        }
    }
    // The yellow 6 px bar marks the highlighted thumbnail whether or not it has a picture.
    if (panel_->layout() == PaneLayoutKind::Thumbnails && panel_->isHighlighted(*this))
        painter.fillRect(QRect(0, height() - 6, width(), 6), QColor(255, 255, 0));
}

// All of these must hold for regions to be drawn or edited: an open editor, a picture, a camera
// pane (0..2), the panel's permission and a known picture size for the camera.
std::optional<CPaneVideo::RedactView> CPaneVideo::redactView() const {
    RedactionEditor* editor = panel_->redaction();
    if (!editor || !editor->isOpen() || picture_.isNull() || index_ > 2 ||
        !panel_->showsRedactions())
        return std::nullopt;
    std::optional<PictureSize> size = editor->pictureSize(index_);
    if (!size) return std::nullopt;
    // The camera is the pane index, and the frame time is turned into milliseconds so the editor
    // can pick the regions shown at that moment.
    return RedactView{editor, index_, TimeToMillis(frame_.time), QSizeF(size->width, size->height)};
}

RedactBox CPaneVideo::dragBox(const RedactView& view) const {
    // The two drag corners are mapped from pane coordinates to a box in the camera's pixels.
    return pictureBoxOf(QRectF(redactFrom_, redactTo_), QRectF(rect()), view.pictureSize);
}

bool CPaneVideo::redactPress(QMouseEvent* event) {
    auto view = redactView();
    // Regions are edited only while playback is stopped.
    if (!view || !panel_->paused()) return false;
    const QPointF at = event->position();
    const QPoint point = picturePointOf(at, QRectF(rect()), view->pictureSize);
    // A right click claims the press only when a region lies under it; otherwise mousePressEvent
    // passes it on to the panel.
    if (event->button() == Qt::RightButton) {
        if (!view->editor->selectAt(view->camera, view->frameMs, point.x(), point.y()))
            return false;
        // Repainting before the menu opens shows the selection while exec() blocks.
        panel_->redactionChanged();
        redactMenu(*view, event->globalPosition().toPoint());
        return true;
    }
    // A left press starts a region only in drawing mode; it still counts as a pane click for
    // highlighting, and the drag starts with zero length.
    if (event->button() != Qt::LeftButton || !view->editor->drawing()) return false;
    panel_->onPaneLeftClick(*this);
    redactDragging_ = true;
    redactFrom_ = redactTo_ = at;
    return true;
}

void CPaneVideo::redactMenu(const RedactView& view, const QPoint& at) {
    const LanguageTable& texts = panel_->texts();
    QMenu menu(this);
    QAction* end =
        menu.addAction(QString::fromStdString(texts.text("Redact", "EndHere", "End Here")));
    QAction* remove =
        menu.addAction(QString::fromStdString(texts.text("Redact", "DeleteRegion", "Delete")));
    remove->setShortcut(QKeySequence::Delete);
    // exec() blocks until an entry is chosen or the menu is dismissed, in which case chosen is
    // null and neither command runs.
    QAction* chosen = menu.exec(at);
    if (chosen == end)
        view.editor->endSelectedAfter(view.frameMs);
    else if (chosen == remove)
        view.editor->deleteSelected();
    // The panes are repainted after any outcome, including a dismissal, since the selection may
    // have changed.
    panel_->redactionChanged();
}

void CPaneVideo::mousePressEvent(QMouseEvent* event) {
    // Redaction comes first; only an unclaimed press reaches the panel's click handling.
    if (redactPress(event)) return;
    if (event->button() == Qt::RightButton) {
        panel_->onPaneRightClick(*this);
    } else if (event->button() == Qt::LeftButton) {
        panel_->onPaneLeftClick(*this);
        // In the 2 x 2 grid a camera's pane is dragged onto another cell; elsewhere a drag
        // moves the window.
        if (index_ < 3 && panel_->beginCellDrag(index_, event->globalPosition().toPoint())) return;
        dragging_ = true;
        dragOrigin_ = event->globalPosition().toPoint();
    }
}

void CPaneVideo::mouseMoveEvent(QMouseEvent* event) {
    // A region drag takes precedence over cell drags and window moves.
    if (redactDragging_) {
        redactTo_ = event->position();
        update();
        return;
    }
    if (panel_->cellDragging()) {
        panel_->dragCellTo(event->globalPosition().toPoint());
        return;
    }
    // The window moves only while the left button is held and the panel allows it (not locked,
    // maximised or full screen).
    if (!dragging_ || !(event->buttons() & Qt::LeftButton) || panel_->moveLocked()) return;
    QPoint now = event->globalPosition().toPoint();
    // Global points keep the offset correct even though the pane moves under the cursor; the
    // origin advances so each move applies only the new delta.
    window()->move(window()->pos() + (now - dragOrigin_));
    dragOrigin_ = now;
}

// A drag of a few pixels is a click: it chooses the region there (or none).
void CPaneVideo::mouseReleaseEvent(QMouseEvent* event) {
    // Any window move ends with the release.
    dragging_ = false;
    // A release that ends a cell drag is consumed and does not touch regions.
    if (event->button() == Qt::LeftButton && panel_->endCellDrag(event->globalPosition().toPoint()))
        return;
    if (!redactDragging_) return;
    redactDragging_ = false;
    redactTo_ = event->position();
    auto view = redactView();
    if (!view) return;
    const QPointF moved = redactTo_ - redactFrom_;
    // Under 4 px on both axes counts as a click: a movement of (3, -2) selects, while (5, 0) draws
    // a region.
    if (std::abs(moved.x()) < 4 && std::abs(moved.y()) < 4) {
        const QPoint point = picturePointOf(redactTo_, QRectF(rect()), view->pictureSize);
        view->editor->selectAt(view->camera, view->frameMs, point.x(), point.y());
    } else {
        view->editor->drawRegion(view->camera, view->frameMs, dragBox(*view));
    }
    // The panes repaint so the selection or the new region appears.
    panel_->redactionChanged();
}

}  // namespace dl
