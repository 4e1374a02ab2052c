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
#include "platform/ProfileFile.h"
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
