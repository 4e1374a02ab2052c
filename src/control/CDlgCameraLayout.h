#pragma once
// View > Camera Layout: which camera or the information text goes into each cell of the
// 2 x 2 grid, one list per cell laid out as the grid is. Choosing a content for a cell moves
// what was there to the content's old cell, so each shows once; "Standard" restores front,
// interior / rear, information.

#include <QDialog>
#include <array>

#include "app/CameraGrid.h"
#include "app/LanguageTable.h"

class QComboBox;

namespace dl {

class CDlgCameraLayout : public QDialog {
    Q_OBJECT
  public:
    CDlgCameraLayout(const LanguageTable& texts, const CameraGrid& grid, QWidget* parent = nullptr);

    const CameraGrid& grid() const { return grid_; }
    // The list of a cell (0 top left .. 3 bottom right); its items are the contents 0..3.
    QComboBox* cellList(int cell) const { return lists_.at(cell); }
    void restoreStandard();

  private:
    void contentChosen(int cell, int content);
    void showGrid();

    CameraGrid grid_;
    std::array<QComboBox*, kGridCells> lists_{};
};

}  // namespace dl
