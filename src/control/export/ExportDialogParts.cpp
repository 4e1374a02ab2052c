/*
 * Builds the widgets the export dialogs share and reads their values back: each make function
 * creates parented, object-named widgets, and a matching reader (cameraBitsOf, redactStyleOf,
 * timeMsOf) turns the dialog's state into export settings. The Browse button and the redaction
 * style box act through references held in lambdas, so the prompts and settings passed in must
 * outlive those widgets.
 */
#include "control/export/ExportDialogParts.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dl {

QString guiText(const LanguageTable& texts, const char* key, const char* defaultText) {
    return QString::fromStdString(texts.text("GUI", key, defaultText));
}

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

FolderRow makeFolderRow(QWidget* parent, const std::string& folder, const LanguageTable& texts,
                        Prompts& prompts) {
    FolderRow row;
    row.row = new QWidget(parent);
    row.edit = new QLineEdit(qText(folder), row.row);
    row.edit->setObjectName("folder");
    row.browse = new QPushButton(guiText(texts, "Browse", "Browse"), row.row);
    auto* layout = new QHBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row.edit);
    layout->addWidget(row.browse);
    QLineEdit* edit = row.edit;
    // The picker opens at whatever the edit holds; when it returns no value, for example because
    // the user cancelled, the edit keeps its text.
    QObject::connect(row.browse, &QPushButton::clicked, row.row, [edit, &prompts] {
        if (auto chosen = prompts.chooseFolder(TextRef{"GUI", "SelectFolder", "Select Folder"},
                                               edit->text().toStdString()))
            edit->setText(qText(*chosen));
    });
    return row;
}

std::array<QCheckBox*, 3> makeCameraBoxes(QWidget* parent, const LanguageTable& texts,
                                          const std::array<bool, 3>& present) {
    std::array<QCheckBox*, 3> boxes{};
    // Object names count from 1: index 0 becomes "camera1". An absent camera's box is both
    // unticked and disabled, so the user cannot tick it and its bit never reaches cameraBitsOf.
    for (size_t camera = 0; camera < 3; ++camera) {
        boxes[camera] =
            new QCheckBox(QString::fromStdString(channelName(int(camera), texts)), parent);
        boxes[camera]->setObjectName(QString("camera%1").arg(camera + 1));
        boxes[camera]->setEnabled(present[camera]);
        boxes[camera]->setChecked(present[camera]);
    }
    return boxes;
}

int cameraBitsOf(const std::array<QCheckBox*, 3>& boxes) {
    int bits = 0;
    for (size_t camera = 0; camera < 3; ++camera)
        if (boxes[camera]->isChecked()) bits |= 1 << camera;
    return bits;
}

QComboBox* makeRedactStyleBox(QWidget* parent, const LanguageTable& texts,
                              ViewerSettings& settings) {
    auto* box = new QComboBox(parent);
    box->setObjectName("redactStyle");
    box->addItem(guiText(texts, "Blur", "Blur"));
    box->addItem(guiText(texts, "Pixelate", "Pixelate"));
    // Any stored value other than 1 opens at Blur (index 0), so an unexpected setting still shows
    // a valid choice.
    box->setCurrentIndex(settings.redactStyle == 1 ? 1 : 0);
    QObject::connect(box, &QComboBox::currentIndexChanged, box,
                     [&settings](int index) { settings.setRedactStyle(index); });
    return box;
}

RedactStyle redactStyleOf(const QComboBox* box) {
    // Follows the item order above: index 1 is Pixelate and every other index reads as Blur.
    return box->currentIndex() == 1 ? RedactStyle::Pixelate : RedactStyle::Blur;
}

QCheckBox* makeHidePositionAndTimeBox(QWidget* parent, const LanguageTable& texts) {
    auto* box =
        new QCheckBox(guiText(texts, "HidePositionAndTime", "Hide position and time"), parent);
    box->setObjectName("hidePositionAndTime");
    return box;
}

void layOutExportDialog(QWidget* dialog, QLayout* form, QWidget* progress, QWidget* status,
                        const std::array<QPushButton*, 3>& buttons) {
    auto* buttonRow = new QHBoxLayout;
    // The buttons appear left to right in array order.
    for (QPushButton* button : buttons)
        buttonRow->addWidget(button);
    // Constructing the layout with the dialog installs it as the dialog's layout; the form and
    // button row become its children.
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(progress);
    layout->addWidget(status);
    layout->addLayout(buttonRow);
}

QDateTimeEdit* makeTimeEdit(QWidget* parent, int64_t timeMs, const char* objectName) {
    // timeMs is read as milliseconds since the epoch and shown in local time.
    auto* edit = new QDateTimeEdit(QDateTime::fromMSecsSinceEpoch(timeMs), parent);
    edit->setObjectName(objectName);
    edit->setDisplayFormat("yyyy.MM.dd HH:mm:ss");
    return edit;
}

int64_t timeMsOf(const QDateTimeEdit* edit) {
    QDateTime time = edit->dateTime();
    // Drops the milliseconds so the result is a whole second: 12:00:05.750 reads back as
    // 12:00:05.000. The display format shows no fraction, so without this a time read back would
    // carry a part the user cannot see.
    time.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    return time.toMSecsSinceEpoch();
}

}  // namespace dl
