// The map in the window, in one process with one browser view: loading events shows their
// markers and the current entry's route on the OpenStreetMap page, playing at normal speed
// moves the position arrow while fast play leaves it, and a click on a marker jumps the
// player to that entry.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "catalogue/CardFixture.h"
#include "common/TestSupport.h"
#include "control/CWndSearch.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "mapcore/MapReplyBuilder.h"
#include "mapctrl/CMgrMapSync.h"
#include "mapctrl/CNQHtmlView.h"
#include "mapctrl/MapPageScript.h"

namespace dl {
namespace {

constexpr int kPageWaitMs = 30000;

using test::pageValue;

QString arrowPlace(CNQHtmlView& view) {
    return pageValue(view, "arrowMarker ? arrowMarker.getLatLng().toString() : ''").toString();
}

TEST(MapView, MarkersRouteArrowAndAMarkerClickFollowThePlayer) {
    test::setTimeZone("UTC");
    test::SampleCard card;
    test::TempDir config;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
    AppContext context;
    AppContext::initialise(context, DRIVLOOK_PROGRAM_DIR);
    context.settings.mapType = kMapTypeOpenStreetMap;
    test::ScriptedPrompts prompts{context.texts};
    CMainFrame frame(context, SkinDescription{}, AppFonts::fromSystemFont(QFont()));
    frame.setPrompts(&prompts);
    frame.resize(1280, 800);
    frame.show();
    ASSERT_TRUE(frame.startMapView());
    CMgrMapSync& sync = *frame.mapSync();
    CNQHtmlView& view = *frame.mapView();

    frame.openCard(card.root());
    CWndSearch* list = frame.panel()->fileList();
    const int events = list->rowCount(FileListKind::Event);
    ASSERT_GE(events, 2);
    for (int row = 0; row < events; ++row)
        list->setChecked(FileListKind::Event, row, true);
    QSignalSpy ready(&sync, &CMgrMapSync::pageReady);
    frame.commands().loadTicked(FileListKind::Event);
    ASSERT_TRUE(ready.count() > 0 || ready.wait(kPageWaitMs));
    ASSERT_TRUE(sync.pageInitialised());

    EXPECT_TRUE(QTest::qWaitFor([&] { return pageValue(view, "eventMarkers.length").toInt() > 0; },
                                kPageWaitMs));
    EXPECT_GT(pageValue(view, "routeNodes.length").toInt(), 1);
    EXPECT_TRUE(pageValue(view, "routeLine !== null").toBool());
    // Every marker's icon comes from the map server.
    const QString iconsLoaded =
        "Array.from(document.querySelectorAll('img.leaflet-marker-icon'))"
        ".every(function (i) { return i.complete && i.naturalWidth > 0; })";
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageValue(view, iconsLoaded).toBool(); }, 10000));

    // Fast play (state 4) leaves the arrow; normal play (state 3) moves it.
    const QString start = arrowPlace(view);
    frame.session().clock().playAt(PlayState::Forward2x);
    QTest::qWait(1500);
    frame.session().Pause();
    QTest::qWait(300);
    EXPECT_EQ(arrowPlace(view), start);
    frame.session().Play();
    QTest::qWait(2500);
    frame.session().Pause();
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrowPlace(view) != start; }, 5000));

    // A click on the last event's marker makes that event current.
    const int last = pageValue(view, "eventMarkers.length").toInt() - 1;
    ASSERT_GE(last, 1);
    pageValue(view, QString("eventMarkers[%1].fire('click'); true").arg(last));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return frame.session().drives().currentDriveIndex() == last; }, kPageWaitMs));
    EXPECT_EQ(sync.clickedPoint().entry, last);
}

}  // namespace
}  // namespace dl
