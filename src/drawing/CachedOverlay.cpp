/*
 * Keeps one pane's overlay laid out between paints. update compares its inputs with the last ones
 * and, only when the area, font, metrics or text shape changed, calls placeOverlay again and
 * rebuilds every QStaticText. Otherwise it refills the texts in place and re-sets only the glyphs
 * whose text changed. draw then paints from the cached placement and glyphs.
 */
#include "drawing/CachedOverlay.h"

#include <QFontMetrics>
#include <QPainter>

namespace dl {

namespace {

bool sameMetrics(const OverlayMetrics& a, const OverlayMetrics& b) {
    return a.marginPx == b.marginPx && a.labelWidthPx == b.labelWidthPx &&
           a.lineStepPx == b.lineStepPx && a.font == b.font;
}

QStaticText glyphsOf(const QString& text) {
    QStaticText glyphs(text);
    glyphs.setTextFormat(Qt::PlainText);
    glyphs.setPerformanceHint(QStaticText::AggressiveCaching);
    return glyphs;
}

}  // namespace

void CachedOverlay::update(const QRect& area, const OverlayTexts& texts,
                           const OverlayMetrics& metrics, const QFont& font) {
    // Identical inputs return at once, keeping the placement and every cached glyph.
    if (placed_ && texts == texts_ && area == area_ && font == font_ &&
        sameMetrics(metrics, metrics_))
        return;
    OverlayTexts shape = overlayShape(texts);
    const bool reshaped = !placed_ || area != area_ || font != font_ ||
                          !sameMetrics(metrics, metrics_) || !(shape == shape_);
    if (reshaped) {
        placement_ = placeOverlay(area, texts, metrics, font);
        // The ascent comes from the placement's font, which is the font the texts are drawn with,
        // not necessarily the one passed in.
        ascentPx_ = QFontMetrics(placement_.font).ascent();
        glyphs_.clear();
        for (const PlacedText& placed : placement_.texts)
            glyphs_.push_back(glyphsOf(placed.text));
    } else {
        // The shape is unchanged, so the existing places are kept and only the text values are
        // refilled. Each glyph is set anew only if its text differs, which keeps its cached layout
        // otherwise.
        refillOverlay(placement_, texts);
        for (size_t i = 0; i < glyphs_.size(); ++i)
            if (glyphs_[i].text() != placement_.texts[i].text)
                glyphs_[i].setText(placement_.texts[i].text);
    }
    placed_ = true;
    area_ = area;
    font_ = font;
    metrics_ = metrics;
    shape_ = std::move(shape);
    texts_ = texts;
}

void CachedOverlay::draw(QPainter& painter, bool highlighted) const {
    painter.save();
    painter.setFont(placement_.font);
    // The shadows first, then the texts over them.
    painter.setPen(overlayShadowColour());
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        const QPoint& origin = placement_.texts[i].origin;
        // Origins are baselines while drawStaticText takes a top-left point, hence the ascent
        // subtraction. The shadow sits 1 px right and down.
        painter.drawStaticText(origin.x() + 1, origin.y() - ascentPx_ + 1, glyphs_[i]);
    }
    painter.setPen(overlayTextColour(highlighted));
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        const QPoint& origin = placement_.texts[i].origin;
        painter.drawStaticText(origin.x(), origin.y() - ascentPx_, glyphs_[i]);
    }
    painter.restore();
}

}  // namespace dl
