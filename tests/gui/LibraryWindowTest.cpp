// The trip library in the window, as a user meets it: View ▸ Library lists the vehicle and
// the trip of an imported card with its distance, duration and event and marks its day in
// the calendar; choosing the trip draws its route and its event; a double-click opens the card and
// shows the trip's first second; a trip whose backup is gone says which folder holds it.
// "Import card or backup…" reads a card in the background with progress and Cancel; "Near"
// (typed, or a click on the map) lists only the trips that came near; "Remove…" takes out
// the selected trips or the chosen vehicle once the user agrees; the routes lie on the
// offline map the map pane uses.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextCharFormat>
#include <QTreeWidget>
#include <filesystem>

#include "PlantedCard.h"
#include "control/CWndPlayTimePanel.h"
#include "control/library/LibraryPane.h"
#include "control/library/RouteView.h"
#include "gui/LibraryDock.h"
#include "gui/TextFit.h"
#include "gui/WindowFixture.h"
#include "library/LibraryImport.h"
#include "platform/SystemTime.h"
#include "samplecard/SampleDrive.h"
#include "samplecard/SampleTiles.h"

namespace dl {
namespace {

class LibraryWindowTest : public test::WindowFixture {
  protected:
    static void SetUpTestSuite() { card_ = new test::PlantedCard; }
    static void TearDownTestSuite() {
        delete card_;
        card_ = nullptr;
    }

    void SetUp() override {
        showWindow(1280, 900);
        url_ = "sqlite:" + folder_.file("library.sqlite");
    }

    void importInto(const std::string& root) {
        std::unique_ptr<LibraryStorage> storage = openLibraryStorage(url_);
        ImportOptions options;
        options.vehicle = "Taxi 7";
        NullWorkerHost host;
        ASSERT_TRUE(dl::importCard(*storage, root, options, host));
    }

    LibraryDock& dock() { return *frame->library(); }
    LibraryPane& pane() { return *dock().pane(); }

    void showLibrary() {
        dock().setLibraryUrl(url_);
        dock().showAction()->trigger();
        ASSERT_TRUE(dock().isVisible());
    }

    // Clicks "Import card or backup…", answers the folder chooser with root and waits for
    // the import to end.
    void importThroughTheWindow(const std::string& root) {
        prompts.folders.push_back(root);
        QTest::mouseClick(pane().importButton(), Qt::LeftButton);
        EXPECT_TRUE(pane().cancelButton()->isVisible());
        EXPECT_TRUE(pane().importProgress()->isVisible());
        EXPECT_FALSE(pane().importButton()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dock().importing(); }, 60000));
        EXPECT_FALSE(pane().cancelButton()->isVisible());
    }

    int tripsListed() { return pane().tripList()->topLevelItemCount(); }
    std::string status() { return pane().statusLabel()->text().toStdString(); }

    void typePlace(const QString& place, int radius) {
        pane().radiusBox()->setValue(radius);
        pane().nearEdit()->clear();
        QTest::keyClicks(pane().nearEdit(), place);
        QTest::keyClick(pane().nearEdit(), Qt::Key_Return);
    }

    static test::PlantedCard* card_;
    test::TempDir folder_;
    std::string url_;
};
test::PlantedCard* LibraryWindowTest::card_ = nullptr;

