#pragma once
// The map area: the embedded browser showing the map page, or the no-map picture when the
// map is off.

#include <QUrl>
#include <QWidget>

class QStackedLayout;
class QWebEngineView;

namespace dl {

class CNQHtmlView : public QWidget {
    Q_OBJECT
  public:
    explicit CNQHtmlView(QWidget* parent = nullptr);

    void Navigate(const QUrl& url);
    QWebEngineView* webView() const { return webView_; }
    // Hides the browser and shows the no-map picture (vendorKind 1 and others draw alike
    // here; the picture has no text).
    void ShowNoMap();
    void ShowMap();
    bool showingMap() const;

  signals:
    // The page at the navigated address has loaded (ok) or failed to load.
    void documentComplete(bool ok);

  private:
    QStackedLayout* stack_;
    QWebEngineView* webView_;
    QWidget* noMap_;
};

}  // namespace dl
