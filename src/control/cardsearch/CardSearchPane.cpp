/*
 * Builds the card search pane: criteria controls, a row with Search, Cancel and Save CSV buttons
 * and a progress bar, a status line and a list of hits. The pane does no searching itself. Its
 * buttons only emit searchRequested, cancelRequested and saveRequested, and progress and results
 * come in through setReading, setProgressRange, setProgress and showHits. criteria() reads the
 * controls into a CardSearchCriteria with speed in km/h, and speedUnit_ sets how speeds are typed
 * and shown.
 */
#include "control/cardsearch/CardSearchPane.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cardsearch/HitsCsv.h"

namespace dl {
namespace {

// Entry i here, box i of signalBoxes_ and bit i of signalBits go together: Brake is bit 0 (1),
// Left bit 1 (2), Right bit 2 (4) and Emergency bit 3 (8).
constexpr HitKind kSignalKinds[kCarSignalCount] = {HitKind::Brake, HitKind::Left, HitKind::Right,
                                                   HitKind::Emergency};

// Enter on a hit activates it as a double click does.
class HitList : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Return and keypad Enter emit itemActivated for the current row, which the constructor
        // turns into hitActivated. With no current row, and for other keys, the tree's own
        // handling runs.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
            emit itemActivated(currentItem(), 0);
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

}  // namespace

CardSearchPane::CardSearchPane(const LanguageTable& texts, QWidget* parent)
    : QWidget(parent), texts_(texts) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildCriteria());
    layout->addWidget(buildButtons());
    status_ = new QLabel(this);
    layout->addWidget(status_);
    results_ = new HitList(this);
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    results_->setHeaderLabels({text("ListNo", "No."), text("Time", "Time"),
                               text("SearchCardKind", "Kind"), text("SearchCardValue", "Value"),
                               text("SearchCardEntry", "Entry"), text("SearchCardPlace", "Place")});
    results_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(results_, 1);
    // The row index equals the hit's index in the vector last given to showHits, since rows are
    // added in that order with no children.
    connect(results_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        emit hitActivated(results_->indexOfTopLevelItem(item));
    });
    // The pane starts idle, with Search enabled and Cancel and the progress bar hidden.
    setReading(false);
}

QString CardSearchPane::text(const char* key, const char* fallback) const {
    return QString::fromStdString(texts_.text("GUI", key, fallback));
}

QWidget* CardSearchPane::buildCriteria() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    accelBox_ = new QCheckBox(text("SearchCardAccel", "Acceleration (X or Y) of at least"), box);
    // The acceleration test starts on at 0.40 g, and the speed test starts off at 100 in the shown
    // unit.
    accelBox_->setChecked(true);
    accelSpin_ = new QDoubleSpinBox(box);
    accelSpin_->setRange(0.05, 16.0);
    accelSpin_->setDecimals(2);
    accelSpin_->setSingleStep(0.05);
    accelSpin_->setValue(0.40);
    accelSpin_->setSuffix(QStringLiteral(" g"));
    speedBox_ = new QCheckBox(text("SearchCardSpeed", "Speed of at least"), box);
    speedSpin_ = new QSpinBox(box);
    speedSpin_->setRange(1, 400);
    speedSpin_->setValue(100);
    speedSpin_->setSuffix(QStringLiteral(" km/h"));
    grid->addWidget(accelBox_, 0, 0);
    grid->addWidget(accelSpin_, 0, 1);
    grid->addWidget(speedBox_, 1, 0);
    grid->addWidget(speedSpin_, 1, 1);
    auto* signalRow = new QHBoxLayout;
    signalRow->addWidget(new QLabel(text("SearchCardSignals", "Signal switched on:"), box));
    for (int bit = 0; bit < kCarSignalCount; ++bit) {
        // The signal boxes take their labels from kindText, so they read the same as the Kind
        // column of the hits.
        signalBoxes_[size_t(bit)] = new QCheckBox(kindText(kSignalKinds[bit]), box);
        signalRow->addWidget(signalBoxes_[size_t(bit)]);
    }
    signalRow->addStretch(1);
    grid->addLayout(signalRow, 2, 0, 1, 2);
    gpsLostBox_ = new QCheckBox(text("SearchCardGpsLost", "GPS lost"), box);
    grid->addWidget(gpsLostBox_, 3, 0);
    // Column 2 stays empty and takes all the spare width, which keeps the controls at their
    // natural size on the left.
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget* CardSearchPane::buildButtons() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    search_ = new QPushButton(text("SearchCardSearch", "Search"), box);
    search_->setDefault(true);
    cancel_ = new QPushButton(text("Cancel", "Cancel"), box);
    save_ = new QPushButton(text("SearchCardSaveCsv", "Save CSV..."), box);
    progress_ = new QProgressBar(box);
    row->addWidget(search_);
    row->addWidget(cancel_);
    row->addWidget(progress_, 1);
    row->addWidget(save_);
    connect(search_, &QPushButton::clicked, this, &CardSearchPane::searchRequested);
    connect(cancel_, &QPushButton::clicked, this, &CardSearchPane::cancelRequested);
    connect(save_, &QPushButton::clicked, this, &CardSearchPane::saveRequested);
    return box;
}

QCheckBox* CardSearchPane::signalBox(HitKind kind) const {
    for (int bit = 0; bit < kCarSignalCount; ++bit)
        if (kSignalKinds[bit] == kind) return signalBoxes_[size_t(bit)];
    return nullptr;
}

