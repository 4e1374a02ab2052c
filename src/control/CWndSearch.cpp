/*
 * Builds the file list window. A row of exclusive tab buttons switches a QStackedWidget between
 * one QTreeWidget per list kind; each tree has check boxes in column 0 and the file path in a
 * hidden fourth column. setRows fills a list and refits its columns, and fitColumns records the
 * fitted widths so neededWidth can report the widest list. Load emits loadRequested for the
 * current list, and row activation emits rowsActivated. All and None tick or untick the current
 * list. The caller shows, advances and hides the progress panel under the lists.
 */
#include "control/CWndSearch.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dl {

namespace {

// Per-list texts; each key/text pair is a language-table key and the English fallback used when
// the key is absent.
struct ListTexts {
    const char* tabText;
    const char* tipKey;
    const char* tipText;
    const char* header1Key;
    const char* header1Text;
    const char* header2Key;
    const char* header2Text;
};

// Indexed by static_cast<int>(FileListKind), so the entry order must follow the list kinds'
// values.
const ListTexts kListTexts[kFileListCount] = {
    {"Event", "Event", "Show Event File List", "EventFile", "EVENT File", "Type", "Type"},
    {"Normal", "Normal", "Show Normal File List", "NormalFile", "NORMAL File", "Duration",
     "Duration"},
    {"Memo", "Memo", "Show Memo File List", "MemoFile", "MEMO File", "Audio", "Audio"},
    {"Log", "Log", "Show Log File List", "LogFile", "LOG File", "Duration", "Duration"},
};

// The hidden path column, which is also the bound that limits fitting to the three shown columns.
constexpr int kPathColumn = 3;

}  // namespace

