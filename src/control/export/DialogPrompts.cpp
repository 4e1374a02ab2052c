/*
 * Fills each unset callback of a copy of a DialogPrompts with a Qt dialog parented to the given
 * widget. Callbacks that are already set are kept as they are.
 */
#include "control/export/DialogPrompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace dl {

DialogPrompts DialogPrompts::withDefaults(QWidget* parent) const {
    // The object is copied, so the original's empty callbacks stay empty.
    DialogPrompts prompts = *this;
    auto q = [](const std::string& text) { return QString::fromStdString(text); };
    if (!prompts.showMessage)
        prompts.showMessage = [parent, q](const std::string& caption, const std::string& text) {
            QMessageBox::information(parent, q(caption), q(text));
        };
    if (!prompts.askYesNo)
        prompts.askYesNo = [parent, q](const std::string& caption, const std::string& text) {
            return QMessageBox::question(parent, q(caption), q(text)) == QMessageBox::Yes;
        };
    if (!prompts.chooseFolder)
        prompts.chooseFolder = [parent, q](const std::string& caption,
                                           const std::string& start) -> std::optional<std::string> {
            QString folder = QFileDialog::getExistingDirectory(parent, q(caption), q(start));
            // A cancelled folder dialog returns an empty string, which becomes nullopt.
            if (folder.isEmpty()) return std::nullopt;
            return folder.toStdString();
        };
    if (!prompts.chooseSaveFile)
        prompts.chooseSaveFile = [parent, q](
                                     const std::string& caption,
                                     const std::string& start) -> std::optional<std::string> {
            // The kind of file the suggested name has.
            QString suffix = QFileInfo(q(start)).suffix().toLower();
            // The filter follows the suggested name's suffix, e.g. "track.kml" gives "KML
            // (*.kml)". A name without a suffix gets the PDF filter.
            QString filter = suffix.isEmpty() ? QString("PDF (*.pdf)")
                                              : suffix.toUpper() + " (*." + suffix + ")";
            QString file = QFileDialog::getSaveFileName(parent, q(caption), q(start), filter);
            // A cancelled save dialog returns an empty name, which becomes nullopt.
            if (file.isEmpty()) return std::nullopt;
            return file.toStdString();
        };
    return prompts;
}

}  // namespace dl
