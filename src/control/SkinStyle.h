#pragma once
// The Qt style of the skin: a palette and a style sheet built from the skin's colours.

#include <QPalette>
#include <QString>

#include "control/SkinDescription.h"

namespace dl {

QPalette skinPalette(const SkinDescription& skin);
QString skinStyleSheet(const SkinDescription& skin);
// Gives the application the skin's look: the Fusion style with check boxes that stand out
// on the dark panels, the palette and the style sheet.
void applySkin(const SkinDescription& skin);

}  // namespace dl