TEST_F(LibraryWindowTest, ListsTheTripDrawsItsRouteAndPlaysItOnADoubleClick) {
    importInto(card_->root());
    showLibrary();
    ASSERT_EQ(pane().vehicleList()->count(), 2);  // all vehicles, and the one imported
    EXPECT_TRUE(pane().vehicleList()->item(1)->text().startsWith("Taxi 7"));
    QTreeWidget* trips = pane().tripList();
    ASSERT_EQ(trips->topLevelItemCount(), 1);
    QTreeWidgetItem* trip = trips->topLevelItem(0);
    EXPECT_EQ(trip->text(0), "2012.05.01 10:20:30");
    EXPECT_EQ(trip->text(2), "Taxi 7");
    EXPECT_EQ(trip->text(3), "1.1 km");
    EXPECT_EQ(trip->text(4), "0:01:40");
    EXPECT_EQ(trip->text(5), "1");
    EXPECT_EQ(pane().calendar()->dateTextFormat(QDate(2012, 5, 1)).fontWeight(), QFont::Bold);

    EXPECT_TRUE(pane().routeView()->routes().empty());
    trip->setSelected(true);
    ASSERT_EQ(pane().routeView()->routes().size(), 1u);
    EXPECT_GT(pane().routeView()->routes()[0].size(), 10u);
    // The event of the trip, on its route.
    ASSERT_EQ(pane().routeView()->eventPlaces().size(), 1u);
    EXPECT_NEAR(double(pane().routeView()->eventPlaces()[0].timeMs),
                double(samplecard::localMillisOf(samplecard::makeLocalTime(2012, 5, 1, 10, 22, 0))),
                5000);

    ASSERT_TRUE(dock().playTrip(0));
    EXPECT_EQ(frame->cardFolder(), card_->root());
    SYSTEMTIME shown = panel().playTime()->playTime();
    EXPECT_EQ(std::tie(shown.wHour, shown.wMinute, shown.wSecond),
              std::make_tuple(uint16_t(10), uint16_t(20), uint16_t(30)));
}

TEST_F(LibraryWindowTest, ATripWhoseBackupIsGoneSaysWhichFolderHoldsIt) {
    std::string backup = folder_.file("backup of the card");
    std::filesystem::copy(card_->root(), backup, std::filesystem::copy_options::recursive);
    importInto(backup);
    std::filesystem::remove_all(backup);
    showLibrary();
    ASSERT_EQ(pane().tripList()->topLevelItemCount(), 1);
    EXPECT_FALSE(dock().playTrip(0));
    QString said = pane().statusLabel()->text();
    EXPECT_TRUE(said.contains(QString::fromStdString(backup))) << said.toStdString();
    EXPECT_TRUE(said.contains("cannot be reached")) << said.toStdString();
    EXPECT_TRUE(frame->cardFolder().empty());
}

TEST_F(LibraryWindowTest, ImportsACardInTheBackgroundAsTheFoldersVehicle) {
    showLibrary();
    EXPECT_EQ(tripsListed(), 0);
    test::expectWidgetTextsFit(&dock());
    importThroughTheWindow(card_->root());
    std::string vehicle = std::filesystem::path(card_->root()).filename().string();
    ASSERT_EQ(pane().vehicleList()->count(), 2);
    EXPECT_TRUE(pane().vehicleList()->item(1)->text().startsWith(QString::fromStdString(vehicle)));
    ASSERT_EQ(tripsListed(), 1);
    EXPECT_EQ(pane().tripList()->topLevelItem(0)->text(0), "2012.05.01 10:20:30");
    EXPECT_EQ(pane().importProgress()->value(), pane().importProgress()->maximum());
    EXPECT_GT(pane().importProgress()->maximum(), 10);
    EXPECT_NE(status().find("Imported " + vehicle), std::string::npos) << status();
    // The same card again, into the vehicle chosen: every file is known.
    pane().vehicleList()->setCurrentRow(1);
    importThroughTheWindow(card_->root());
    EXPECT_NE(status().find(": 0 new files"), std::string::npos) << status();
    EXPECT_EQ(tripsListed(), 1);
}

TEST_F(LibraryWindowTest, CancelledImportKeepsNothing) {
    showLibrary();
    prompts.folders.push_back(card_->root());
    QTest::mouseClick(pane().importButton(), Qt::LeftButton);
    QTest::mouseClick(pane().cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dock().importing(); }, 60000));
    EXPECT_NE(status().find("cancelled"), std::string::npos) << status();
    dock().showLibrary();
    EXPECT_EQ(pane().vehicleList()->count(), 1);  // "All vehicles" alone
    EXPECT_EQ(tripsListed(), 0);
    EXPECT_TRUE(pane().importButton()->isVisible());
}

