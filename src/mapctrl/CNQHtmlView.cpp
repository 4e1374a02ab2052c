/*
 * Switches the map area between an embedded browser and a drawn no-map panel through one stacked
 * layout. Navigate shows the browser and loads the address; ShowNoMap writes the reason into a
 * label at the panel's bottom and brings the panel forward. The browser page's load results become
 * documentComplete: true for a finished load, false for a failed one, while other loading states
 * report nothing.
 */
#include "mapctrl/CNQHtmlView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace dl {

namespace {

// A grey panel with a struck-through map pin: the map is not available. The reason
// stands in a label along the bottom.
class NoMapPicture : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0xd8, 0xd8, 0xd8));
        // The pin is a quarter of the panel's shorter side but at least 24 pixels; a 400×300 panel
        // gives a pin 75 tall and 45 wide.
        int size = std::max(24, std::min(width(), height()) / 4);
        QRectF pin(0, 0, size * 0.6, size);
        pin.moveCenter(rect().center());
        QPainterPath path;
        path.moveTo(pin.center().x(), pin.bottom());
        // The arc runs over a circle as wide as the pin at its top, from -30 through 240 degrees
        // to 210; a line joins it from the bottom point and closing the path returns there, giving
        // the teardrop.
        path.arcTo(QRectF(pin.left(), pin.top(), pin.width(), pin.width()), -30, 240);
        path.closeSubpath();
        painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 3));
        painter.setBrush(QColor(0xa8, 0xa8, 0xa8));
        painter.drawPath(path);
        painter.setPen(QPen(QColor(0xb0, 0x20, 0x20), 4));
        // The red stroke crosses from the pin's top-left to its bottom-right, reaching 0.2 of the
        // size beyond each side.
        painter.drawLine(pin.topLeft() - QPointF(size * 0.2, 0),
                         pin.bottomRight() + QPointF(size * 0.2, 0));
    }
};

}  // namespace

void CNQHtmlView::UseSoftwareRendering() {
    // A process-wide Qt Quick setting: it has to be made before the application object exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

CNQHtmlView::CNQHtmlView(QWidget* parent)
    : QWidget(parent),
      stack_(new QStackedLayout(this)),
      webView_(new QWebEngineView(this)),
      noMap_(new NoMapPicture(this)),
      reason_(new QLabel(noMap_)) {
    stack_->setContentsMargins(0, 0, 0, 0);
    // The browser is the first widget added, so it is the one shown until ShowNoMap.
    stack_->addWidget(webView_);
    stack_->addWidget(noMap_);
    reason_->setObjectName("noMapReason");
    reason_->setAlignment(Qt::AlignCenter);
    reason_->setWordWrap(true);
    reason_->setStyleSheet("color: #303030; background: transparent;");
    auto* noMapLayout = new QVBoxLayout(noMap_);
    // The stretch above the label pushes the reason down to the panel's bottom edge.
    noMapLayout->addStretch();
    noMapLayout->addWidget(reason_);
    connect(webView_->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) {
                // Only the succeeded and failed states are reported; the started state and any
                // other status are ignored.
                if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                    emit documentComplete(true);
                if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                    emit documentComplete(false);
            });
}

void CNQHtmlView::Navigate(const QUrl& url) {
    ShowMap();
    webView_->load(url);
}

void CNQHtmlView::ShowNoMap(const QString& reason) {
    reason_->setText(reason);
    stack_->setCurrentWidget(noMap_);
}

void CNQHtmlView::ShowMap() {
    reason_->clear();
    stack_->setCurrentWidget(webView_);
}

QString CNQHtmlView::noMapReason() const {
    // Empty whenever the browser shows, whatever text the label still holds.
    return showingMap() ? QString() : reason_->text();
}

bool CNQHtmlView::showingMap() const {
    return stack_->currentWidget() == webView_;
}

}  // namespace dl
