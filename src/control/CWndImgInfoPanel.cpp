/*
 * Shows three lines of text: the speed, the latitude and the longitude, built by imgInfoLines from
 * the language table and display format held by reference. setPosition rebuilds the lines and
 * schedules a paint only when they or the GPS flag change. lineFont picks the largest monospace
 * size that fits, placedLines positions the lines with it, and paintEvent draws them, dimming the
 * two position lines while GPS is invalid.
 */
#include "control/CWndImgInfoPanel.h"

#include <QPainter>

namespace dl {

CWndImgInfoPanel::CWndImgInfoPanel(const LanguageTable& texts, const DisplayFormat& format,
                                   QWidget* parent)
    : QWidget(parent), texts_(texts), format_(format) {
    setObjectName("imgInfoPanel");
    setAttribute(Qt::WA_StyledBackground);
    // The initial lines are built from zero values, so the first paint has text to show.
    setPosition(0, false, 0, 0);
}

void CWndImgInfoPanel::setPosition(int speedKmh, bool gpsValid, double latitudeDeg,
                                   double longitudeDeg) {
    ImgInfoLines lines = imgInfoLines(speedKmh, latitudeDeg, longitudeDeg, texts_, format_);
    // Painted again only when what it shows changed.
    if (lines == lines_ && gpsValid == gpsValid_) return;
    lines_ = std::move(lines);
    gpsValid_ = gpsValid;
    update();
}

QFont CWndImgInfoPanel::lineFont() const {
    QFont mono("DejaVu Sans Mono");
    const QString lines[] = {QString::fromStdString(lines_.speed),
                             QString::fromStdString(lines_.latitude),
                             QString::fromStdString(lines_.longitude)};
    // From the size the panel's height suggests down to a small floor, the first at which
    // every line fits across and the three fit down.
    int px = std::max(kMinFontPx, height() / 9);
    // The size never drops below kMinFontPx; if nothing fits, 7 px is used anyway.
    for (; px > kMinFontPx; --px) {
        mono.setPixelSize(px);
        QFontMetrics metrics(mono);
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // A size fits when the widest line plus an indent on each side fits the width, and three
        // lines each of font height + 4 fit the height.
        if (widest + 2 * indent() <= width() && 3 * (metrics.height() + 4) <= height()) break;
    }
    // Set again because a loop that runs out without breaking leaves the font at one pixel above
    // px.
    mono.setPixelSize(px);
    return mono;
}

int CWndImgInfoPanel::indent() const {
    // A twenty-fourth of the width, capped at 12: 200 px gives 8.
    return std::min(12, width() / 24);
}

std::vector<CWndImgInfoPanel::PlacedLine> CWndImgInfoPanel::placedLines() const {
    const QFont font = lineFont();
    const QFontMetrics metrics(font);
    const int step = metrics.height() + 4;
    // The three-line block is centred vertically but starts at least 2 px from the top: height 90
    // and line height 12 give step 16 and top 21.
    const int top = std::max(2, height() / 2 - step * 3 / 2);
    std::vector<PlacedLine> placed;
    // With those numbers the baselines fall at 33, 49 and 65.
    int baseline = top + step - 4;
    for (const std::string* line : {&lines_.speed, &lines_.latitude, &lines_.longitude}) {
        const QString text = QString::fromStdString(*line);
        const QPoint origin(indent(), baseline);
        // box is the tight ink rectangle moved to the baseline origin, i.e. the pixels actually
        // covered.
        placed.push_back({text, origin, metrics.tightBoundingRect(text).translated(origin)});
        baseline += step;
    }
    return placed;
}

void CWndImgInfoPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setFont(lineFont());
    // The speed line always stays light; the position lines turn dark without a GPS fix.
    const QColor position = gpsValid_ ? QColor(200, 200, 200) : QColor(50, 50, 50);
    const std::vector<PlacedLine> lines = placedLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        painter.setPen(i == 0 ? QColor(200, 200, 200) : position);
        painter.drawText(lines[i].origin, lines[i].text);
    }
}

}  // namespace dl
