/*
 * Builds the Start / Cancel / Close row shared by the dialogs that run a worker.
 */
#include "control/device/DialogParts.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace dl {

RunButtons addRunButtons(QWidget* dialog, QBoxLayout* layout, const DeviceTexts& texts) {
    RunButtons buttons{new QPushButton(qs(texts.gui("Start", "Start")), dialog),
                       new QPushButton(qs(texts.gui("Cancel", "Cancel")), dialog),
                       new QPushButton(qs(texts.gui("Close", "Close")), dialog)};
    auto* row = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right end of the row.
    row->addStretch(1);
    for (QPushButton* button : {buttons.start, buttons.cancel, buttons.close})
        row->addWidget(button);
    layout->addLayout(row);
    // Cancel starts disabled; the dialog enables it while a run is under way, as CDlgTestCard's
    // setRunning does.
    buttons.cancel->setEnabled(false);
    return buttons;
}

}  // namespace dl
