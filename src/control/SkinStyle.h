#pragma once
// The Qt style of the skin: a palette and a style sheet built from the skin's colours.

#include <QPalette>
#include <QString>

#include "control/SkinDescription.h"

namespace dl {

QPalette skinPalette(const SkinDescription& skin);
QString skinStyleSheet(const SkinDescription& skin);

}  // namespace dl
