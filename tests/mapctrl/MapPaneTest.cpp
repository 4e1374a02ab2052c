// The map pane of the window (offscreen, one browser view per test process), as a user
// meets it: the no-map picture with its reason when every map port is taken, when Leaflet
// is missing or when the page stalls; the OpenStreetMap page without the Internet (no
// endless "Loading ...", a word on where tiles come from) and with an offline map file;
// and how often the arrow moves while a sample event plays.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <cmath>

#include "catalogue/CardFixture.h"
#include "common/TestSupport.h"
#include "control/CDlgViewerSetting.h"
#include "control/CWndSearch.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "mapcore/MapArrowFollow.h"
#include "mapcore/MapPageFiles.h"
#include "mapcore/MapReplyBuilder.h"
#include "mapctrl/CMgrMapSync.h"
#include "mapctrl/CNQHtmlView.h"
#include "mapctrl/CWebPage.h"
#include "mapctrl/MapPageScript.h"
#include "mapserver/MapTestClient.h"
#include "platform/ProfileFile.h"
#include "samplecard/SampleDrive.h"
#include "samplecard/SampleTiles.h"

namespace dl {
namespace {

constexpr int kPageWaitMs = 30000;

// No Internet here: every request that is not for the map server is refused. A request
// for stallPath is sent to a server that never answers.
class OfflineNetwork : public QWebEngineUrlRequestInterceptor {
  public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        if (url.host() != "127.0.0.1")
            info.block(true);
        else if (!stallPath.isEmpty() && url.path() == stallPath && url.port() != stallPort)
            info.redirect(
                QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(stallPort).arg(stallPath)));
    }
    QString stallPath;
    int stallPort = 0;
};

using test::pageValue;

class MapPaneTest : public ::testing::Test {
  protected:
    MapPaneTest() {
        test::setTimeZone("UTC");
        AppContext::initialise(context_, DRIVLOOK_PROGRAM_DIR);
        context_.settings.mapType = kMapTypeOpenStreetMap;
        QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&network_);
        CNQHtmlView::UseSoftwareRendering();  // as the viewer does
    }
    ~MapPaneTest() override {
        frame_.reset();
        QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr);
    }

    CMainFrame& startFrame() {
        frame_ = std::make_unique<CMainFrame>(context_, SkinDescription{},
                                              AppFonts::fromSystemFont(QFont()));
        frame_->setPrompts(&prompts_);
        frame_->resize(1280, 800);
        frame_->show();
        EXPECT_TRUE(frame_->startMapView());
        return *frame_;
    }
    CNQHtmlView& view() { return *frame_->mapView(); }
    // Waits until the page has started (true) or the map was turned off (false).
    bool waitForPage() {
        CMgrMapSync& sync = *frame_->mapSync();
        (void)QTest::qWaitFor([&] { return sync.pageInitialised() || !view().showingMap(); },
                              kPageWaitMs);
        return sync.pageInitialised();
    }
    // Starts the window over card and loads the first row of a list; true once the page
    // has started.
    bool loadFirstRow(const test::SampleCard& card, FileListKind list) {
        CMainFrame& frame = startFrame();
        frame.openCard(card.root());
        frame.panel()->fileList()->setChecked(list, 0, true);
        QSignalSpy ready(frame.mapSync(), &CMgrMapSync::pageReady);
        frame.commands().loadTicked(list);
        return ready.count() > 0 || ready.wait(kPageWaitMs);
    }
    QString tileNotice() {
        QString notice;
        (void)QTest::qWaitFor(
            [&] {
                notice = pageValue(view(),
                                   "document.getElementById('tileNotice').style.display === "
                                   "'block' ? document.getElementById('tileNotice').textContent "
                                   ": ''")
                             .toString();
                return !notice.isEmpty();
            },
            10000);
        return notice;
    }

    test::TempDir config_;
    test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path().c_str()};
    OfflineNetwork network_;
    AppContext context_;
    test::ScriptedPrompts prompts_{context_.texts};
    std::unique_ptr<CMainFrame> frame_;
};

TEST_F(MapPaneTest, AllMapPortsTakenShowsNoMapAndNavigatesNowhere) {
    std::vector<std::unique_ptr<QTcpServer>> taken;
    for (int port = kFirstMapPort; port < kFirstMapPort + kMapPortCount; ++port) {
        taken.push_back(std::make_unique<QTcpServer>());
        ASSERT_TRUE(taken.back()->listen(QHostAddress::Any, port)) << port;
    }
    startFrame();
    EXPECT_FALSE(view().showingMap());
    EXPECT_EQ(view().noMapReason(),
              "The map cannot start: ports 9865 to 9874 are all in use by other programs.");
    QTest::qWait(500);
    EXPECT_TRUE(view().webView()->url().isEmpty())
        << view().webView()->url().toString().toStdString();
    int connections = 0;
    for (auto& server : taken)
        connections += server->hasPendingConnections();
    EXPECT_EQ(connections, 0);
}

