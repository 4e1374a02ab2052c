/*
 * Builds the camera-layout dialog: one list per grid cell, each holding the same four contents,
 * placed two to a row. A choice in a list goes to grid_.place(), and then every list is set again
 * from grid_, so the lists always show the dialog's own copy of the grid and never their own
 * state. "Standard" replaces that copy with a default CameraGrid. The grid passed in is copied, so
 * grid() is the only way the edited layout comes back.
 */
#include "control/CDlgCameraLayout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace dl {

CDlgCameraLayout::CDlgCameraLayout(const LanguageTable& texts, const CameraGrid& grid,
                                   QWidget* parent)
    : QDialog(parent), grid_(grid) {
    auto gui = [&](const char* key, const char* text) {
        return QString::fromStdString(texts.text("GUI", key, text));
    };
    setWindowTitle(gui("GridLayout", "Camera Layout"));
    const QString contents[kGridCells] = {gui("FrontView", "Front"),
                                          gui("InteriorView", "Interior"), gui("RearView", "Rear"),
                                          gui("ImageInfo", "Information")};
    auto* cells = new QGridLayout;
    for (int cell = 0; cell < kGridCells; ++cell) {
        auto* list = new QComboBox(this);
        list->setObjectName(QString("cell%1").arg(cell));
        for (const QString& content : contents)
            list->addItem(content);
        // The lambda captures the cell, so each list reports which cell it belongs to; connecting
        // after the items are added keeps the first addItem from reporting a choice.
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, cell](int content) { contentChosen(cell, content); });
        // Cells fill row by row: cell 1 goes to row 0, column 1, and cell 3 to row 1, column 1.
        cells->addWidget(list, cell / 2, cell % 2);
        lists_[cell] = list;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(gui("OK", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(gui("Cancel", "Cancel"));
    QPushButton* standard =
        buttons->addButton(gui("StandardLayout", "Standard"), QDialogButtonBox::ResetRole);
    connect(standard, &QPushButton::clicked, this, &CDlgCameraLayout::restoreStandard);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cells);
    layout->addWidget(buttons);
    // Without this every list would still show its first item, whatever the grid holds.
    showGrid();
}

void CDlgCameraLayout::restoreStandard() {
    grid_ = CameraGrid();
    showGrid();
}

void CDlgCameraLayout::contentChosen(int cell, int content) {
    grid_.place(content, cell);
    // place() may have moved the displaced content into another cell, so every list is refreshed,
    // not only this one.
    showGrid();
}

void CDlgCameraLayout::showGrid() {
    for (int cell = 0; cell < kGridCells; ++cell) {
        // Blocks currentIndexChanged while the list is set from the grid; otherwise each update
        // would call contentChosen again and place contents in a loop.
        const QSignalBlocker quiet(lists_[cell]);
        lists_[cell]->setCurrentIndex(grid_.contentOf(cell));
    }
}

}  // namespace dl
