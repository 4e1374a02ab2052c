#pragma once
// The font of printed pages and PDF reports. Text is drawn without shaping, so that no
// ligature joins letters ("ff" of a digest) and a reader copying text out of a PDF gets the
// characters as written.

#include <QPainter>

namespace dl {

void setPrintFont(QPainter& painter, int pixels, bool bold = false, bool monospaced = false);

}  // namespace dl
