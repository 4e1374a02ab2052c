/*
 * Formats a SYSTEMTIME into date, clock and millisecond strings and paints them in a dark rounded
 * panel. setPlayTime and setDateOrder store state and request a repaint. paintEvent then asks
 * dateText, clockText and millisText for the strings, which fall back to the free formatting
 * functions when no DisplayFormat is set. It shrinks the clock fonts when the time would not fit
 * the width.
 */
#include "control/CWndPlayTimePanel.h"

#include <QPainter>
#include <cstdio>

namespace dl {

// A one-digit day or month is zero-padded to two digits; the year is not padded. The
// day-name-first form ends with a trailing space. snprintf cuts the text at 95 characters if the
// day name is very long.
std::string playDateText(const SYSTEMTIME& t, const std::string& dayName, bool dayNameFirst) {
    char text[96];
    if (dayNameFirst)
        snprintf(text, sizeof text, "%s %.2d.%.2d.%d ", dayName.c_str(), t.wDay, t.wMonth, t.wYear);
    else
        snprintf(text, sizeof text, "%d.%.2d.%.2d (%s)", t.wYear, t.wMonth, t.wDay,
                 dayName.c_str());
    return text;
}

std::string playClockText(const SYSTEMTIME& t) {
    char text[32];
    snprintf(text, sizeof text, "%.2d:%.2d:%.2d", t.wHour, t.wMinute, t.wSecond);
    return text;
}

std::string playMillisText(const SYSTEMTIME& t) {
    char text[16];
    // The modulo keeps the text to three digits even if wMilliseconds holds 1000 or more, so 1234
    // gives ".234".
    snprintf(text, sizeof text, ".%.3d", t.wMilliseconds % 1000);
    return text;
}

CWndPlayTimePanel::CWndPlayTimePanel(QWidget* parent) : QWidget(parent) {
    setObjectName("playTimePanel");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starts on the current local time so something sensible is painted before the first
    // setPlayTime.
    time_ = currentLocalTime();
}

void CWndPlayTimePanel::setPlayTime(const SYSTEMTIME& time) {
    // An unchanged time causes no repaint, so frequent calls with the same value are cheap.
    if (time == time_) return;
    time_ = time;
    update();
}

void CWndPlayTimePanel::setDateOrder(int dateDesc) {
    dateDesc_ = dateDesc;
    update();
}

QString CWndPlayTimePanel::clockText() const {
    if (!format_) return QString::fromStdString(playClockText(time_));
    return QString::fromStdString(format_->clockDigits(time_));
}

QString CWndPlayTimePanel::millisText() const {
    std::string millis = playMillisText(time_);
    // The AM/PM suffix is appended to the milliseconds, so it is drawn in the smaller millisecond
    // font.
    if (format_) millis += format_->meridiem(time_);
    return QString::fromStdString(millis);
}

QString CWndPlayTimePanel::dateText() const {
    // Without a day-name source the name is empty, leaving "()" or a bare leading space in the
    // date.
    std::string day = dayName_ ? dayName_(time_.wDayOfWeek) : std::string();
    // A locale date order overrides dateDesc_ entirely.
    if (format_ && format_->dateOrder == DateOrder::Locale)
        return QString::fromStdString(format_->dateText(time_) + " (" + day + ")");
    return QString::fromStdString(playDateText(time_, day, dateDesc_ != 0));
}

void CWndPlayTimePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(QColor(0x2c, 0x33, 0x3b), 1));
    painter.setBrush(QColor(0x0e, 0x11, 0x14));
    painter.drawRoundedRect(box, 6, 6);

    QFont dateFont = font();
    // Font sizes follow the panel height but have minimums. At the 74-pixel size hint the box is
    // 72 high, giving a 14 px date, a 36 px clock and 18 px milliseconds.
    dateFont.setPixelSize(std::max(10, int(box.height() * 0.2)));
    dateFont.setBold(true);
    painter.setFont(dateFont);
    painter.setPen(QColor(0, 255, 0));
    QRectF dateBox(box.left() + 10, box.top() + 4, box.width() - 20, box.height() * 0.3);
    painter.drawText(dateBox, Qt::AlignLeft | Qt::AlignVCenter, dateText());

    QFont clockFont("DejaVu Sans Mono");
    clockFont.setBold(true);
    clockFont.setPixelSize(std::max(14, int(box.height() * 0.5)));
    QFont millisFont = clockFont;
    millisFont.setPixelSize(std::max(10, int(box.height() * 0.26)));
    QString clock = clockText();
    QString millis = millisText();
    int clockWidth = QFontMetrics(clockFont).horizontalAdvance(clock);
    int millisWidth = QFontMetrics(millisFont).horizontalAdvance(millis);
    // A narrow panel gets smaller digits rather than a cut time.
    const double room = box.width() - 20;
    // The second test keeps the division away from zero. With 200 px of room and 250 px of text,
    // scale is 0.8 and the clock goes from 36 to 28 px. Widths are measured again because text
    // width does not scale exactly with pixel size.
    if (clockWidth + millisWidth > room && clockWidth + millisWidth > 0) {
        const double scale = room / (clockWidth + millisWidth);
        clockFont.setPixelSize(std::max(8, int(clockFont.pixelSize() * scale)));
        millisFont.setPixelSize(std::max(6, int(millisFont.pixelSize() * scale)));
        clockWidth = QFontMetrics(clockFont).horizontalAdvance(clock);
        millisWidth = QFontMetrics(millisFont).horizontalAdvance(millis);
    }
    // Clock and milliseconds are centred together as one run and share a baseline, with the
    // milliseconds drawn right after the clock.
    double left = box.center().x() - (clockWidth + millisWidth) / 2.0;
    double baseline = box.bottom() - box.height() * 0.14;
    painter.setFont(clockFont);
    painter.setPen(QColor(255, 255, 0));
    painter.drawText(QPointF(left, baseline), clock);
    painter.setFont(millisFont);
    painter.drawText(QPointF(left + clockWidth, baseline), millis);
}

}  // namespace dl
