/*
 * Builds the print font from family, pixel size and weight, with text shaping turned off, and sets
 * it on the painter.
 */
#include "print/PrintFont.h"

namespace dl {

void setPrintFont(QPainter& painter, int pixels, bool bold, bool monospaced) {
    QFont font(monospaced ? "DejaVu Sans Mono" : "DejaVu Sans");
    font.setStyleHint(monospaced ? QFont::Monospace : QFont::SansSerif);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPixelSize(pixels);
    font.setBold(bold);
    painter.setFont(font);
}

}  // namespace dl
