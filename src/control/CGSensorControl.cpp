/*
 * Shows a G-sensor graph held in data_, with three small buttons stacked at the right edge: zoom
 * in, zoom out and go to first. Painting is split in two: the graph and any "no data" text are
 * drawn into base_, an image cached at the screen's pixel ratio. base_ is drawn again only after
 * new data, zoom, style or size have reset it, while the cursor is drawn over it on every paint. A
 * left click in the plot moves the cursor to the sample data_ finds for that time and emits
 * sampleSelected; zoom changes emit zoomChanged with the new level.
 */
#include "control/CGSensorControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "platform/Trace.h"

namespace dl {

namespace {

constexpr int kButtonPx = 22;

QToolButton* makeZoomButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setObjectName("graphZoom");
    button->setFixedSize(kButtonPx, kButtonPx);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

CGSensorControl::CGSensorControl(const LanguageTable& texts, QWidget* parent)
    : QWidget(parent), texts_(texts) {
    setObjectName("gsensorControl");
    setMinimumSize(200, 90);
    auto tip = [&](const char* key, const char* text) {
        return QString::fromStdString(texts_.text("ToolTip", key, text));
    };
    zoomOut_ = makeZoomButton(QString::fromUtf8("\u2212"), tip("ZoomOut", "Zoom out graph"), this);
    zoomIn_ = makeZoomButton("+", tip("ZoomIn", "Zoom in graph"), this);
    // An arrow to a bar: a glyph the usual fonts have (the media-skip sign is missing in many).
    first_ = makeZoomButton(QString::fromUtf8("\u21E4"), tip("GotoFirst", "Go to first"), this);
    first_->setObjectName("graphFirst");
    connect(zoomIn_, &QToolButton::clicked, this, &CGSensorControl::ZoomIn);
    connect(zoomOut_, &QToolButton::clicked, this, &CGSensorControl::ZoomOut);
    connect(first_, &QToolButton::clicked, this, &CGSensorControl::GotoFirst);
}

void CGSensorControl::GotoFirst() {
    DL_TRACE("WndGSensor :: GotoFirst");
    // Only emitted when there is data, so no request is made for an empty graph.
    if (!data_.empty()) emit firstSampleRequested();
}

QRect CGSensorControl::graphRect() const {
    // The graph leaves the rightmost kButtonPx + 6 = 28 pixels to the buttons.
    return rect().adjusted(0, 0, -(kButtonPx + 6), 0);
}

void CGSensorControl::placeButtons() {
    // 2 pixels from the right edge, the buttons stand at y 2, 28 and 54, each 22 high with 4
    // between.
    int x = width() - kButtonPx - 2;
    zoomIn_->move(x, 2);
    zoomOut_->move(x, 2 + kButtonPx + 4);
    first_->move(x, 2 + 2 * (kButtonPx + 4));
}

void CGSensorControl::fill(std::vector<GSample> samples, GSensorSource source, int keyChannel) {
    data_.fill(std::move(samples), source, keyChannel);
    invalidateBase();
}

void CGSensorControl::clear() {
    data_.clear();
    invalidateBase();
}

void CGSensorControl::SetCursorTime(int64_t timeMs) {
    // Only a cursor change repaints, and only the cursor is redrawn over the cached image.
    if (data_.SetCursorTime(timeMs)) update();
}

void CGSensorControl::ZoomIn() {
    data_.ZoomIn();
    invalidateBase();
    emit zoomChanged(data_.zoomLevel());
}

void CGSensorControl::ZoomOut() {
    data_.ZoomOut();
    invalidateBase();
    emit zoomChanged(data_.zoomLevel());
}

void CGSensorControl::setZoomLevel(int level) {
    data_.setZoomLevel(level);
    invalidateBase();
    emit zoomChanged(data_.zoomLevel());
}

void CGSensorControl::setGraphStyle(const GSensorGraphStyle& style) {
    style_ = style;
    invalidateBase();
}

void CGSensorControl::invalidateBase() {
    base_ = QImage();
    update();
}

void CGSensorControl::resizeEvent(QResizeEvent*) {
    placeButtons();
    // No update() here: the paint that follows a resize rebuilds base_ at the new size.
    base_ = QImage();
}

void CGSensorControl::paintEvent(QPaintEvent*) {
    QRect bounds = graphRect();
    qreal ratio = devicePixelRatioF();
    if (base_.isNull()) {
        // Pixels at the device ratio: at ratio 2 a 300 x 100 widget gets a 600 x 200 image, which
        // setDevicePixelRatio draws back at 300 x 100.
        base_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        base_.setDevicePixelRatio(ratio);
        // Transparent, so the widget's background shows where the graph draws nothing.
        base_.fill(Qt::transparent);
        QPainter painter(&base_);
        CGSensorGraph::drawBase(painter, bounds, data_, style_);
        if (data_.empty()) {
            painter.setPen(style_.labels);
            painter.setFont(style_.font);
            painter.drawText(CGSensorGraph::plotRect(bounds), Qt::AlignCenter,
                             QString::fromStdString(texts_.text("GUI", "noData", "noData")));
        }
        // The data's rebuilt flag is cleared once the cached image has been drawn from it.
        data_.rebuilt = false;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, base_);
    // The cursor is not in the cache, so moving it costs one image copy and the cursor, not a full
    // redraw.
    CGSensorGraph::drawCursor(painter, bounds, data_, style_);
}

void CGSensorControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || data_.empty()) return;
    QRect bounds = graphRect();
    QPoint at = event->position().toPoint();
    // Clicks outside the plot area, on the labels or margins, are ignored.
    if (!CGSensorGraph::plotRect(bounds).contains(at)) return;
    int index = data_.findSampleForClick(CGSensorGraph::timeAtX(at.x(), bounds, data_));
    // No sample for that time, or the sample the cursor is already on, changes nothing and emits
    // nothing.
    if (index < 0 || index == data_.cursor()) return;
    data_.setCursor(index);
    update();
    emit sampleSelected(index);
}

}  // namespace dl