void CardSearchPane::setSpeedUnit(SpeedUnit unit) {
    if (unit == speedUnit_) return;
    // The shown value is converted from the old unit before the unit changes, so switching keeps
    // the same threshold instead of reading 100 km/h as 100 mph. Choosing the same unit again
    // returns early.
    const int shown = speedInUnit(speedSpin_->value(), speedUnit_, unit);
    speedUnit_ = unit;
    speedSpin_->setSuffix(unit == SpeedUnit::Mph ? QStringLiteral(" mph")
                                                 : QStringLiteral(" km/h"));
    speedSpin_->setValue(shown);
}

CardSearchCriteria CardSearchPane::criteria() const {
    CardSearchCriteria criteria;
    // An unchecked test leaves its field at the CardSearchCriteria default.
    if (accelBox_->isChecked()) criteria.accelG = accelSpin_->value();
    if (speedBox_->isChecked())
        criteria.speedOverKmh = kmhOfTypedSpeed(speedSpin_->value(), speedUnit_);
    for (int bit = 0; bit < kCarSignalCount; ++bit)
        if (signalBoxes_[size_t(bit)]->isChecked()) criteria.signalBits |= uint8_t(1 << bit);
    criteria.gpsLost = gpsLostBox_->isChecked();
    return criteria;
}

QString CardSearchPane::kindText(HitKind kind) const {
    switch (kind) {
        case HitKind::Acceleration:
            return text("SearchCardKindAccel", "Acceleration");
        case HitKind::Speed:
            return text("SearchCardKindSpeed", "Speed");
        case HitKind::Brake:
            return text("Brake", "Brake");
        case HitKind::Left:
            return text("TurnLeft", "Left");
        case HitKind::Right:
            return text("TurnRight", "Right");
        case HitKind::Emergency:
            return text("Emergency", "Emergency Light");
        case HitKind::GpsLost:
            break;
    }
    return text("SearchCardGpsLost", "GPS lost");
}

QString CardSearchPane::valueText(const CardHit& hit) const {
    // Only speed hits follow the mph setting. Their value is taken as km/h and divided by
    // kKmPerMile for display.
    const bool mph = hit.kind == HitKind::Speed && speedUnit_ == SpeedUnit::Mph;
    const double shown = mph ? hit.value / kKmPerMile : hit.value;
    // Acceleration shows two decimals and other kinds one, in the user's locale, e.g. 0.43 or
    // 104.5.
    QString value = QLocale().toString(shown, 'f', hit.kind == HitKind::Acceleration ? 2 : 1);
    QString text =
        value + QStringLiteral(" ") + QString::fromLatin1(mph ? "mph" : hitUnit(hit.kind));
    // A non-zero axis character is added upper-cased in brackets, e.g. 'x' gives " (X)".
    if (hit.axis) text += QStringLiteral(" (") + QChar::fromLatin1(hit.axis).toUpper() + ")";
    return text;
}

QString CardSearchPane::entryText(const CardHit& hit) const {
    // A hit with no entry shows a dash. Otherwise a log entry reads Log, and any other entry reads
    // Event or Normal by its event flag.
    if (!hit.entry) return QStringLiteral("-");
    QString kind = hit.entry->kind == SourceKind::Log
                       ? text("SearchCardEntryLog", "Log")
                       : (hit.entry->event ? text("SearchCardEntryEvent", "Event")
                                           : text("SearchCardEntryNormal", "Normal"));
    return kind + QStringLiteral(" ") + QString::fromStdString(plainNumber(hit.entry->number, 0));
}

QString CardSearchPane::placeText(const CardHit& hit) {
    if (!hit.hasPlace) return QStringLiteral("-");
    // Hits without a place show a dash, and others show latitude and longitude to six decimals.
    return QString::asprintf("%.6f, %.6f", hit.latitude, hit.longitude);
}

void CardSearchPane::showHits(const std::vector<CardHit>& hits) {
    results_->clear();
    QList<QTreeWidgetItem*> items;
    for (size_t i = 0; i < hits.size(); ++i) {
        const CardHit& hit = hits[i];
        items << new QTreeWidgetItem(
            {QString::number(i + 1), QString::fromStdString(momentText(hit.timeMs)),
             kindText(hit.kind), valueText(hit), entryText(hit), placeText(hit)});
    }
    results_->addTopLevelItems(items);
    // The first hit is made current so that Enter activates it straight away.
    if (!items.isEmpty()) results_->setCurrentItem(items.front());
    // %d is replaced as plain text rather than through printf, e.g. 12 hits give "Moments found:
    // 12".
    setStatus(QString::fromStdString(texts_.text("GUI", "SearchCardFound", "Moments found: %d"))
                  .replace(QStringLiteral("%d"), QString::number(hits.size())));
}

void CardSearchPane::clearHits() {
    results_->clear();
    setStatus({});
}

void CardSearchPane::setReading(bool reading) {
    search_->setEnabled(!reading);
    cancel_->setVisible(reading);
    progress_->setVisible(reading);
    // Leaving reading mode does not touch the status line.
    if (reading) setStatus(text("SearchCardReading", "Reading the card..."));
}

void CardSearchPane::setProgressRange(int low, int high) {
    progress_->setRange(low, high);
}

void CardSearchPane::setProgress(int position) {
    progress_->setValue(position);
}

void CardSearchPane::setStatus(const QString& text) {
    status_->setText(text);
}

}  // namespace dl
