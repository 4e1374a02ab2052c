#include "control/library/LibraryPane.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTextCharFormat>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cardsearch/CardSearch.h"
#include "control/library/RouteView.h"
#include "platform/SystemTime.h"

namespace dl {
namespace {

// The calendar day of play milliseconds (local time).
QDate dayOf(int64_t timeMs) {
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
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(status_);

    connect(vehicles_, &QListWidget::currentRowChanged, this, &LibraryPane::vehicleChosen);
    connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] {
        if (onlyDay_->isChecked()) listTrips();
    });
    connect(onlyDay_, &QCheckBox::toggled, this, &LibraryPane::listTrips);
    connect(tripList_, &QTreeWidget::itemSelectionChanged, this, &LibraryPane::selectionChanged);
    connect(tripList_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        emit tripActivated(tripList_->indexOfTopLevelItem(item));
    });
}

void LibraryPane::setVehicles(const std::vector<LibraryVehicle>& vehicles) {
    QSignalBlocker quiet(vehicles_);
    std::optional<std::string> chosen = chosenVehicle();
    vehicles_->clear();
    vehicles_->addItem(tr("All vehicles"));
    int row = 0;
    for (const LibraryVehicle& vehicle : vehicles) {
        auto* item = new QListWidgetItem(tr("%1  (%2 trips, %3)")
                                             .arg(QString::fromStdString(vehicle.name))
                                             .arg(vehicle.trips)
                                             .arg(distanceText(vehicle.distanceM)),
                                         vehicles_);
        item->setData(Qt::UserRole, QString::fromStdString(vehicle.name));
        if (chosen && *chosen == vehicle.name) row = vehicles_->count() - 1;
    }
    vehicles_->setCurrentRow(row);
}

std::optional<std::string> LibraryPane::chosenVehicle() const {
    QListWidgetItem* item = vehicles_->currentItem();
    if (!item || vehicles_->currentRow() == 0) return std::nullopt;
    return item->data(Qt::UserRole).toString().toStdString();
}

void LibraryPane::setTrips(std::vector<Trip> trips) {
    trips_ = std::move(trips);
    markTripDays();
    listTrips();
}

void LibraryPane::markTripDays() {
    for (const QDate& day : markedDays_)
        calendar_->setDateTextFormat(day, QTextCharFormat());
    markedDays_.clear();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setBackground(QColor(220, 235, 250));
    for (const Trip& trip : trips_) {
        QDate day = dayOf(trip.beginMs);
        if (!markedDays_.empty() && markedDays_.back() == day) continue;
        calendar_->setDateTextFormat(day, bold);
        markedDays_.push_back(day);
    }
    if (!trips_.empty() && !onlyDay_->isChecked())
        calendar_->setSelectedDate(dayOf(trips_.back().beginMs));
}

void LibraryPane::listTrips() {
    tripList_->clear();
    listed_.clear();
    QDate day = calendar_->selectedDate();
    for (const Trip& trip : trips_) {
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
    }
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
    return QString("%1 km").arg(metres / 1000.0, 0, 'f', 1);
}

QString LibraryPane::durationText(int64_t ms) {
    int64_t seconds = (ms + 500) / 1000;
    return QString("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

}  // namespace dl
