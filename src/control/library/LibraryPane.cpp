/*
 * Lays out the library pane and keeps its lists in step with the data it is handed: setVehicles
 * fills the vehicle list, setTrips stores a vehicle's trips, marks their days on the calendar and
 * lists them, and listTrips filters by the chosen day when "Only this day" is ticked, keeping
 * selections by trip id. User actions leave only as signals for the owner to answer with new data,
 * and signal blockers keep the pane's own refills from being reported as user choices.
 */
#include "control/library/LibraryPane.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTextCharFormat>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <set>

#include "cardsearch/CardSearch.h"
#include "control/library/RouteView.h"
#include "platform/SystemTime.h"

namespace dl {
namespace {

// The calendar day of play milliseconds (local time).
QDate dayOf(int64_t timeMs) {
    // A time that cannot convert falls back to a zeroed SYSTEMTIME, which QDate takes as an
    // invalid date.
    SYSTEMTIME t = systemTimeFromLocalMillis(timeMs).value_or(SYSTEMTIME{});
    return QDate(t.wYear, t.wMonth, t.wDay);
}

}  // namespace

LibraryPane::LibraryPane(QWidget* parent) : QWidget(parent) {
    vehicles_ = new QListWidget(this);
    vehicles_->setObjectName("libraryVehicles");
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName("libraryCalendar");
    calendar_->setGridVisible(true);
    onlyDay_ = new QCheckBox(tr("Only this day"), this);
    tripList_ = new QTreeWidget(this);
    tripList_->setObjectName("libraryTrips");
    tripList_->setRootIsDecorated(false);
    // Several trips can be selected at once; their routes are shown together and Remove acts on
    // all of them.
    tripList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tripList_->setHeaderLabels(
        {tr("Begin"), tr("End"), tr("Vehicle"), tr("Distance"), tr("Duration"), tr("Events")});
    tripList_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    routes_ = new RouteView(this);
    status_ = new QLabel(this);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(tr("Vehicles"), left));
    leftLayout->addWidget(vehicles_, 1);
    leftLayout->addWidget(calendar_);
    leftLayout->addWidget(onlyDay_);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(tripList_);
    splitter->addWidget(routes_);
    // The trip list (index 1) takes twice the route view's share of extra width; the left column
    // keeps the default factor.
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeToolRow());
    layout->addWidget(splitter, 1);
    layout->addWidget(status_);

    connect(vehicles_, &QListWidget::currentRowChanged, this, &LibraryPane::vehicleChosen);
    // A new day only changes the list when it is filtered by day; otherwise every trip is already
    // listed.
    connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] {
        if (onlyDay_->isChecked()) listTrips();
    });
    connect(onlyDay_, &QCheckBox::toggled, this, &LibraryPane::listTrips);
    connect(tripList_, &QTreeWidget::itemSelectionChanged, this, &LibraryPane::selectionChanged);
    // The row index is also the trip's index in listedTrips.
    connect(tripList_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        emit tripActivated(tripList_->indexOfTopLevelItem(item));
    });
    // A click on the map fills the Near field with that place.
    connect(routes_, &RouteView::placeClicked, this, &LibraryPane::setPlace);
}

