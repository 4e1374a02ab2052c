#include "mapctrl/CMgrMapSync.h"

#include <QNetworkInformation>
#include <QWebEngineView>

#include "app/LanguageTable.h"
#include "mapcore/MapPageFiles.h"
#include "mapcore/MapScriptArguments.h"
#include "mapctrl/CNQHtmlView.h"
#include "mapserver/CNQServerSock.h"
#include "platform/Trace.h"

namespace dl {

namespace {

QStringList toStrings(const std::vector<std::string>& values) {
    QStringList strings;
    for (const std::string& value : values)
        strings.append(QString::fromStdString(value));
    return strings;
}

bool systemNetworkReachable() {
    if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
    QNetworkInformation* information = QNetworkInformation::instance();
    // Without a backend the state is unknown; the map then tries its luck.
    if (!information) return true;
    return information->reachability() != QNetworkInformation::Reachability::Disconnected;
}

struct ReasonText {
    const char* key;
    const char* english;
};

ReasonText reasonTextOf(NoMapReason reason) {
    switch (reason) {
        case NoMapReason::NoInternet:
            return {"MapNoInternet", "The map needs an Internet connection."};
        case NoMapReason::NoFreePort:
            return {"MapNoFreePort",
                    "The map cannot start: ports 9865 to 9874 are all in use by other programs."};
        case NoMapReason::NoLeaflet:
            return {"MapNoLeaflet",
                    "The map needs Leaflet (Debian package libjs-leaflet), which is not "
                    "installed."};
        case NoMapReason::PageStalled:
            return {"MapStalled", "The map page did not load in time."};
        case NoMapReason::PageFailed:
            break;
    }
    return {"MapFailed", "The map page could not start:"};
}

// The Google and Naver pages load their map library from the Internet. When the system
// cannot tell whether it is online, the page is tried; a library that never arrived shows
// as its global name being undefined when the page starts.
bool providerScriptMissing(int mapType, const QString& error) {
    const char* global = mapType == kMapTypeGoogle  ? "google"
                         : mapType == kMapTypeNaver ? "nhn"
                                                    : nullptr;
    return global && error.contains(QStringLiteral("ReferenceError")) &&
           error.contains(QString("%1 is not defined").arg(global));
}

}  // namespace

CMgrMapSync::CMgrMapSync(MapHost& host, CNQHtmlView& view, MapAssets assets, MapSyncOptions options,
                         QObject* parent)
    : QObject(parent),
      host_(host),
      view_(view),
      builder_(std::move(assets)),
      server_(std::make_unique<CNQServerSock>(builder_)),
      options_(std::move(options)) {
    builder_.setMapType(options_.mapType);
    builder_.setPositionHandler(
        [this](const PositionRequest& request) { return OnPositionRequest(request); });
    builder_.setRequestLogger([](std::string_view line, int length) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        DL_TRACE("Map request %.*s : %d", static_cast<int>(line.size()), line.data(), length);
    });
    connect(&view_, &CNQHtmlView::documentComplete, this, &CMgrMapSync::OnDocumentComplete);
    pageWait_.setSingleShot(true);
    connect(&pageWait_, &QTimer::timeout, this, [this] {
        if (enabled_ && !pageInitialised_) turnMapOff(NoMapReason::PageStalled);
    });
    followLater_.setSingleShot(true);
    connect(&followLater_, &QTimer::timeout, this, [this] { OnMapSyncWorkingMap(); });
    clock_.start();
}

CMgrMapSync::~CMgrMapSync() = default;

bool CMgrMapSync::networkReachable() const {
    return options_.networkReachable ? options_.networkReachable() : systemNetworkReachable();
}

// On Linux there are no browser security zones: only the network state counts, and the
// OpenStreetMap page works without a network at all.
void CMgrMapSync::CheckMapAvailable() {
    online_ = true;
    if (options_.mapType == kMapTypeOpenStreetMap) return;
    if (!networkReachable()) online_ = false;
}

QUrl CMgrMapSync::mapUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

QString CMgrMapSync::reasonText(NoMapReason reason, const QString& detail) const {
    const ReasonText text = reasonTextOf(reason);
    QString line = QString::fromStdString(
        options_.texts ? options_.texts->text("Message", text.key, text.english) : text.english);
    if (!detail.isEmpty()) line += ' ' + detail;
    return line;
}

