/*
 * Builds each frame of the MP4 export in a 4:2:0 YUV frame. compose goes through the canvas cells
 * in order: it places the camera's picture (decoded planes, BGR bytes at cell size, or a smoothly
 * scaled copy), hides its redaction regions, then paints the pane overlay, gauges and
 * speed/position lines with QPainter into a reused transparent layer. Only the layer's top and
 * bottom bands are blended back into the frame. Because the regions are hidden first, the texts
 * are drawn over them rather than covered. Blank cells are filled black, and the optional info
 * cell is filled black and then gets the speed and position lines centred in it.
 */
#include "drawing/OverlayComposer.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "catalogue/EntryInfo.h"
#include "drawing/GaugeOverlay.h"
#include "drawing/PaneOverlay.h"
#include "export/YuvCanvas.h"
#include "playback/LogInfoText.h"
#include "redact/Obscure.h"

namespace dl {

namespace {

const QColor kInfoText(200, 200, 200);
// Colour of the latitude and longitude lines when the frame has no GPS fix.
const QColor kInfoTextNoFix(50, 50, 50);
const QColor kShadow(0, 0, 0, 170);
// The speed, latitude and longitude lines drawn by drawInfoLines; this count sizes infoBand_ and
// the info cell's band.
constexpr int kInfoLines = 3;

// The viewer's medium overlay font: a 16-pixel character cell of the application's family.
QFont overlayFontOf(const QFont& family) {
    QFont font(family);
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Rounds a non-negative value up to an even one, e.g. 37 becomes 38 and 38 stays 38; band heights
// and tops stay even because each 4:2:0 chroma row covers two picture rows.
int evenAbove(int value) {
    return value + (value % 2);
}

// The shadow is drawn first, one pixel right and below, so the text covers it except along its
// lower right edge.
void drawShadowed(QPainter& painter, int x, int y, const QString& text, const QColor& colour) {
    painter.setPen(kShadow);
    painter.drawText(x + 1, y + 1, text);
    painter.setPen(colour);
    painter.drawText(x, y, text);
}

}  // namespace

OverlayComposer::OverlayComposer(const LanguageTable& texts, bool blendFields)
    : texts_(texts),
      blendFields_(blendFields),
      overlayFont_(overlayFontOf(QGuiApplication::font())) {
    infoFont_ = QFont("DejaVu Sans Mono");
    infoFont_.setPixelSize(14);
    QFontMetrics overlay(overlayFont_), info(infoFont_);
    OverlayMetrics metrics = overlayMetrics(PaneLayoutKind::Grid);
    // Baseline distance between two info lines: the info font's height plus 4 pixels.
    infoStep_ = info.height() + 4;
    // The rows the texts can reach: the camera name (and in a row the speed and position)
    // at the top, the accelerations, time stamp, label and counter at the bottom.
    topBand_ = evenAbove(metrics.marginPx + overlay.height() + 2);
    // Deep enough for the three info lines under the top margin, used when the first cell also
    // carries the speed and position.
    infoBand_ = evenAbove(metrics.marginPx + kInfoLines * infoStep_ + 2);
    // Three acceleration line steps plus one line of the overlay font above the bottom margin.
    bottomBand_ = evenAbove(metrics.marginPx + 3 * metrics.lineStepPx + overlay.height() + 2);
}

void OverlayComposer::placePicture(const CameraView& view, const CanvasRect& cell,
                                   YuvFrame& frame) {
    // Decoded planes go straight into the frame, with stacked fields blended or woven as chosen at
    // construction.
    if (view.planes) {
        placeDecodedPlanes(*view.planes, view.width, view.storedHeight, blendFields_, frame, cell);
        return;
    }
    // A view without a picture leaves a black cell.
    if (!view.bgr) {
        fillBlack(frame, cell);
        return;
    }
    if (view.width == cell.width && view.height == cell.height) {
        placeBgr(view.bgr, size_t(view.width) * 3, frame, cell);
        return;
    }
    // The QImage only wraps the BGR bytes; the scaled copy is kept in scaled_ so its bytes outlive
    // this call. Its own bytesPerLine is passed on because scaled rows may be padded.
    QImage picture(view.bgr, view.width, view.height, view.width * 3, QImage::Format_BGR888);
    scaled_ =
        picture.scaled(cell.width, cell.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    placeBgr(scaled_.constBits(), size_t(scaled_.bytesPerLine()), frame, cell);
}

void OverlayComposer::hideRegions(const CameraView& view, const CanvasRect& cell, YuvFrame& frame) {
    // Zero sizes return early, before they can be divided by.
    if (view.redactions.empty() || view.width <= 0 || view.height <= 0) return;
    // The cell's planes (cells have even positions), regions scaled to the cell's size.
    uint8_t* y = frame.y + size_t(cell.y) * size_t(frame.yStride) + size_t(cell.x);
    // Chroma offsets are halved because each U and V sample covers 2 × 2 pixels.
    size_t chroma = size_t(cell.y / 2) * size_t(frame.uvStride) + size_t(cell.x / 2);
    double scaleX = double(cell.width) / view.width, scaleY = double(cell.height) / view.height;
    for (const RedactRegion& region : view.redactions) {
        RedactRegion scaled = region;
        // The start is floored and the size ceiled, so the scaled box covers at least the region:
        // x 101, width 51 at scale 0.5 gives x 50, width 26.
        scaled.box = {
            int(std::floor(region.box.x * scaleX)), int(std::floor(region.box.y * scaleY)),
            int(std::ceil(region.box.width * scaleX)), int(std::ceil(region.box.height * scaleY))};
        obscureYuv420(y, size_t(frame.yStride), frame.u + chroma, frame.v + chroma,
                      size_t(frame.uvStride), cell.width, cell.height, scaled, view.redactStyle);
    }
}

void OverlayComposer::burnIn(const CanvasRect& area, const std::vector<QRect>& bands,
                             const std::function<void(QPainter&, const QRect&)>& draw,
                             YuvFrame& frame) {
    // The layer is reallocated only when the cell size changes, so cells of one size share it.
    if (layer_.width() != area.width || layer_.height() != area.height)
        layer_ = QImage(area.width, area.height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&layer_);
    // Source mode makes fillRect write transparent pixels instead of blending, which erases the
    // previous cell's texts inside the bands.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QRegion clip;
    for (const QRect& band : bands) {
        painter.fillRect(band, Qt::transparent);
        clip += band;
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Drawing is clipped to the bands, because only they were cleared and only they are blended
    // back.
    painter.setClipRegion(clip);
    draw(painter, QRect(0, 0, area.width, area.height));
    // The painter is ended before the layer's scanlines are read.
    painter.end();
    for (const QRect& band : bands)
        blendPremultiplied(layer_.constScanLine(band.y()), size_t(layer_.bytesPerLine()), frame,
                           {area.x, area.y + band.y(), area.width, band.height()});
}

OverlayTexts OverlayComposer::textsOf(const CameraView& view) const {
    OverlayContext context;
    context.layout = PaneLayoutKind::Grid;
    context.channel = view.camera;
    context.format = format_;
    // With no picture, only the camera name is set and the other texts stay empty.
    if (!view.planes && !view.bgr) {
        OverlayTexts texts;
        texts.channelName = channelName(view.camera, texts_);
        return texts;
    }
    PaneFrameData data = paneFrameDataOf(view.frame);
    data.frameNumber = view.frameIndex;
    data.frameCount = view.frameCount;
    // A nonzero trigger kind on the frame takes precedence over the view's event kind.
    int kind = view.frame.triggerKind != 0 ? view.frame.triggerKind : view.eventKind;
    context.eventName = GetEventTypeName(kind, texts_);
    return overlayTexts(data, context, texts_);
}

void OverlayComposer::drawInfoLines(QPainter& painter, const FRAMEINFOVIDEO& frame, int x, int y,
                                    bool rightAligned, bool withPosition) const {
    ImgInfoLines lines =
        imgInfoLines(frame.speed, frameLatitude(frame), frameLongitude(frame), texts_, format_);
    // Emptied position lines still advance y, so the speed keeps its place.
    if (!withPosition) lines.latitude = lines.longitude = "";
    QColor position = frame.gpsValid ? kInfoText : kInfoTextNoFix;
    painter.setFont(infoFont_);
    QFontMetrics metrics(infoFont_);
    for (const auto& [text, colour] :
         {std::pair{lines.speed, kInfoText}, std::pair{lines.latitude, position},
          std::pair{lines.longitude, position}}) {
        QString line = QString::fromStdString(text);
        // Trimming keeps padding from shifting right-aligned text; its left edge is x minus the
        // width.
        if (rightAligned) line = line.trimmed();
        int left = rightAligned ? x - metrics.horizontalAdvance(line) : x;
        drawShadowed(painter, left, y, line, colour);
        y += infoStep_;
    }
}

void OverlayComposer::compose(const Mp4Canvas& canvas, const std::vector<CameraView>& views,
                              YuvFrame& frame) {
    // The first view with a picture supplies the speed and position for the whole canvas.
    const CameraView* positioned = nullptr;  // the view whose speed and position are shown
    for (const CameraView& view : views)
        if (!positioned && (view.planes || view.bgr)) positioned = &view;
    // Cells and views are paired by index; the extra entries of the longer list are skipped.
    for (size_t i = 0; i < canvas.cells.size() && i < views.size(); ++i) {
        const CanvasRect& cell = canvas.cells[i].rect;
        const CameraView& view = views[i];
        placePicture(view, cell, frame);
        hideRegions(view, cell, frame);
        OverlayTexts texts = textsOf(view);
        if (view.hidePositionAndTime) texts.time.clear();
        // In a row the speed and position stand at the top right of the first cell.
        bool withInfo = i == 0 && !canvas.infoCell && positioned;
        OverlayMetrics metrics = overlayMetrics(PaneLayoutKind::Grid);
        // Gauges appear only on camera 0, and only when it has a picture.
        const bool gauges = gauges_ && view.camera == 0 && (view.planes || view.bgr);
        // The bottom band reaches up over the gauges when they are drawn.
        int bottomTop = cell.height - bottomBand_;
        if (gauges)
            bottomTop = std::min(bottomTop, gaugeRect(QRect(0, 0, cell.width, cell.height)).top());
        // Rounded down to even, e.g. a cell 360 high with a 60-row band gives 300; a gauge top of
        // 251 gives 251, then 250.
        bottomTop -= bottomTop % 2;
        burnIn(
            cell,
            {QRect(0, 0, cell.width, withInfo ? infoBand_ : topBand_),
             QRect(0, bottomTop, cell.width, cell.height - bottomTop)},
            [&](QPainter& painter, const QRect& area) {
                // The overlay is placed anew for each frame's texts.
                drawOverlay(painter, area, texts, metrics, overlayFont_, false);
                if (gauges)
                    drawGauges(painter, area, gaugeReadingsOf(paneFrameDataOf(view.frame)),
                               format_);
                if (withInfo)
                    drawInfoLines(painter, positioned->frame, area.right() - metrics.marginPx,
                                  metrics.marginPx + QFontMetrics(infoFont_).ascent(), true,
                                  !positioned->hidePositionAndTime);
            },
            frame);
    }
    for (const CanvasRect& blank : canvas.blankCells)
        fillBlack(frame, blank);
    if (!canvas.infoCell) return;
    // The grid's fourth pane shows them as the viewer's image-information panel does.
    const CanvasRect& cell = *canvas.infoCell;
    fillBlack(frame, cell);
    if (!positioned) return;
    // Centres the three lines vertically, at least 8 rows from the top: a cell 360 high with a
    // 20-row step gives 180 − 30 = 150.
    int top = std::max(8, cell.height / 2 - infoStep_ * kInfoLines / 2);
    // The band starts on an even row, e.g. 151 becomes 150, while the text keeps its unrounded
    // top.
    int bandTop = top - (top % 2);
    burnIn(
        cell, {QRect(0, bandTop, cell.width, evenAbove(kInfoLines * infoStep_ + 8))},
        [&](QPainter& painter, const QRect&) {
            drawInfoLines(painter, positioned->frame, 12, top + infoStep_ - 4, false,
                          !positioned->hidePositionAndTime);
        },
        frame);
}

}  // namespace dl