QWidget* LibraryPane::makeToolRow() {
    auto* row = new QWidget(this);
    import_ = new QPushButton(tr("Import card or backup…"), row);
    import_->setObjectName("libraryImport");
    progress_ = new QProgressBar(row);
    progress_->setObjectName("libraryImportProgress");
    cancel_ = new QPushButton(tr("Cancel"), row);
    cancel_->setObjectName("libraryImportCancel");
    near_ = new QLineEdit(row);
    near_->setObjectName("libraryNear");
    near_->setPlaceholderText(tr("lat,lon (or click the map)"));
    near_->setClearButtonEnabled(true);
    radius_ = new QSpinBox(row);
    radius_->setObjectName("libraryRadius");
    // The radius runs from 10 m to 500 km in 100 m steps and starts at 500 m.
    radius_->setRange(10, 500000);
    radius_->setSingleStep(100);
    radius_->setValue(500);
    radius_->setSuffix(tr(" m"));
    remove_ = new QPushButton(tr("Remove…"), row);
    remove_->setObjectName("libraryRemove");
    remove_->setToolTip(
        tr("Remove the selected trips, or the chosen vehicle when no trip is "
           "selected, from the library"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : std::initializer_list<QWidget*>{import_, progress_, cancel_})
        layout->addWidget(widget);
    layout->addStretch(1);
    layout->addWidget(new QLabel(tr("Near"), row));
    layout->addWidget(near_);
    layout->addWidget(radius_);
    layout->addWidget(remove_);
    // Called once every tool widget exists so the pane opens in the idle state, with progress and
    // Cancel hidden.
    setImporting(false);
    connect(import_, &QPushButton::clicked, this, &LibraryPane::importRequested);
    connect(cancel_, &QPushButton::clicked, this, &LibraryPane::cancelRequested);
    connect(remove_, &QPushButton::clicked, this, &LibraryPane::removeRequested);
    connect(near_, &QLineEdit::editingFinished, this, &LibraryPane::placeChanged);
    // Emptying the field, for example with its clear button, reports the change at once instead of
    // waiting for editing to finish.
    connect(near_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) emit placeChanged();
    });
    connect(radius_, &QSpinBox::valueChanged, this, [this] {
        // A new radius matters only while the field holds a valid place.
        if (place()) emit placeChanged();
    });
    return row;
}

std::optional<PlaceRadius> LibraryPane::place() const {
    // "35.1, 139.2" splits into two parts that trim to 35.1 and 139.2; "35.1" alone or "1,2,3"
    // gives no place.
    QStringList parts = near_->text().split(',');
    if (parts.size() != 2) return std::nullopt;
    bool latOk = false, lonOk = false;
    double latitude = parts[0].trimmed().toDouble(&latOk);
    double longitude = parts[1].trimmed().toDouble(&lonOk);
    // A part that is not a number, a latitude beyond ±90 or a longitude beyond ±180 also gives no
    // place.
    if (!latOk || !lonOk || std::abs(latitude) > 90 || std::abs(longitude) > 180)
        return std::nullopt;
    return PlaceRadius{latitude, longitude, double(radius_->value())};
}

void LibraryPane::setPlace(double latitude, double longitude) {
    // Five decimals: 139.7671 is written as "139.76710".
    near_->setText(QString("%1,%2").arg(latitude, 0, 'f', 5).arg(longitude, 0, 'f', 5));
    // Setting non-empty text fires neither editingFinished nor the empty-text signal above, so the
    // change is reported here.
    emit placeChanged();
}

void LibraryPane::setImporting(bool importing) {
    import_->setVisible(!importing);
    remove_->setEnabled(!importing);
    progress_->setVisible(importing);
    cancel_->setVisible(importing);
    // A range of 0 to 0 shows a busy bar until setImportProgressRange gives real bounds.
    if (importing) progress_->setRange(0, 0);
}

void LibraryPane::setImportProgressRange(int low, int high) {
    progress_->setRange(low, high);
}

void LibraryPane::setImportProgress(int position) {
    progress_->setValue(position);
}

void LibraryPane::setVehicles(const std::vector<LibraryVehicle>& vehicles) {
    // Blocks currentRowChanged for the whole refill, including setCurrentRow, so no vehicleChosen
    // is emitted even when the choice ends up different.
    QSignalBlocker quiet(vehicles_);
    // Read before clearing, because clearing loses the current item.
    std::optional<std::string> chosen = chosenVehicle();
    vehicles_->clear();
    // Row 0 is "All vehicles", which chosenVehicle reports as none.
    vehicles_->addItem(tr("All vehicles"));
    int row = 0;
    for (const LibraryVehicle& vehicle : vehicles) {
        auto* item = new QListWidgetItem(tr("%1  (%2 trips, %3)")
                                             .arg(QString::fromStdString(vehicle.name))
                                             .arg(vehicle.trips)
                                             .arg(distanceText(vehicle.distanceM)),
                                         vehicles_);
        // The bare name is kept in UserRole because the shown text also carries the counts.
        item->setData(Qt::UserRole, QString::fromStdString(vehicle.name));
        // The row just added is count() - 1; if the previous choice is missing the list falls back
        // to row 0, and if several vehicles share the name the last of them is chosen.
        if (chosen && *chosen == vehicle.name) row = vehicles_->count() - 1;
    }
    vehicles_->setCurrentRow(row);
}