void CMgrMapSync::turnMapOff(NoMapReason reason, const QString& detail) {
    const QString text = reasonText(reason, detail);
    DL_TRACE("Map off: %s", qPrintable(text));
    pageWait_.stop();
    followLater_.stop();
    view_.webView()->stop();
    view_.ShowNoMap(text);
    page_.ClearDocument();
    enabled_ = false;
    pageInitialised_ = false;
    emit mapTurnedOff(text);
}

// The page being replaced gets no more calls; the new one is initialised when it loads.
void CMgrMapSync::navigate() {
    pageInitialised_ = false;
    page_.ClearDocument();
    enabled_ = true;
    ++navigation_;
    follow_.forget();
    followLater_.stop();
    noDataShown_ = false;
    view_.Navigate(mapUrl());
    WaitForMapDocument();
}

// Navigates only to our own server: when it could not listen, whatever else answers on
// the port is not our page.
void CMgrMapSync::StartMap() {
    if (serverStarted_) {
        ClearRoute();
        phase_ = kPhasePlaceMarkers;
    }
    if (!online_) {
        turnMapOff(NoMapReason::NoInternet);
        return;
    }
    if (options_.mapType == kMapTypeOpenStreetMap &&
        !leafletInstalled(builder_.assets().leafletFolder)) {
        turnMapOff(NoMapReason::NoLeaflet);
        return;
    }
    if (!serverStarted_) {
        if (!server_->Start(port_)) {
            DL_TRACE("Map server cannot listen on port %d", port_);
            turnMapOff(NoMapReason::NoFreePort);
            return;
        }
        serverStarted_ = true;
    }
    navigate();
}

void CMgrMapSync::SetOfflineMap(const std::string& path) {
    OfflineMapChoice choice = openOfflineMap(path);
    builder_.setOfflineMap(std::move(choice.file), std::move(choice.error));
    if (serverStarted_ && enabled_) StartMap();
}

void CMgrMapSync::WaitForMapDocument() {
    pageWait_.start(options_.waitLimitMs);
}

void CMgrMapSync::OnDocumentComplete(bool loaded) {
    if (!enabled_) return;
    if (!loaded || !page_.SetDocument(view_.webView()->page())) {
        turnMapOff(NoMapReason::PageFailed, QStringLiteral("the page did not load."));
        return;
    }
    if (!online_) {
        pageInitialised_ = false;
        return;
    }
    // The icons are served by the map server itself: a page from http://127.0.0.1 may not
    // load images from the program folder through file:// addresses.
    // (The root address keeps its slash under StripTrailingSlash, so it is built here.)
    QString iconFolder = QStringLiteral("http://127.0.0.1:%1").arg(port_);
    const int navigation = navigation_;
    page_.CallScript("initialize", {iconFolder}, [this, navigation](const ScriptResult& result) {
        if (navigation == navigation_ && enabled_) pageStarted(result);
    });
}

void CMgrMapSync::pageStarted(const ScriptResult& result) {
    pageWait_.stop();
    if (!result.ok) {
        if (providerScriptMissing(options_.mapType, result.error))
            turnMapOff(NoMapReason::NoInternet);
        else
            turnMapOff(NoMapReason::PageFailed, result.error);
        return;
    }
    pageInitialised_ = true;
    updateOrNoData();
    RebuildRoute();
    emit pageReady();
}

void CMgrMapSync::noData() {
    page_.CallScript("noData");
}

void CMgrMapSync::updateOrNoData() {
    if (!pageInitialised_) return;
    if (!UpdateMapPosition()) noData();
}

// Nothing to show before a list is loaded: the page then leaves its loading state at once.
int CMgrMapSync::UpdateMapPosition() {
    if (phase_ == kPhasePlaceMarkers) {
        phase_ = kPhaseFollow;
        const std::vector<CInfoMapObject>& markers = host_.MapMarkers();
        if (markers.empty()) return 0;
        for (const CInfoMapObject& marker : markers)
            if (marker.count > 0 && marker.point) SetRouteMap(*marker.point);
        return 1;
    }
    if (phase_ == kPhaseFollow) {
        MapPoint position = host_.GetGpsPosition();
        if (position.entry < 0 || position.record < 0) return 0;
        MoveCenterMap(0, position.latitude, position.longitude, position.headingDeg);
        follow_.moved(position, clock_.elapsed());
        return 1;
    }
    return 0;
}

