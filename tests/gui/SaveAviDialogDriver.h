#pragma once
// Drives the window's Save AVI dialog as a user would: the command opens it, and once it is
// up the folder, the name and the MP4 format are filled in, the test sets its other choices,
// and the export starts; the command returns when the dialog has closed.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <string>

#include "control/export/CDlgSaveAVI.h"
#include "gui/CMainFrame.h"
#include "gui/MainCommands.h"

namespace dl::test {

// Returns the path the MP4 is written to (folder/name.mp4).
inline std::string exportMp4ThroughSaveAvi(CMainFrame& frame, const std::string& folder,
                                           const std::string& name,
                                           const std::function<void(CDlgSaveAVI&)>& choose) {
    QTimer exporter;
    QObject::connect(&exporter, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CDlgSaveAVI*>(QApplication::activeModalWidget());
        if (!dialog || dialog->busy()) return;
        if (dialog->lastCode() != 0) {
            dialog->close();
            return;
        }
        dialog->findChild<QLineEdit*>("folder")->setText(QString::fromStdString(folder));
        dialog->findChild<QLineEdit*>("name")->setText(QString::fromStdString(name));
        dialog->findChild<QComboBox*>("format")->setCurrentIndex(CDlgSaveAVI::kMp4);
        choose(*dialog);
        if (!dialog->start()) dialog->close();
    });
    exporter.start(50);
    frame.commands().runGuarded(GuardedCommand::SaveAvi);
    exporter.stop();
    return folder + "/" + name + ".mp4";
}

}  // namespace dl::test