TEST_F(MapPaneTest, MissingLeafletShowsNoMapWithTheReason) {
    test::TempDir emptyFolder;
    test::ScopedEnv leaflet(kLeafletFolderVariable, emptyFolder.path().c_str());
    startFrame();
    EXPECT_FALSE(waitForPage());
    EXPECT_EQ(view().noMapReason(),
              "The map needs Leaflet (Debian package libjs-leaflet), which is not installed.");
}

// The Google and Naver pages fetch their map library from the Internet. Where the system
// gives no network state the page is tried, and a library that never came means no
// Internet, not a broken page.
class OnlineMapPaneTest : public MapPaneTest, public ::testing::WithParamInterface<int> {};

TEST_P(OnlineMapPaneTest, WithoutTheInternetSaysTheMapNeedsIt) {
    context_.settings.mapType = GetParam();
    startFrame();
    EXPECT_FALSE(waitForPage());
    EXPECT_EQ(view().noMapReason().toStdString(), "The map needs an Internet connection.");
}

INSTANTIATE_TEST_SUITE_P(MapTypes, OnlineMapPaneTest,
                         ::testing::Values(kMapTypeGoogle, kMapTypeNaver),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == kMapTypeGoogle ? "Google" : "Naver";
                         });

TEST_F(MapPaneTest, APageThatStallsFallsBackToNoMapAfterTheWait) {
    QTcpServer silent;  // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    network_.stallPath = "/leaflet/leaflet.js";
    network_.stallPort = silent.serverPort();
    QElapsedTimer waited;
    waited.start();
    startFrame();
    EXPECT_FALSE(waitForPage());
    EXPECT_GE(waited.elapsed(), 9000);
    EXPECT_EQ(view().noMapReason(), "The map page did not load in time.");
    EXPECT_TRUE(silent.hasPendingConnections());
}

// Nothing loaded yet and no Internet: the page leaves its loading state and says where
// tiles come from.
TEST_F(MapPaneTest, WithoutTheInternetThePageSaysWhereTilesComeFrom) {
    startFrame();
    ASSERT_TRUE(waitForPage()) << view().noMapReason().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return pageValue(view(), "document.getElementById('loadingMessage').style.display")
                       .toString() == "none";
        },
        5000));
    EXPECT_EQ(
        tileNotice(),
        "No map tiles: they need the Internet or an offline map file (File, Drivlook Setting).");
}

// The user chooses the file in the viewer settings: a file that is not a tile set keeps
// the dialog open with the reason, a tile set is taken at once and kept in the settings.
TEST_F(MapPaneTest, ChoosingAnOfflineMapInTheSettingsGivesTheTiles) {
    std::string error;
    const std::string tiles = config_.file("sample.mbtiles");
    ASSERT_TRUE(samplecard::writeSampleTiles(tiles, {}, error)) << error;
    const std::string notTiles = config_.file("notes.mbtiles");
    test::writeFile(notTiles, "these are notes, not tiles");
    CMainFrame& frame = startFrame();
    ASSERT_TRUE(waitForPage());

    QString refusal, accepted;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDlgViewerSetting*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->offlineMapEdit()->setText(QString::fromStdString(notTiles));
        dialog->accept();
        refusal = dialog->isVisible() ? dialog->offlineMapStatus()->text() : "closed";
        dialog->offlineMapEdit()->setText(QString::fromStdString(tiles));
        dialog->accept();
        accepted = dialog->offlineMapStatus()->text();
    });
    frame.commands().showViewerSettings();
    EXPECT_EQ(refusal, QString::fromStdString("cannot use " + notTiles +
                                              ": not an MBTiles file: file is not a database"));
    EXPECT_EQ(accepted, "Drivlook sample tiles: zoom 1 to 2, png tiles");
    EXPECT_EQ(ProfileFile::load(context_.settings.settingsFile())
                  .getString("MAP", "OfflineMap", "", 4096),
              tiles);

    ASSERT_TRUE(waitForPage());
    const QString loadedTiles =
        "Array.from(document.querySelectorAll('img.leaflet-tile-loaded'))"
        ".filter(i => /\\/tiles\\/\\d+\\/\\d+\\/\\d+$/.test(i.src) && i.naturalWidth === 256)"
        ".length";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return pageValue(view(), loadedTiles).toInt() >= 4; }, kPageWaitMs));
    EXPECT_EQ(pageValue(view(), "document.getElementById('tileNotice').style.display").toString(),
              "none");
}

