#include "control/CWndImgInfoPanel.h"

#include <QPainter>

namespace dl {

CWndImgInfoPanel::CWndImgInfoPanel(const LanguageTable& texts, QWidget* parent)
    : QWidget(parent), texts_(texts) {
    setObjectName("imgInfoPanel");
    setAttribute(Qt::WA_StyledBackground);
    setPosition(0, false, 0, 0);
}

void CWndImgInfoPanel::setPosition(int speedKmh, bool gpsValid, double latitudeDeg,
                                   double longitudeDeg) {
    lines_ = imgInfoLines(speedKmh, latitudeDeg, longitudeDeg, texts_);
    gpsValid_ = gpsValid;
    update();
}

void CWndImgInfoPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QFont mono("DejaVu Sans Mono");
    mono.setPixelSize(std::max(11, std::min(height() / 9, width() / 26)));
    painter.setFont(mono);
    int step = QFontMetrics(mono).height() + 4;
    int top = std::max(8, height() / 2 - step * 3 / 2);
    QColor text = gpsValid_ ? QColor(200, 200, 200) : QColor(50, 50, 50);
    painter.setPen(QColor(200, 200, 200));
    painter.drawText(QPoint(12, top + step - 4), QString::fromStdString(lines_.speed));
    painter.setPen(text);
    painter.drawText(QPoint(12, top + 2 * step - 4), QString::fromStdString(lines_.latitude));
    painter.drawText(QPoint(12, top + 3 * step - 4), QString::fromStdString(lines_.longitude));
}

}  // namespace dl
