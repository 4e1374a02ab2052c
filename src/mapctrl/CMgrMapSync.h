#pragma once
// Keeps the web map in step with the viewer: decides whether the map may be shown, runs
// the local map server and navigates the map view to it, initialises the page once its
// document has loaded, places the event markers, draws the current entry's route and
// moves the position arrow while playback runs. A click on the map page comes back as a
// position request and becomes a jump of the player.
//
// When the map cannot be shown (no Internet for a page that needs it, no free port, no
// Leaflet, a page that does not load or does not start) the view shows the no-map picture
// with a one-line reason; the next StartMap tries again.
//
// Everything runs on the GUI thread. The page's script runs asynchronously; a failed call
// writes its trace line when the browser reports the result.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "mapcore/MapArrowFollow.h"
#include "mapcore/MapHost.h"
#include "mapcore/MapReplyBuilder.h"
#include "mapctrl/CWebPage.h"

namespace dl {

class CNQHtmlView;
class CNQServerSock;
class LanguageTable;

struct MapSyncOptions {
    int mapType = 4;
    // Give-up time of WaitForMapDocument: the page must have loaded and started by then.
    int waitLimitMs = 10000;
    // The system's network reachability; empty: asked through QNetworkInformation.
    std::function<bool()> networkReachable;
    // The texts of the no-map reasons (section "Message"); none: the English defaults.
    const LanguageTable* texts = nullptr;
};

// Why the map is off.
enum class NoMapReason { NoInternet, NoFreePort, NoLeaflet, PageStalled, PageFailed };

class CMgrMapSync : public QObject {
    Q_OBJECT
  public:
    enum Phase { kPhaseIdle = 0, kPhasePlaceMarkers = 1, kPhaseFollow = 2 };

    CMgrMapSync(MapHost& host, CNQHtmlView& view, MapAssets assets, MapSyncOptions options,
                QObject* parent = nullptr);
    ~CMgrMapSync() override;

    void CheckMapAvailable();
    void StartMap();
    // Starts the wait for the page: unless the page has loaded and answered initialize
    // within the wait limit, the map is turned off with the no-map picture. Does not block.
    void WaitForMapDocument();
    void OnDocumentComplete(bool loaded);
    int UpdateMapPosition();
    void MoveCenterMap(int entry, double latitude, double longitude,
                       std::optional<double> headingDeg = std::nullopt);
    void SetRouteMap(const MapPoint& point);
    void SetSingleRouteMap(const MapPoint& point);
    void DrawRoute(int entry);
    void ClearRoute();
    void RebuildRoute();
    // The map-working message: 1 when handled, 0 when a call is already in progress.
    // While following the player the arrow moves only when it moves on screen, at most a
    // few times per second.
    int OnMapSyncWorkingMap();
    // Posts the map-working message (what the play clock does when the position moved).
    void PostMapSyncWorkingMap();
    // A clicked position: the player jumps there, unless a load runs (then nothing moves
    // and the answer is Busy).
    PositionAnswer OnPositionRequest(const PositionRequest& request);
    // The loading flows set phase 1 after building the markers, before StartMap.
    void SetPhase(int phase) { phase_ = phase; }
    // Uses another offline map file (empty: the online tiles) and reloads the page.
    void SetOfflineMap(const std::string& path);

    int phase() const { return phase_; }
    int port() const { return port_; }
    bool online() const { return online_; }
    bool enabled() const { return enabled_; }
    bool serverStarted() const { return serverStarted_; }
    bool pageInitialised() const { return pageInitialised_; }
    const MapPoint& clickedPoint() const { return clicked_; }
    QUrl mapUrl() const;
    // Why the offline map file is not used (empty when it is, or when none is set).
    const std::string& offlineMapError() const { return builder_.assets().offlineMapError; }

  signals:
    // The page finished initialize and the first position update (tests and the main
    // window wait for it).
    void pageReady();
    // The map was turned off; the view shows the no-map picture with this reason.
    void mapTurnedOff(const QString& reason);

  private:
    bool callPage(const QString& name, const QStringList& arguments, const char* failedTrace,
                  const char* okTrace = nullptr, CWebPage::Done done = {});
    void updateOrNoData();
    void followPlayer();
    void noData();
    void turnMapOff(NoMapReason reason, const QString& detail = {});
    QString reasonText(NoMapReason reason, const QString& detail) const;
    bool startServer();
    void navigate();
    void pageStarted(const ScriptResult& result);
    bool networkReachable() const;

    MapHost& host_;
    CNQHtmlView& view_;
    MapReplyBuilder builder_;
    std::unique_ptr<CNQServerSock> server_;
    CWebPage page_;
    MapSyncOptions options_;
    int phase_ = kPhaseIdle;
    MapPoint clicked_;
    int port_ = kFirstMapPort;
    bool serverStarted_ = false;
    bool enabled_ = true;
    bool online_ = false;
    bool pageInitialised_ = false;
    bool busy_ = false;
    // Counts navigations, so that the answer of a page that was replaced is ignored.
    int navigation_ = 0;
    QTimer pageWait_;
    // The arrow while following the player, and the catch-up move of a throttled one.
    MapArrowFollow follow_;
    QElapsedTimer clock_;
    QTimer followLater_;
    bool noDataShown_ = false;
};

}  // namespace dl