std::optional<std::string> LibraryPane::chosenVehicle() const {
    QListWidgetItem* item = vehicles_->currentItem();
    // No current item and row 0 both mean every vehicle.
    if (!item || vehicles_->currentRow() == 0) return std::nullopt;
    return item->data(Qt::UserRole).toString().toStdString();
}

void LibraryPane::setTrips(std::vector<Trip> trips) {
    trips_ = std::move(trips);
    markTripDays();
    listTrips();
}

void LibraryPane::markTripDays() {
    // Earlier bold days are cleared first, or the days of a previously chosen vehicle would stay
    // marked.
    for (const QDate& day : markedDays_)
        calendar_->setDateTextFormat(day, QTextCharFormat());
    markedDays_.clear();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setBackground(QColor(220, 235, 250));
    for (const Trip& trip : trips_) {
        QDate day = dayOf(trip.beginMs);
        // Only the last marked day is compared, so a day is skipped only when trips of the same
        // day are adjacent, as with trips in begin order; a repeated day elsewhere is just
        // formatted again.
        if (!markedDays_.empty() && markedDays_.back() == day) continue;
        calendar_->setDateTextFormat(day, bold);
        markedDays_.push_back(day);
    }
    // When the list is unfiltered the calendar jumps to the last trip's day; with "Only this day"
    // on, the chosen day stays, so the filtered list is not changed under the user.
    if (!trips_.empty() && !onlyDay_->isChecked())
        calendar_->setSelectedDate(dayOf(trips_.back().beginMs));
}

void LibraryPane::listTrips() {
    // The trips selected stay selected when they are listed again.
    std::set<int64_t> selected;
    // selectedTrips gives positions in the old listed_, so the ids are taken before listed_ is
    // cleared.
    for (size_t position : selectedTrips())
        selected.insert(listed_[position].id);
    // Rebuilding fires no itemSelectionChanged; one selectionChanged is emitted at the end
    // instead.
    QSignalBlocker quiet(tripList_);
    tripList_->clear();
    listed_.clear();
    QDate day = calendar_->selectedDate();
    for (const Trip& trip : trips_) {
        // Trips are matched by the local day they begin, so a trip crossing midnight is listed
        // only under its first day.
        if (onlyDay_->isChecked() && dayOf(trip.beginMs) != day) continue;
        listed_.push_back(trip);
        auto* item = new QTreeWidgetItem(tripList_);
        item->setText(0, QString::fromStdString(momentText(trip.beginMs)));
        item->setText(1, QString::fromStdString(momentText(trip.endMs)));
        item->setText(2, QString::fromStdString(trip.vehicle));
        item->setText(3, distanceText(trip.distanceM));
        item->setText(4, durationText(trip.durationMs()));
        item->setText(5, QString::number(trip.events));
        for (int column : {3, 4, 5})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        // Restored by id, so a trip stays selected even if its position changed; selected trips no
        // longer listed are dropped.
        item->setSelected(selected.count(trip.id) > 0);
    }
    // %n chooses the plural form from the count.
    setStatus(tr("%n trip(s)", nullptr, int(listed_.size())));
    emit selectionChanged();
}

void LibraryPane::setRoutes(std::vector<std::vector<Waypoint>> routes,
                            std::vector<Waypoint> events) {
    routes_->setRoutes(std::move(routes), std::move(events));
}

void LibraryPane::setStatus(const QString& text) {
    status_->setText(text);
}

std::vector<size_t> LibraryPane::selectedTrips() const {
    std::vector<size_t> rows;
    for (int i = 0; i < tripList_->topLevelItemCount(); ++i)
        if (tripList_->topLevelItem(i)->isSelected()) rows.push_back(size_t(i));
    return rows;
}

QString LibraryPane::distanceText(double metres) {
    // 12345 m gives "12.3 km".
    return QString("%1 km").arg(metres / 1000.0, 0, 'f', 1);
}

QString LibraryPane::durationText(int64_t ms) {
    // Rounds to the nearest second: 3919600 ms gives 3920 s, "1:05:20". Hours are neither padded
    // nor wrapped: 90000 s gives "25:00:00".
    int64_t seconds = (ms + 500) / 1000;
    return QString("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

}  // namespace dl
