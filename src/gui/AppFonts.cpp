/*
 * Builds the viewer's five fonts from the system font's family, turning cell heights into pixel
 * sizes.
 */
#include "gui/AppFonts.h"

namespace dl {

namespace {

QFont make(const QFont& family, int cellPx, int weight) {
    QFont font(family);
    // The pixel size is four fifths of the cell, rounded: 15 px gives 62/5 = 12, 16 px gives 13,
    // and 20 px gives 82/5 = 16.
    font.setPixelSize((cellPx * 4 + 2) / 5);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

AppFonts AppFonts::fromSystemFont(const QFont& systemFont, int basePx, int largePx) {
    AppFonts fonts;
    fonts.base = make(systemFont, basePx, 500);
    fonts.normal = make(systemFont, basePx + 1, 400);
    fonts.bold = make(systemFont, basePx + 1, 700);
    fonts.heading = make(systemFont, basePx + 3, 700);
    fonts.large = make(systemFont, largePx, 700);
    return fonts;
}

}  // namespace dl
