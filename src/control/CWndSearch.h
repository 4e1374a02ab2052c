#pragma once
// The file list window: four check-box lists (event, normal, memo, log) behind four tab
// buttons, the Load / check all / uncheck all buttons, and the progress window of a scan.

#include <QWidget>
#include <array>
#include <vector>

#include "app/LanguageTable.h"
#include "catalogue/CatalogueList.h"

class QButtonGroup;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QTreeWidget;

namespace dl {

// The window's four lists are the catalogue's.
using FileListKind = CatalogueList;
inline constexpr int kFileListCount = kCatalogueListCount;

// One row of a list: three shown columns and the hidden path.
struct FileListRow {
    std::string number;
    std::string time;
    std::string detail;
    std::string path;
};

class CWndSearch : public QWidget {
    Q_OBJECT
  public:
    CWndSearch(const LanguageTable& texts, QWidget* parent = nullptr);

    void setRows(FileListKind kind, const std::vector<FileListRow>& rows);
    void clearAll();
    void showList(FileListKind kind);
    FileListKind currentList() const { return current_; }
    QTreeWidget* list(FileListKind kind) const { return lists_[static_cast<int>(kind)]; }
    int rowCount(FileListKind kind) const;
    // Ticked rows of a list in display order.
    std::vector<int> checkedRows(FileListKind kind) const;
    // Highlighted (selected) rows of a list in display order.
    std::vector<int> highlightedRows(FileListKind kind) const;
    // What the Load button loads: the ticked rows, or the highlighted ones when none is ticked.
    std::vector<int> rowsToLoad(FileListKind kind) const;
    void setChecked(FileListKind kind, int row, bool checked);
    void SelectAll();
    void UnselectAll();
    void clearChecks(FileListKind kind);

    // The width the lists need to show every column's texts whole (without scrolling).
    int neededWidth() const;

    // The progress window of a scan or a load.
    void showProgress(const QString& caption, int total);
    void setProgressPos(int pos);
    void hideProgress();
    bool progressShown() const;

  signals:
    void loadRequested(FileListKind kind);
    // A row was double-clicked or Enter was pressed on the highlighted rows: load these.
    void rowsActivated(FileListKind kind, const std::vector<int>& rows);
    void listShown(FileListKind kind);
    // The columns were fitted to new rows (neededWidth may have changed).
    void columnsFitted();

  private:
    QWidget* buildTabs();
    QTreeWidget* buildList(FileListKind kind);
    void fitColumns(QTreeWidget* list);
    int listIndex(const QTreeWidget* list) const;

    const LanguageTable& texts_;
    std::array<QTreeWidget*, kFileListCount> lists_{};
    std::array<std::array<int, 3>, kFileListCount> fittedWidths_{};
    QStackedWidget* stack_;
    QButtonGroup* tabs_;
    FileListKind current_ = FileListKind::Event;
    QWidget* progress_;
    QLabel* progressCaption_;
    QProgressBar* progressBar_;
};

}  // namespace dl