TEST_F(MapPaneTest, AnOfflineMapFileThatCannotBeUsedIsNamedOnThePage) {
    const std::string notTiles = config_.file("notes.mbtiles");
    test::writeFile(notTiles, "these are notes, not tiles");
    context_.settings.offlineMapFile = notTiles;
    startFrame();
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(tileNotice(),
              QString::fromStdString("Offline map not used: cannot use " + notTiles +
                                     ": not an MBTiles file: file is not a database"));
}

// The arrow follows the player, but moves only when it moves on screen and at most five
// times a second.
TEST_F(MapPaneTest, PlayingMovesTheArrowOncePerScreenPixelAtMostFiveTimesASecond) {
    test::SampleCard card;
    CMainFrame& frame = startFrame();
    frame.openCard(card.root());
    CWndSearch* list = frame.panel()->fileList();
    ASSERT_GE(list->rowCount(FileListKind::Event), 1);
    list->setChecked(FileListKind::Event, 0, true);
    QSignalSpy ready(frame.mapSync(), &CMgrMapSync::pageReady);
    frame.commands().loadTicked(FileListKind::Event);
    ASSERT_TRUE(ready.count() > 0 || ready.wait(kPageWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageValue(view(), "arrowMarker !== null").toBool(); },
                                kPageWaitMs));
    pageValue(view(),
              "window.moves = []; var shown = doMoveCenter;"
              "doMoveCenter = function (lat, lng) { var zoom = shown.apply(window, arguments);"
              " moves.push({ t: performance.now(), lat: +lat, lng: +lng, zoom: zoom });"
              " return zoom; }; true");

    frame.session().Play();
    QTest::qWait(5000);
    frame.session().Pause();
    QTest::qWait(1000);

    const QJsonArray moves =
        QJsonDocument::fromJson(pageValue(view(), "JSON.stringify(moves)").toString().toUtf8())
            .array();
    ASSERT_GE(moves.size(), 5) << "the arrow did not follow the player";
    int perSecondMax = 0;
    for (qsizetype i = 0; i < moves.size(); ++i) {
        const QJsonObject move = moves[i].toObject();
        int inSecond = 0;
        for (qsizetype j = i; j < moves.size(); ++j)
            inSecond += moves[j].toObject()["t"].toDouble() - move["t"].toDouble() < 1000;
        perSecondMax = std::max(perSecondMax, inSecond);
        if (i == 0) continue;
        const QJsonObject before = moves[i - 1].toObject();
        const MapPoint a{0, 0, before["lat"].toDouble(), before["lng"].toDouble(), 2};
        const MapPoint b{0, 0, move["lat"].toDouble(), move["lng"].toDouble(), 2};
        EXPECT_GE(screenPixelsBetween(a, b, move["zoom"].toDouble()), 1.0) << "move " << i;
    }
    EXPECT_LE(perSecondMax, 5);
    // The arrow ends where the player stopped.
    const PlayMapPoint player = frame.session().clock().GetGpsPosition();
    const MapPoint stopped{0, 0, player.latitude, player.longitude, 2};
    const QJsonObject last = moves.last().toObject();
    EXPECT_LT(
        screenPixelsBetween(stopped, {0, 0, last["lat"].toDouble(), last["lng"].toDouble(), 2},
                            last["zoom"].toDouble()),
        1.0);
}

// After play has stopped, a jump on the seek bar moves the arrow to the new place, turned to
// where the car heads there (the sample drive's course).
TEST_F(MapPaneTest, AJumpWhilePausedMovesTheArrowTurnedToTheHeading) {
    test::SampleCard card;
    ASSERT_TRUE(loadFirstRow(card, FileListKind::Event));
    CMainFrame& frame = *frame_;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageValue(view(), "arrowMarker !== null").toBool(); },
                                kPageWaitMs));
    frame.session().Play();
    QTest::qWait(600);
    frame.session().Pause();
    QTest::qWait(300);

    const CDriveRecInfo* drive = frame.session().drives().currentDrive();
    ASSERT_NE(drive, nullptr);
    frame.session().core().seekTo(drive->endMs() - 2000);
    const PlayMapPoint player = frame.session().clock().GetGpsPosition();
    ASSERT_EQ(player.kind, 2);
    const MapPoint wanted{0, 0, player.latitude, player.longitude, 2, {}};
    auto shown = [&] {
        return MapPoint{0,
                        0,
                        pageValue(view(), "arrowMarker.getLatLng().lat").toDouble(),
                        pageValue(view(), "arrowMarker.getLatLng().lng").toDouble(),
                        2,
                        {}};
    };
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return screenPixelsBetween(wanted, shown(), 16) < 1.0; }, 5000))
        << "the arrow stayed where play stopped";
    const double course =
        samplecard::sampleRoutePoint(frame.session().clock().playTimeMs()).courseDeg;
    const double heading =
        pageValue(view(), "arrowHeading === null ? -1 : arrowHeading").toDouble();
    ASSERT_GE(heading, 0) << "the arrow points north whatever the heading";
    EXPECT_LT(std::fabs(std::remainder(heading - course, 360.0)), 10.0)
        << "heading " << heading << ", course " << course;
    EXPECT_NE(pageValue(view(), "arrowMarker.getElement().querySelector('img').style.transform")
                  .toString()
                  .toStdString()
                  .find("rotate("),
              std::string::npos);
}

