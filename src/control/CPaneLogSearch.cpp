/*
 * Builds a grid holding a speed checkbox and three acceleration checkboxes, each with a threshold
 * edit, plus a Search button and a result table with a note below it. RunSearch reads the
 * criteria, pulls the records from the source given to setRecordSource, runs the search and lists
 * the hits. The hits_ vector and the table rows are kept in the same order, so a clicked row maps
 * back to its file and record. setSpeedUnit has to track the unit the speed is typed in, since
 * criteria converts that typed value to km/h.
 */
#include "control/CPaneLogSearch.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace dl {

CPaneLogSearch::CPaneLogSearch(const LanguageTable& texts, QWidget* parent)
    : QWidget(parent), texts_(texts) {
    setObjectName("logSearchPane");
    buildCriteria();
}

void CPaneLogSearch::buildCriteria() {
    auto gui = [&](const char* key, const char* text) {
        return QString::fromStdString(texts_.text("GUI", key, text));
    };
    // Rows 0 to 3 hold the criteria, with the Search button in column 3 spanning those rows. Row 4
    // holds the stretching result table and row 5 the note.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    useSpeed_ = new QCheckBox(gui("GPSSpeedOver", "GPS Speed over"), this);
    // The defaults are 80 for the speed and 0.40 g for each axis.
    speed_ = new QLineEdit("80", this);
    speed_->setFixedWidth(52);
    grid->addWidget(useSpeed_, 0, 0);
    grid->addWidget(speed_, 0, 1);
    speedUnitLabel_ = new QLabel("km/h", this);
    grid->addWidget(speedUnitLabel_, 0, 2);
    const char* keys[3][2] = {{"GSensorXOver", "G-Sensor X value over"},
                              {"GSensorYOver", "G-Sensor Y value over"},
                              {"GSensorZOver", "G-Sensor Z value over"}};
    for (int axis = 0; axis < 3; ++axis) {
        axisBoxes_[axis] = new QCheckBox(gui(keys[axis][0], keys[axis][1]), this);
        axisEdits_[axis] = new QLineEdit("0.40", this);
        axisEdits_[axis]->setFixedWidth(52);
        grid->addWidget(axisBoxes_[axis], axis + 1, 0);
        grid->addWidget(axisEdits_[axis], axis + 1, 1);
        grid->addWidget(new QLabel("g", this), axis + 1, 2);
    }
    auto* search = new QPushButton(gui("Search", "Search"), this);
    search->setToolTip(QString::fromStdString(texts_.text("ToolTip", "SearchLog", "Search Log")));
    grid->addWidget(search, 0, 3, 4, 1, Qt::AlignTop);
    results_ = new QTreeWidget(this);
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    results_->setHeaderLabels({gui("ListNo", "No."), gui("Time", "Date"), gui("LogFrameIdx", "Log"),
                               gui("Record", "Record")});
    results_->header()->setStretchLastSection(true);
    results_->setColumnWidth(0, 48);
    results_->setColumnWidth(1, 150);
    results_->setColumnWidth(2, 50);
    // Room for a few hits whatever the window's size (the panel grows the row to fit).
    constexpr int kShownHits = 3;
    results_->setMinimumHeight(results_->header()->sizeHint().height() +
                               kShownHits * (fontMetrics().height() + 6) + 4);
    grid->addWidget(results_, 4, 0, 1, 4);
    grid->setRowStretch(4, 1);
    note_ = new QLabel(this);
    note_->setObjectName("searchNote");
    note_->hide();
    grid->addWidget(note_, 5, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    connect(search, &QPushButton::clicked, this, &CPaneLogSearch::RunSearch);
    connect(results_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // The row index is the hit's index because showHits adds one item per hit, in order. A row
        // outside the hits, such as a negative one, does nothing.
        int row = results_->indexOfTopLevelItem(item);
        if (row >= 0 && row < static_cast<int>(hits_.size()))
            emit recordSelected(hits_[row].fileIndex, hits_[row].recordIndex);
    });
}

void CPaneLogSearch::setSpeedUnit(SpeedUnit unit) {
    if (unit == speedUnit_) return;
    // A threshold that does not parse is left as typed, and only the label and the stored unit
    // change. A parsed value is cut to a whole number before conversion.
    if (auto typed = parseThreshold(speed_->text().toStdString()))
        speed_->setText(QString::number(speedInUnit(int(*typed), speedUnit_, unit)));
    speedUnit_ = unit;
    speedUnitLabel_->setText(unit == SpeedUnit::Mph ? "mph" : "km/h");
}

std::optional<LogSearchCriteria> CPaneLogSearch::criteria() const {
    LogSearchCriteria c;
    c.useSpeed = useSpeed_->isChecked();
    c.useX = axisBoxes_[0]->isChecked();
    c.useY = axisBoxes_[1]->isChecked();
    c.useZ = axisBoxes_[2]->isChecked();
    c.useAcceleration = c.useX || c.useY || c.useZ;
    if (c.useSpeed) {
        auto speed = parseThreshold(speed_->text().toStdString());
        if (!speed) return std::nullopt;
        c.speedKmh = kmhOfTypedSpeed(*speed, speedUnit_);
    }
    double* thresholds[3] = {&c.xG, &c.yG, &c.zG};
    for (int axis = 0; axis < 3; ++axis) {
        // Edits of unticked criteria are never read, so bad text in them does not make the
        // criteria fail.
        if (!axisBoxes_[axis]->isChecked()) continue;
        auto value = parseThreshold(axisEdits_[axis]->text().toStdString());
        if (!value) return std::nullopt;
        *thresholds[axis] = *value;
    }
    return c;
}

void CPaneLogSearch::RunSearch() {
    // Clearing first means a failed read leaves an empty table and a hidden note, not the previous
    // hits.
    clearResults();
    auto c = criteria();
    if (!c) {
        emit invalidInput();
        return;
    }
    // With no record source set, the search runs on no records, and the note then says no log is
    // loaded.
    const auto records = records_ ? records_() : std::vector<std::vector<LogSearchRecord>>{};
    hits_ = dl::RunSearch(records, *c);
    showHits();
    if (!hits_.empty()) return;
    // An empty table alone looks like a search that did not run: say why it is empty.
    size_t recordCount = 0;
    // Counting the records tells a missing log apart from criteria that matched nothing.
    for (const auto& file : records)
        recordCount += file.size();
    note_->setText(QString::fromStdString(
        recordCount == 0
            ? texts_.text("Message", "NoLoadedLog", "No Log is loaded.")
            : texts_.text("Message", "NoSearchHit", "No record meets the ticked criteria.")));
    note_->show();
}

void CPaneLogSearch::clearResults() {
    hits_.clear();
    results_->clear();
    note_->hide();
}

void CPaneLogSearch::showHits() {
    QList<QTreeWidgetItem*> items;
    for (const auto& hit : hits_) {
        // The columns are the hit number, the formatted time, the log file index and the record
        // index.
        items << new QTreeWidgetItem(QStringList{
            QString::number(hit.number), QString::fromStdString(hitTimeText(hit.timeMs)),
            QString::number(hit.fileIndex), QString::number(hit.recordIndex)});
    }
    results_->addTopLevelItems(items);
}

}  // namespace dl
