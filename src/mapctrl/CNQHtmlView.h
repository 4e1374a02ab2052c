#pragma once
// The map area: the embedded browser showing the map page, or the no-map picture with a
// one-line reason when the map is off.

#include <QUrl>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QWebEngineView;

namespace dl {

class CNQHtmlView : public QWidget {
    Q_OBJECT
  public:
    explicit CNQHtmlView(QWidget* parent = nullptr);

    // Has the browser draw with Qt Quick's software renderer; call it before the
    // application object exists. A browser drawn through OpenGL turns every repaint of the
    // whole window (each video frame while playing) into an OpenGL composition, which
    // costs a large share of a core without a graphics driver; drawn in software the
    // window stays a plain raster window and the map costs nothing while it does not
    // change.
    static void UseSoftwareRendering();

    void Navigate(const QUrl& url);
    QWebEngineView* webView() const { return webView_; }
    // Hides the browser and shows the no-map picture with why the map is off (vendorKind
    // 1 and others draw alike here).
    void ShowNoMap(const QString& reason = {});
    void ShowMap();
    bool showingMap() const;
    // The reason under the no-map picture (empty while the map shows).
    QString noMapReason() const;

  signals:
    // The page at the navigated address has loaded (ok) or failed to load; a load that was
    // stopped because another one began is not reported.
    void documentComplete(bool ok);

  private:
    QStackedLayout* stack_;
    QWebEngineView* webView_;
    QWidget* noMap_;
    QLabel* reason_;
};

}  // namespace dl
