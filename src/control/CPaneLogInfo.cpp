#include "control/CPaneLogInfo.h"

#include <QPainter>

namespace dl {

CPaneLogInfo::CPaneLogInfo(const LanguageTable& texts, QWidget* parent)
    : QWidget(parent), texts_(texts) {
    setObjectName("logInfoPane");
    setAttribute(Qt::WA_StyledBackground);
    ShowPosition(PositionInfo{});
}

void CPaneLogInfo::ShowPosition(const PositionInfo& position) {
    rows_ = logInfoRows(position, texts_);
    update();
}

void CPaneLogInfo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    QFontMetrics metrics(font());
    int labelWidth = 0;
    for (const auto& row : rows_)
        labelWidth =
            std::max(labelWidth, metrics.horizontalAdvance(QString::fromStdString(row.label)));
    int step = std::max(metrics.height() + 3, (height() - 8) / std::max<int>(1, rows_.size()));
    step = std::min(step, metrics.height() * 2);
    int y = 6 + metrics.ascent();
    for (const auto& row : rows_) {
        painter.setPen(QColor(0x8a, 0x94, 0xa0));
        painter.drawText(10, y, QString::fromStdString(row.label));
        painter.setPen(QColor(0xe6, 0xe9, 0xee));
        painter.drawText(18 + labelWidth, y, QString::fromStdString(row.value));
        y += step;
    }
}

}  // namespace dl
