#pragma once
// Keeps the web map in step with the viewer: decides whether the map may be shown, runs
// the local map server and navigates the map view to it, initialises the page once its
// document has loaded, places the event markers, draws the current entry's route and
// moves the position arrow while playback runs. A click on the map page comes back as a
// position request and becomes a jump of the player.
//
// Everything runs on the GUI thread. The page's script runs asynchronously; a failed call
// writes its trace line when the browser reports the result.

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

#include "mapctrl/CWebPage.h"
#include "mapctrl/MapHost.h"
#include "mapctrl/MapReplyBuilder.h"

namespace dl {

class CNQHtmlView;
class CNQServerSock;

struct MapSyncOptions {
    int mapType = 4;
    // Give-up time of WaitForMapDocument.
    int waitLimitMs = 10000;
    // The system's network reachability; empty: asked through QNetworkInformation.
    std::function<bool()> networkReachable;
};

class CMgrMapSync : public QObject {
    Q_OBJECT
  public:
    enum Phase { kPhaseIdle = 0, kPhasePlaceMarkers = 1, kPhaseFollow = 2 };

    CMgrMapSync(MapHost& host, CNQHtmlView& view, MapAssets assets, MapSyncOptions options,
                QObject* parent = nullptr);
    ~CMgrMapSync() override;

    void CheckMapAvailable();
    void StartMap();
    void WaitForMapDocument();
    void OnDocumentComplete(bool loaded);
    int UpdateMapPosition();
    void MoveCenterMap(int entry, double latitude, double longitude);
    void SetRouteMap(const MapPoint& point);
    void SetSingleRouteMap(const MapPoint& point);
    void DrawRoute(int entry);
    void ClearRoute();
    void RebuildRoute();
    // The map-working message: 1 when handled, 0 when a call is already in progress.
    int OnMapSyncWorkingMap();
    // Posts the map-working message (what the play clock does when the position moved).
    void PostMapSyncWorkingMap();
    void OnPositionRequest(const PositionRequest& request);
    // The loading flows set phase 1 after building the markers, before StartMap.
    void SetPhase(int phase) { phase_ = phase; }

    int phase() const { return phase_; }
    int port() const { return port_; }
    bool online() const { return online_; }
    bool enabled() const { return enabled_; }
    bool serverStarted() const { return serverStarted_; }
    bool pageInitialised() const { return pageInitialised_; }
    const MapPoint& clickedPoint() const { return clicked_; }
    QUrl mapUrl() const;

  signals:
    // The page finished initialize and the first position update (tests and the main
    // window wait for it).
    void pageReady();

  private:
    bool callPage(const QString& name, const QStringList& arguments, const char* failedTrace,
                  const char* okTrace = nullptr);
    void updateOrNoData();
    void turnMapOff();
    void navigate();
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
};

}  // namespace dl