// The arrow follows the player: a move that would not show on screen is skipped, one that
// comes too soon after the last is made later with the position of that moment.
void CMgrMapSync::followPlayer() {
    const MapPoint position = host_.GetGpsPosition();
    if (position.entry < 0 || position.record < 0) {
        if (!noDataShown_) noData();
        noDataShown_ = true;
        return;
    }
    noDataShown_ = false;
    const MapArrowFollow::Decision decision = follow_.consider(position, clock_.elapsed());
    if (!decision.move) {
        if (decision.retryInMs > 0 && !followLater_.isActive())
            followLater_.start(decision.retryInMs);
        return;
    }
    followLater_.stop();
    MoveCenterMap(0, position.latitude, position.longitude, position.headingDeg);
    follow_.moved(position, clock_.elapsed());
}

bool CMgrMapSync::callPage(const QString& name, const QStringList& arguments,
                           const char* failedTrace, const char* okTrace, CWebPage::Done done) {
    if (!pageInitialised_) return false;
    return page_.CallScript(name, arguments,
                            [failedTrace, okTrace, done](const ScriptResult& result) {
                                if (!result.ok) DL_TRACE("%s", failedTrace);
                                if (result.ok && okTrace) DL_TRACE("%s", okTrace);
                                if (done) done(result);
                            });
}

// The page answers with its zoom, which tells how far the arrow must go to move a pixel.
void CMgrMapSync::MoveCenterMap(int entry, double latitude, double longitude,
                                std::optional<double> headingDeg) {
    callPage("doMoveCenter", toStrings(moveCenterArguments(entry, latitude, longitude, headingDeg)),
             "MoveCenterMap () Failed", nullptr, [this](const ScriptResult& result) {
                 bool numeric = false;
                 const double zoom = result.value.toDouble(&numeric);
                 if (result.ok && numeric) follow_.setZoom(zoom);
             });
}

void CMgrMapSync::SetRouteMap(const MapPoint& point) {
    callPage("addRoute", toStrings(pointArguments(point)), "SetRouteMap () Failed");
}

void CMgrMapSync::SetSingleRouteMap(const MapPoint& point) {
    callPage("addSingleRoute", toStrings(pointArguments(point)), "SetSingleRouteMap () Failed");
}

void CMgrMapSync::DrawRoute(int entry) {
    callPage("drawRoute", {QString::number(entry)}, "DrawRoute () Failed");
}

void CMgrMapSync::ClearRoute() {
    callPage("clearRoute", {}, "ClearRoute () Failed", "ClearRoute () OK");
}

void CMgrMapSync::RebuildRoute() {
    std::vector<MapPoint> route = host_.BuildCurrentRoute();
    ClearRoute();
    for (const MapPoint& point : route)
        SetSingleRouteMap(point);
    DrawRoute(host_.CurrentEntryIndex());
    updateOrNoData();
}

int CMgrMapSync::OnMapSyncWorkingMap() {
    if (busy_) {
        DL_TRACE("OnMapSyncWorkingMap() : return FALSE");
        return 0;
    }
    busy_ = true;
    if (pageInitialised_ && phase_ == kPhaseFollow)
        followPlayer();
    else
        updateOrNoData();
    busy_ = false;
    return 1;
}

void CMgrMapSync::PostMapSyncWorkingMap() {
    QMetaObject::invokeMethod(
        this, [this] { OnMapSyncWorkingMap(); }, Qt::QueuedConnection);
}

PositionAnswer CMgrMapSync::OnPositionRequest(const PositionRequest& request) {
    if (host_.Loading()) {
        DL_TRACE("Map position while loading: busy");
        return PositionAnswer::Busy;
    }
    clicked_ = MapPoint{request.entry, request.frame, request.latitude, request.longitude,
                        kMapPointClicked};
    host_.GotoVideo(request.entry, request.frame);
    updateOrNoData();
    return PositionAnswer::Moved;
}

}  // namespace dl
