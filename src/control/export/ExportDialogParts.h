#pragma once
// Widgets the export dialogs share: the folder row with its Browse button, the three
// camera boxes, the time pickers over play milliseconds, and the texts of the table.

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <string>

#include "app/LanguageTable.h"
#include "app/Prompts.h"
#include "app/ViewerSettings.h"
#include "redact/RedactTracks.h"

namespace dl {

QString guiText(const LanguageTable& texts, const char* key, const char* defaultText);
QString qText(const std::string& text);

// The folder edit and its Browse button (picker captioned "Select Folder").
struct FolderRow {
    QLineEdit* edit = nullptr;
    QPushButton* browse = nullptr;
    QWidget* row = nullptr;
};
FolderRow makeFolderRow(QWidget* parent, const std::string& folder, const LanguageTable& texts,
                        Prompts& prompts);

// "Front", "Interior", "Rear"; a camera without files is disabled and unticked.
std::array<QCheckBox*, 3> makeCameraBoxes(QWidget* parent, const LanguageTable& texts,
                                          const std::array<bool, 3>& present);
int cameraBitsOf(const std::array<QCheckBox*, 3>& boxes);

// The dialog's layout: the form, the progress bar and status line under it, and the
// Start, Cancel and Close buttons in a row at the bottom.
void layOutExportDialog(QWidget* dialog, QLayout* form, QWidget* progress, QWidget* status,
                        const std::array<QPushButton*, 3>& buttons);

// "Blur" or "Pixelate" for the marked regions: opens at the viewer's setting and keeps each
// change in it, so every export of the window hides them the same way.
QComboBox* makeRedactStyleBox(QWidget* parent, const LanguageTable& texts,
                              ViewerSettings& settings);
RedactStyle redactStyleOf(const QComboBox* box);
// "Hide position and time" (unticked).
QCheckBox* makeHidePositionAndTimeBox(QWidget* parent, const LanguageTable& texts);

QDateTimeEdit* makeTimeEdit(QWidget* parent, int64_t timeMs, const char* objectName);
int64_t timeMsOf(const QDateTimeEdit* edit);

}  // namespace dl
