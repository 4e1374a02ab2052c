#pragma once
// The five fonts of the viewer, made from the system's user-interface font: base height
// weight 500; base+1 weight 400; base+1 bold; base+3 bold; the large height bold. The
// heights are character-cell heights (15 and 20 pixels); the em size of a Qt font is
// about four fifths of its cell.

#include <QFont>

namespace dl {

struct AppFonts {
    static constexpr int kBasePx = 15;
    static constexpr int kLargePx = 20;

    QFont base;     // kBasePx, weight 500
    QFont normal;   // kBasePx + 1, weight 400
    QFont bold;     // kBasePx + 1, weight 700
    QFont heading;  // kBasePx + 3, weight 700
    QFont large;    // kLargePx, weight 700

    // From the family of systemFont; basePx and largePx are cell heights.
    static AppFonts fromSystemFont(const QFont& systemFont, int basePx = kBasePx,
                                   int largePx = kLargePx);
};

}  // namespace dl
