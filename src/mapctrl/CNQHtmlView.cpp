#include "mapctrl/CNQHtmlView.h"

#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QWebEngineView>

namespace dl {

namespace {

// A grey panel with a struck-through map pin: the map is not available.
class NoMapPicture : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0xd8, 0xd8, 0xd8));
        int size = std::max(24, std::min(width(), height()) / 4);
        QRectF pin(0, 0, size * 0.6, size);
        pin.moveCenter(rect().center());
        QPainterPath path;
        path.moveTo(pin.center().x(), pin.bottom());
        path.arcTo(QRectF(pin.left(), pin.top(), pin.width(), pin.width()), -30, 240);
        path.closeSubpath();
        painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 3));
        painter.setBrush(QColor(0xa8, 0xa8, 0xa8));
        painter.drawPath(path);
        painter.setPen(QPen(QColor(0xb0, 0x20, 0x20), 4));
        painter.drawLine(pin.topLeft() - QPointF(size * 0.2, 0),
                         pin.bottomRight() + QPointF(size * 0.2, 0));
    }
};

}  // namespace

CNQHtmlView::CNQHtmlView(QWidget* parent)
    : QWidget(parent),
      stack_(new QStackedLayout(this)),
      webView_(new QWebEngineView(this)),
      noMap_(new NoMapPicture(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(webView_);
    stack_->addWidget(noMap_);
    connect(webView_, &QWebEngineView::loadFinished, this, &CNQHtmlView::documentComplete);
}

void CNQHtmlView::Navigate(const QUrl& url) {
    ShowMap();
    webView_->load(url);
}

void CNQHtmlView::ShowNoMap() {
    stack_->setCurrentWidget(noMap_);
}

void CNQHtmlView::ShowMap() {
    stack_->setCurrentWidget(webView_);
}

bool CNQHtmlView::showingMap() const {
    return stack_->currentWidget() == webView_;
}

}  // namespace dl
