#pragma once
// The MP4 export's picture: each camera's picture in its cell with the overlay the viewer's
// panes draw (camera name, time stamp, acceleration, event name and phase, frame counter),
// and the speed and position as the image-information panel shows them. The texts are
// painted with Qt into a transparent layer and blended into the 4:2:0 frame.

#include <QFont>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "drawing/PaneOverlay.h"
#include "export/Mp4Composition.h"

class QPainter;
class QRect;

namespace dl {

class OverlayComposer : public FrameComposer {
  public:
    // The overlay font of the viewer's 2 × 2 grid, from the application's font family.
    // blendFields: stacked fields are de-interlaced by blending, as the viewer does while
    // playing (else only woven).
    explicit OverlayComposer(const LanguageTable& texts, bool blendFields = true);

    void compose(const Mp4Canvas& canvas, const std::vector<CameraView>& views,
                 YuvFrame& frame) override;

    // The units, clock and date order of the texts (default: metric, 24-hour, the recorder's
    // order).
    void setDisplayFormat(const DisplayFormat& format) { format_ = format; }
    // The gauges over the front camera's picture, as the panes draw them.
    void setGaugesShown(bool shown) { gauges_ = shown; }

    // The font the overlay's texts are drawn with.
    const QFont& overlayFont() const { return overlayFont_; }

  private:
    void placePicture(const CameraView& view, const CanvasRect& cell, YuvFrame& frame);
    // Makes the view's regions to hide unreadable in its cell.
    void hideRegions(const CameraView& view, const CanvasRect& cell, YuvFrame& frame);
    // Paints draw (in area's coordinates, clipped to bands) and blends the bands over area.
    void burnIn(const CanvasRect& area, const std::vector<QRect>& bands,
                const std::function<void(QPainter&, const QRect&)>& draw, YuvFrame& frame);
    OverlayTexts textsOf(const CameraView& view) const;
    void drawInfoLines(QPainter& painter, const FRAMEINFOVIDEO& frame, int x, int y,
                       bool rightAligned, bool withPosition) const;

    const LanguageTable& texts_;
    bool blendFields_;
    DisplayFormat format_;
    bool gauges_ = false;
    QFont overlayFont_;
    QFont infoFont_;
    int infoStep_ = 0;
    int topBand_ = 0;   // rows of a cell's top texts (the camera name)
    int infoBand_ = 0;  // with the speed and position lines below it
    int bottomBand_ = 0;
    QImage layer_;   // the texts of one cell, premultiplied ARGB
    QImage scaled_;  // a picture of another size than its cell
};

}  // namespace dl
