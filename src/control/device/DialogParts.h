#pragma once
// Pieces the device dialogs share: language texts as Qt strings, and the Start / Cancel /
// Close row of the dialogs that run a worker.

#include <QString>
#include <string>

#include "device/DeviceTexts.h"

class QBoxLayout;
class QPushButton;
class QWidget;

namespace dl {

inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

struct RunButtons {
    QPushButton* start;
    QPushButton* cancel;  // disabled until a run starts
    QPushButton* close;
};

// Adds the row, right-aligned, to layout.
RunButtons addRunButtons(QWidget* dialog, QBoxLayout* layout, const DeviceTexts& texts);

}  // namespace dl
