#include "mapctrl/CMgrMapSync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkInformation>
#include <QTimer>
#include <QWebEngineView>

#include "mapctrl/CNQHtmlView.h"
#include "mapctrl/CNQServerSock.h"
#include "mapctrl/MapScriptArguments.h"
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
        [this](const PositionRequest& request) { OnPositionRequest(request); });
    builder_.setRequestLogger([](std::string_view line, int length) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        DL_TRACE("Map request %.*s : %d", static_cast<int>(line.size()), line.data(), length);
    });
    connect(&view_, &CNQHtmlView::documentComplete, this, &CMgrMapSync::OnDocumentComplete);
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

// The page being replaced gets no more calls; the new one is initialised when it loads.
void CMgrMapSync::navigate() {
    pageInitialised_ = false;
    page_.ClearDocument();
    enabled_ = true;
    view_.Navigate(mapUrl());
}

void CMgrMapSync::StartMap() {
    if (serverStarted_) {
        ClearRoute();
        navigate();
        phase_ = kPhasePlaceMarkers;
        if (pageInitialised_) updateOrNoData();
        return;
    }
    if (!online_) return;
    if (!server_->Start(port_)) DL_TRACE("Map server cannot listen on port %d", port_);
    serverStarted_ = true;
    navigate();
}

void CMgrMapSync::WaitForMapDocument() {
    QElapsedTimer waited;
    waited.start();
    while (!page_.HasDocument() && enabled_ && waited.elapsed() <= options_.waitLimitMs) {
        QEventLoop loop;
        connect(&view_, &CNQHtmlView::documentComplete, &loop, &QEventLoop::quit);
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop,
                &QEventLoop::quit);
        QTimer::singleShot(options_.waitLimitMs - waited.elapsed() + 1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!page_.HasDocument() && enabled_) turnMapOff();
}

void CMgrMapSync::turnMapOff() {
    view_.ShowNoMap();
    page_.ClearDocument();
    online_ = false;
    enabled_ = false;
    pageInitialised_ = false;
}

void CMgrMapSync::OnDocumentComplete(bool loaded) {
    if (!enabled_) return;
    if (!loaded || !page_.SetDocument(view_.webView()->page())) {
        turnMapOff();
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
    page_.CallScript("initialize", {iconFolder}, [this](bool ok) {
        if (ok) {
            pageInitialised_ = true;
            updateOrNoData();
        }
        RebuildRoute();
        emit pageReady();
    });
}

void CMgrMapSync::updateOrNoData() {
    if (!pageInitialised_) return;
    if (!UpdateMapPosition()) page_.CallScript("noData");
}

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
        MoveCenterMap(0, position.latitude, position.longitude);
        return 1;
    }
    return 1;
}

bool CMgrMapSync::callPage(const QString& name, const QStringList& arguments,
                           const char* failedTrace, const char* okTrace) {
    if (!pageInitialised_) return false;
    return page_.CallScript(name, arguments, [failedTrace, okTrace](bool ok) {
        if (!ok) DL_TRACE("%s", failedTrace);
        if (ok && okTrace) DL_TRACE("%s", okTrace);
    });
}

void CMgrMapSync::MoveCenterMap(int entry, double latitude, double longitude) {
    callPage("doMoveCenter", toStrings(moveCenterArguments(entry, latitude, longitude)),
             "MoveCenterMap () Failed");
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
    updateOrNoData();
    busy_ = false;
    return 1;
}

void CMgrMapSync::PostMapSyncWorkingMap() {
    QMetaObject::invokeMethod(
        this, [this] { OnMapSyncWorkingMap(); }, Qt::QueuedConnection);
}

void CMgrMapSync::OnPositionRequest(const PositionRequest& request) {
    clicked_ = MapPoint{request.entry, request.frame, request.latitude, request.longitude,
                        kMapPointClicked};
    host_.GotoVideo(request.entry, request.frame);
    updateOrNoData();
}

}  // namespace dl