// Opening another folder takes the route and the arrow of the entry before off the map.
TEST_F(MapPaneTest, OpeningAnotherFolderClearsTheMap) {
    test::SampleCard card;
    ASSERT_TRUE(loadFirstRow(card, FileListKind::Event));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pageValue(view(), "arrowMarker !== null && routePath.length > 0").toBool(); },
        kPageWaitMs));
    frame_->openCard(card.root());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return pageValue(view(),
                             "map !== null && arrowMarker === null && "
                             "routePath.length === 0 && eventMarkers.length === 0")
                .toBool();
        },
        kPageWaitMs));
}

// Loaded logs draw their route, as events and normal groups do.
TEST_F(MapPaneTest, LoadedLogsDrawTheirRoute) {
    test::SampleCard card;
    ASSERT_TRUE(loadFirstRow(card, FileListKind::Log));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pageValue(view(), "routeLine !== null && routePath.length").toInt() >= 10; },
        10000))
        << pageValue(view(), "routePath.length").toInt() << " route points";
}

// A click that reaches the viewer while a load refills its drives is answered "busy" and
// moves nothing; once the load is done, the same click moves the player.
TEST_F(MapPaneTest, AClickWhileALoadRunsIsAnsweredBusyAndMovesNothing) {
    test::SampleCard card;
    CMainFrame& frame = startFrame();
    frame.openCard(card.root());
    CWndSearch* list = frame.panel()->fileList();
    ASSERT_GE(list->rowCount(FileListKind::Event), 2);
    list->setChecked(FileListKind::Event, 0, true);
    QSignalSpy ready(frame.mapSync(), &CMgrMapSync::pageReady);
    frame.commands().loadTicked(FileListKind::Event);
    ASSERT_TRUE(ready.count() > 0 || ready.wait(kPageWaitMs));
    const QByteArray secret = pageValue(view(), "mapBridgeSecret").toString().toLatin1();
    ASSERT_EQ(secret.size(), 32);
    const int port = frame.mapSync()->port();
    const QByteArray click =
        "GET /POSITION/35.100000/136.800000/0/5/ HTTP/1.1\r\nHost: 127.0.0.1:" +
        QByteArray::number(port) + "\r\nX-Drivlook-Secret: " + secret + "\r\n\r\n";

    list->setChecked(FileListKind::Event, 0, false);
    list->setChecked(FileListKind::Event, 1, true);
    bool loading = false;
    test::Fetched duringLoad;
    QTimer::singleShot(0, [&] {
        loading = frame.session().core().loading();
        duringLoad = test::fetchFromMapServer(port, click);
    });
    frame.commands().loadTicked(FileListKind::Event);
    ASSERT_TRUE(loading) << "the click came after the load";
    EXPECT_TRUE(duringLoad.bytes.startsWith("HTTP/1.0 503 ")) << duringLoad.bytes.toStdString();
    EXPECT_TRUE(duringLoad.bytes.endsWith("\r\n\r\nbusy\n"));
    EXPECT_NE(frame.mapSync()->clickedPoint().record, 5);

    const test::Fetched afterLoad = test::fetchFromMapServer(port, click);
    EXPECT_TRUE(afterLoad.bytes.isEmpty());
    EXPECT_EQ(frame.mapSync()->clickedPoint().record, 5);
}

// The browser answers pending script calls, with no result, when its page is destroyed;
// by then the map that asked may be gone (the window closes the map before its view).
TEST(MapScriptAnswers, ComingAfterTheMapIsGoneAreDropped) {
    auto* page = new QWebEnginePage;
    bool answered = false;
    {
        CWebPage script;
        ASSERT_TRUE(script.SetDocument(page));
        ASSERT_TRUE(
            script.CallScript("initialize", {}, [&](const ScriptResult&) { answered = true; }));
    }
    delete page;
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace dl