CWndSearch::CWndSearch(const LanguageTable& texts, QWidget* parent)
    : QWidget(parent), texts_(texts) {
    setObjectName("fileListWindow");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(buildTabs());
    stack_ = new QStackedWidget(this);
    for (int i = 0; i < kFileListCount; ++i) {
        lists_[i] = buildList(static_cast<FileListKind>(i));
        stack_->addWidget(lists_[i]);
    }
    // Runs only after lists_ is filled, because fitColumns finds each list's slot through
    // listIndex. Fitting the empty lists gives header-based widths, so neededWidth has values
    // before any rows arrive.
    for (QTreeWidget* target : lists_)
        fitColumns(target);
    layout->addWidget(stack_, 1);

    progress_ = new QWidget(this);
    progress_->setObjectName("progressWindow");
    auto* progressLayout = new QVBoxLayout(progress_);
    progressLayout->setContentsMargins(8, 6, 8, 6);
    progressCaption_ = new QLabel(progress_);
    progressBar_ = new QProgressBar(progress_);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(8);
    progressLayout->addWidget(progressCaption_);
    progressLayout->addWidget(progressBar_);
    // Stays hidden until showProgress.
    progress_->hide();
    layout->addWidget(progress_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto gui = [&](const char* key, const char* text) {
        return QString::fromStdString(texts_.text("GUI", key, text));
    };
    auto* load = new QPushButton(gui("Load", "Load"), this);
    load->setObjectName("loadButton");
    load->setToolTip(QString::fromStdString(texts_.text("ToolTip", "Load", "Load Event/Log")));
    auto* all = new QPushButton(gui("All", "All"), this);
    all->setToolTip(QString::fromStdString(texts_.text("ToolTip", "CheckAll", "Check All")));
    auto* none = new QPushButton(gui("None", "None"), this);
    none->setToolTip(QString::fromStdString(texts_.text("ToolTip", "UnCheckAll", "UnCheck All")));
    buttons->addWidget(load, 2);
    buttons->addWidget(all, 1);
    buttons->addWidget(none, 1);
    layout->addLayout(buttons);
    // Only the list kind is sent; the receiver chooses which rows to load.
    connect(load, &QPushButton::clicked, this, [this] { emit loadRequested(current_); });
    // All and None act only on the list currently shown.
    connect(all, &QPushButton::clicked, this, &CWndSearch::SelectAll);
    connect(none, &QPushButton::clicked, this, &CWndSearch::UnselectAll);
}

QWidget* CWndSearch::buildTabs() {
    auto* bar = new QWidget(this);
    bar->setObjectName("fileListTabs");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Each button's id is its list index, which showList uses with button(). The first tab starts
    // checked to match the stack's first page.
    tabs_ = new QButtonGroup(this);
    tabs_->setExclusive(true);
    for (int i = 0; i < kFileListCount; ++i) {
        const auto& t = kListTexts[i];
        auto* tab =
            new QPushButton(QString::fromStdString(texts_.text("GUI", t.tabText, t.tabText)), bar);
        tab->setObjectName("fileListTab");
        tab->setCheckable(true);
        tab->setChecked(i == 0);
        tab->setToolTip(QString::fromStdString(texts_.text("ToolTip", t.tipKey, t.tipText)));
        tabs_->addButton(tab, i);
        row->addWidget(tab);
    }
    connect(tabs_, &QButtonGroup::idClicked, this,
            [this](int id) { showList(static_cast<FileListKind>(id)); });
    return bar;
}

QTreeWidget* CWndSearch::buildList(FileListKind kind) {
    const auto& t = kListTexts[static_cast<int>(kind)];
    auto* list = new QTreeWidget(this);
    list->setObjectName("fileList");
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels({QString::fromStdString(texts_.text("GUI", "ListNo", "No.")),
                           QString::fromStdString(texts_.text("GUI", t.header1Key, t.header1Text)),
                           QString::fromStdString(texts_.text("GUI", t.header2Key, t.header2Text)),
                           "Path"});
    list->setColumnHidden(kPathColumn, true);
    list->header()->setStretchLastSection(true);
    // Extended selection allows Shift/Ctrl multi-selection, which highlightedRows reads.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double-click and Enter (the view's activation) load the row, as list views do; Enter
    // on several highlighted rows loads them all.
    connect(list, &QTreeWidget::activated, this, [this, kind, list](const QModelIndex& index) {
        // Activating a row inside the selection sends every highlighted row; activating one
        // outside it sends just that row. With rows 2, 3 and 5 selected, Enter on 3 sends {2, 3,
        // 5}.
        std::vector<int> rows = highlightedRows(kind);
        if (!list->selectionModel()->isRowSelected(index.row(), index.parent()))
            rows = {index.row()};
        emit rowsActivated(kind, rows);
    });
    return list;
}

void CWndSearch::fitColumns(QTreeWidget* list) {
    // Each column as wide as its widest text or header, the first with room for the check
    // box; the last column takes what is left.
    const QFontMetrics metrics(list->font());
    const QFontMetrics headerMetrics(list->header()->font());
    constexpr int kCellPadding = 12, kHeaderPadding = 14;
    // The extra 8 px leaves a gap beside the check indicator. For example, a 70 px number with a
    // 13 px indicator needs 70 + 12 + 21 = 103 px.
    const int checkBox = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list) + 8;
    for (int column = 0; column < kPathColumn; ++column) {
        int width =
            headerMetrics.horizontalAdvance(list->headerItem()->text(column)) + kHeaderPadding;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            width = std::max(width, metrics.horizontalAdvance(list->topLevelItem(i)->text(column)) +
                                        kCellPadding + (column == 0 ? checkBox : 0));
        list->setColumnWidth(column, width);
        // Kept apart: the last column's width grows to fill the view.
        fittedWidths_[size_t(listIndex(list))][size_t(column)] = width;
    }
}

// An unknown list maps to slot 0.
int CWndSearch::listIndex(const QTreeWidget* list) const {
    for (int i = 0; i < kFileListCount; ++i)
        if (lists_[size_t(i)] == list) return i;
    return 0;
}

