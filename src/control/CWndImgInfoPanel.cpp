#include "control/CWndImgInfoPanel.h"

#include <QPainter>
#include <cstdio>

#include "control/LogInfoText.h"
#include "platform/CFormat.h"

namespace dl {

ImgInfoLines imgInfoLines(int speedKmh, double latitudeDeg, double longitudeDeg,
                          const LanguageTable& texts) {
    ImgInfoLines lines;
    char text[96];
    snprintf(text, sizeof text, "%s : %d km/h", texts.text("GUI", "Speed", "Speed").c_str(),
             speedKmh);
    lines.speed = text;
    Dms lat = toDms(latitudeDeg, 'N', 'S');
    Dms lon = toDms(longitudeDeg, 'E', 'W');
    // The degree sign in UTF-8 stands where the format has its %c.
    lines.latitude = formatC("GPS %.2d \u00B0 %.2d' %.2f\" %c", lat.degrees, lat.minutes,
                             lat.seconds, lat.hemisphere);
    lines.longitude = formatC("     %.3d \u00B0 %.2d' %.2f\" %c", lon.degrees, lon.minutes,
                              lon.seconds, lon.hemisphere);
    return lines;
}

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
