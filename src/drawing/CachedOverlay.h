#pragma once
// A pane's overlay kept from one picture to the next: the texts are placed again only when
// the pane's size, the font or the shape of the texts changes (a new frame's time stamp and
// counter take the places of the last ones), and each text keeps its laid-out glyphs until
// the text itself changes.
//
//   CachedOverlay overlay;
//   overlay.update(rect(), texts, metrics, font);   // on each paint: cheap when unchanged
//   overlay.draw(painter, highlighted);

#include <QFont>
#include <QRect>
#include <QStaticText>
#include <vector>

#include "drawing/OverlayPlacement.h"
#include "drawing/PaneOverlay.h"

namespace dl {

class CachedOverlay {
  public:
    void update(const QRect& area, const OverlayTexts& texts, const OverlayMetrics& metrics,
                const QFont& font);
    void draw(QPainter& painter, bool highlighted) const;
    const OverlayPlacement& placement() const { return placement_; }
    // The next update places the texts afresh.
    void invalidate() { placed_ = false; }

  private:
    bool placed_ = false;
    QRect area_;
    QFont font_;
    OverlayMetrics metrics_{};
    OverlayTexts shape_;
    OverlayTexts texts_;
    OverlayPlacement placement_;
    int ascentPx_ = 0;
    std::vector<QStaticText> glyphs_;  // one per placed text
};

}  // namespace dl