TEST_F(LibraryWindowTest, NearListsOnlyTheTripsThatCameNearTypedOrClicked) {
    importInto(card_->root());
    showLibrary();
    struct Case {
        QString place;
        int radius;
        int trips;
    };
    for (Case c :
         {Case{"37.5665,126.978", 5000, 1}, Case{"35.1796,129.0756", 5000, 0}, Case{"", 500, 1}}) {
        typePlace(c.place, c.radius);
        EXPECT_EQ(tripsListed(), c.trips) << c.place.toStdString();
    }
    // A click on the route's first waypoint: the place is taken from the map.
    pane().tripList()->topLevelItem(0)->setSelected(true);
    const Waypoint first = pane().routeView()->routes().at(0).at(0);
    std::optional<QPointF> at = pane().routeView()->pointOf(first.latitude, first.longitude);
    ASSERT_TRUE(at);
    pane().radiusBox()->setValue(100);
    QTest::mouseClick(pane().routeView(), Qt::LeftButton, {}, at->toPoint());
    std::optional<PlaceRadius> place = pane().place();
    ASSERT_TRUE(place);
    EXPECT_NEAR(place->latitude, first.latitude, 0.001);
    EXPECT_NEAR(place->longitude, first.longitude, 0.001);
    EXPECT_EQ(place->radiusM, 100);
    ASSERT_EQ(tripsListed(), 1);
    EXPECT_TRUE(pane().tripList()->topLevelItem(0)->isSelected());  // and its route stays
    EXPECT_EQ(pane().routeView()->routes().size(), 1u);
}

TEST_F(LibraryWindowTest, RemovesTheSelectedTripOrTheVehicleOnlyOnceAgreed) {
    importInto(card_->root());
    showLibrary();
    pane().tripList()->topLevelItem(0)->setSelected(true);
    prompts.answers["LibraryRemoveTrips"] = Answer::No;
    QTest::mouseClick(pane().removeButton(), Qt::LeftButton);
    EXPECT_EQ(tripsListed(), 1);
    prompts.answers["LibraryRemoveTrips"] = Answer::Yes;
    QTest::mouseClick(pane().removeButton(), Qt::LeftButton);
    EXPECT_EQ(tripsListed(), 0);
    EXPECT_NE(status().find("Removed 1 trip(s)"), std::string::npos) << status();
    ASSERT_EQ(pane().vehicleList()->count(), 2);  // the vehicle stays, with its other files

    pane().vehicleList()->setCurrentRow(1);
    prompts.answers["LibraryRemoveVehicle"] = Answer::Yes;
    QTest::mouseClick(pane().removeButton(), Qt::LeftButton);
    EXPECT_EQ(pane().vehicleList()->count(), 1);
    EXPECT_TRUE(prompts.unexpected.empty());
    std::vector<std::string> asked = prompts.keys();
    EXPECT_EQ(asked, (std::vector<std::string>{"LibraryRemoveTrips", "LibraryRemoveTrips",
                                               "LibraryRemoveVehicle"}));
}

TEST_F(LibraryWindowTest, TheRoutesLieOnTheOfflineMapOfTheMapPane) {
    std::string map = folder_.file("map.mbtiles");
    std::string error;
    ASSERT_TRUE(samplecard::writeSampleTiles(map, samplecard::SampleTilesOptions(), error))
        << error;
    context.settings.offlineMapFile = map;
    importInto(card_->root());
    showLibrary();
    pane().tripList()->topLevelItem(0)->setSelected(true);
    QImage shown = pane().routeView()->grab().toImage();
    // Seoul lies in the sample tile at zoom 2, x 3, y 1 (the deepest level of the set).
    samplecard::TileColour tile = samplecard::sampleTileColour(2, 3, 1);
    QColor expected(tile[0], tile[1], tile[2]);
    int onTheTile = 0;
    for (QPoint corner : {QPoint(1, 1), QPoint(shown.width() - 2, 1), QPoint(1, shown.height() - 2),
                          QPoint(shown.width() - 2, shown.height() - 2)})
        onTheTile += shown.pixelColor(corner) == expected;
    EXPECT_GE(onTheTile, 3);  // the route and its heat spots may reach one corner
}

}  // namespace
}  // namespace dl