// Adds each list's three fitted widths, both frame edges and the vertical scroll bar width, and
// keeps the largest total over all lists.
int CWndSearch::neededWidth() const {
    int widest = 0;
    for (int i = 0; i < kFileListCount; ++i) {
        const QTreeWidget* target = lists_[size_t(i)];
        int sum = 0;
        for (int width : fittedWidths_[size_t(i)])
            sum += width;
        widest = std::max(widest, sum + 2 * target->frameWidth() +
                                      target->verticalScrollBar()->sizeHint().width());
    }
    return widest;
}

void CWndSearch::setRows(FileListKind kind, const std::vector<FileListRow>& rows) {
    QTreeWidget* target = list(kind);
    // clear() deletes the old items. Row fields map to columns 0–3 in order, and every new row
    // starts unchecked.
    target->clear();
    QList<QTreeWidgetItem*> items;
    for (const auto& row : rows) {
        auto* item = new QTreeWidgetItem(
            QStringList{QString::fromStdString(row.number), QString::fromStdString(row.time),
                        QString::fromStdString(row.detail), QString::fromStdString(row.path)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        items << item;
    }
    target->addTopLevelItems(items);
    fitColumns(target);
    // Tells the owner to read neededWidth again.
    emit columnsFitted();
}

void CWndSearch::clearAll() {
    for (auto* target : lists_) {
        target->clear();
        // Refits to header-only widths; unlike setRows, no columnsFitted is emitted.
        fitColumns(target);
    }
    hideProgress();
}

void CWndSearch::showList(FileListKind kind) {
    current_ = kind;
    stack_->setCurrentIndex(static_cast<int>(kind));
    // Checking the tab keeps the button row in step when the list is switched from code rather
    // than by a click.
    tabs_->button(static_cast<int>(kind))->setChecked(true);
    emit listShown(kind);
}

int CWndSearch::rowCount(FileListKind kind) const {
    return list(kind)->topLevelItemCount();
}

std::vector<int> CWndSearch::checkedRows(FileListKind kind) const {
    std::vector<int> rows;
    QTreeWidget* target = list(kind);
    for (int i = 0; i < target->topLevelItemCount(); ++i) {
        if (target->topLevelItem(i)->checkState(0) == Qt::Checked) rows.push_back(i);
    }
    return rows;
}

std::vector<int> CWndSearch::highlightedRows(FileListKind kind) const {
    std::vector<int> rows;
    QTreeWidget* target = list(kind);
    for (int i = 0; i < target->topLevelItemCount(); ++i) {
        if (target->topLevelItem(i)->isSelected()) rows.push_back(i);
    }
    return rows;
}

std::vector<int> CWndSearch::rowsToLoad(FileListKind kind) const {
    std::vector<int> rows = checkedRows(kind);
    // Ticked rows take precedence; the highlight counts only when nothing is ticked.
    return rows.empty() ? highlightedRows(kind) : rows;
}

void CWndSearch::setChecked(FileListKind kind, int row, bool checked) {
    // topLevelItem gives null for an out-of-range row, so such a row is ignored.
    if (auto* item = list(kind)->topLevelItem(row))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CWndSearch::SelectAll() {
    for (int i = 0; i < rowCount(current_); ++i)
        setChecked(current_, i, true);
}

void CWndSearch::UnselectAll() {
    clearChecks(current_);
}

void CWndSearch::clearChecks(FileListKind kind) {
    for (int i = 0; i < rowCount(kind); ++i)
        setChecked(kind, i, false);
}

void CWndSearch::showProgress(const QString& caption, int total) {
    progressCaption_->setText(caption);
    // A negative total is clamped to 0. A 0–0 range makes QProgressBar show a busy indicator
    // instead of a fraction.
    progressBar_->setRange(0, std::max(total, 0));
    progressBar_->setValue(0);
    progress_->show();
}

void CWndSearch::setProgressPos(int pos) {
    progressBar_->setValue(pos);
}
void CWndSearch::hideProgress() {
    progress_->hide();
}
bool CWndSearch::progressShown() const {
    // isHidden reports whether the panel was explicitly shown, even while the window itself is not
    // visible.
    return !progress_->isHidden();
}

}  // namespace dl
