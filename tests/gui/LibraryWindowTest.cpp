// The trip library in the window, as a user meets it: View ▸ Library lists the vehicle and
// the trip of an imported card with its distance, duration and event and marks its day in
// the calendar; choosing the trip draws its route and its event; a double-click opens the card and
// shows the trip's first second; a trip whose backup is gone says which folder holds it.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QListWidget>
#include <QTextCharFormat>
#include <QTreeWidget>
#include <filesystem>

#include "PlantedCard.h"
#include "control/CWndPlayTimePanel.h"
#include "control/library/LibraryPane.h"
#include "control/library/RouteView.h"
#include "gui/LibraryDock.h"
#include "gui/WindowFixture.h"
#include "library/LibraryImport.h"
#include "platform/SystemTime.h"
#include "samplecard/SampleDrive.h"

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

}  // namespace
}  // namespace dl
