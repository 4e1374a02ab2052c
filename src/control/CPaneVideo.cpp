#include "control/CPaneVideo.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "control/CWndPanePanel.h"

namespace dl {

CPaneVideo::CPaneVideo(int index, CWndPanePanel* panel)
    : QWidget(panel), index_(index), panel_(panel) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QString("pane%1").arg(index));
}

void CPaneVideo::SetFrame(const PaneFrameData& frame, const uint8_t* bgr, int width, int height) {
    if (!bgr || width <= 0 || height <= 0) {
        SetFrame(frame, QImage());
        return;
    }
    QImage view(bgr, width, height, width * 3, QImage::Format_BGR888);
    SetFrame(frame, view.copy());
}

void CPaneVideo::SetFrame(const PaneFrameData& frame, const QImage& picture) {
    store(frame, picture);
    update();
}

void CPaneVideo::store(const PaneFrameData& frame, const QImage& picture) {
    frame_ = frame;
    picture_ = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    canvas_ = QImage();
}

void CPaneVideo::blank() {
    SetFrame(PaneFrameData{}, QImage());
}

OverlayTexts CPaneVideo::currentOverlay() const {
    return overlayTexts(frame_, panel_->overlayContext(*this), panel_->texts());
}

OverlayPlacement CPaneVideo::overlayPlacement() const {
    if (picture_.isNull()) return {};
    PaneLayoutKind layout = panel_->layout();
    return placeOverlay(rect(), currentOverlay(), overlayMetrics(layout),
                        panel_->overlayFont(layout));
}

void CPaneVideo::refresh() {
    canvas_ = QImage();
    update();
}

void CPaneVideo::resizeEvent(QResizeEvent*) {
    canvas_ = QImage();
}

void CPaneVideo::compose() {
    qreal ratio = devicePixelRatioF();
    canvas_ = QImage(size() * ratio, QImage::Format_RGB32);
    canvas_.setDevicePixelRatio(ratio);
    QPainter painter(&canvas_);
    QRect area = rect();
    if (picture_.isNull()) {
        drawNoVideo(painter, area);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(area, picture_);
        drawOverlay(painter, overlayPlacement(), panel_->isHighlighted(*this));
    }
    if (panel_->layout() == PaneLayoutKind::Thumbnails && panel_->isHighlighted(*this)) {
        painter.fillRect(QRect(0, height() - 6, width(), 6), QColor(255, 255, 0));
    }
}

void CPaneVideo::drawNoVideo(QPainter& painter, const QRect& area) {
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, QColor(0x20, 0x24, 0x2a));
    shade.setColorAt(1, QColor(0x15, 0x18, 0x1c));
    painter.fillRect(area, shade);
    painter.setRenderHint(QPainter::Antialiasing, true);
    int size = std::min(area.width(), area.height()) / 5;
    if (size < 12) return;
    // A simple camera glyph: body and lens.
    QRectF body(area.center().x() - size * 0.8, area.center().y() - size * 0.5, size * 1.6, size);
    painter.setPen(QPen(QColor(0x3a, 0x41, 0x4a), std::max(2, size / 14)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body, size * 0.15, size * 0.15);
    painter.drawEllipse(body.center(), size * 0.28, size * 0.28);
    QString name = QString::fromStdString(channelName(index_ < 3 ? index_ : -1, panel_->texts()));
    if (panel_->layout() != PaneLayoutKind::Thumbnails && !name.isEmpty()) {
        painter.setPen(QColor(0x6b, 0x74, 0x80));
        painter.setFont(panel_->overlayFont(panel_->layout()));
        QRectF label(area.left(), body.bottom() + 6, area.width(), size * 0.6);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, name);
    }
}

void CPaneVideo::paintEvent(QPaintEvent*) {
    if (canvas_.isNull() || canvas_.size() != size() * devicePixelRatioF()) compose();
    QPainter painter(this);
    painter.drawImage(0, 0, canvas_);
}

void CPaneVideo::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        panel_->onPaneRightClick(*this);
    } else if (event->button() == Qt::LeftButton) {
        panel_->onPaneLeftClick(*this);
        dragging_ = true;
        dragOrigin_ = event->globalPosition().toPoint();
    }
}

void CPaneVideo::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton) || panel_->moveLocked()) return;
    QPoint now = event->globalPosition().toPoint();
    window()->move(window()->pos() + (now - dragOrigin_));
    dragOrigin_ = now;
}

void CPaneVideo::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

}  // namespace dl
