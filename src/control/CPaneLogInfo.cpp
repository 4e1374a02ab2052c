#include "control/CPaneLogInfo.h"

#include <QPainter>

namespace dl {

namespace {
// Room kept free at the pane's right edge.
constexpr int kRightMargin = 6;
}  // namespace

CPaneLogInfo::CPaneLogInfo(const LanguageTable& texts, const DisplayFormat& format, QWidget* parent)
    : QWidget(parent), texts_(texts), format_(format) {
    setObjectName("logInfoPane");
    setAttribute(Qt::WA_StyledBackground);
    ShowPosition(PositionInfo{});
}

void CPaneLogInfo::ShowPosition(const PositionInfo& position) {
    std::vector<InfoRow> rows = logInfoRows(position, texts_, format_);
    // Painted again only when what it shows changed.
    if (rows == rows_) return;
    rows_ = std::move(rows);
    update();
}

// Each row is its label and, beside the widest label, its value; a value wider than the
// room left wraps onto further lines instead of running off the pane.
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
    const int valueX = 18 + labelWidth;
    const int valueWidth = std::max(metrics.averageCharWidth(), width() - valueX - kRightMargin);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    int top = 6;
    for (const auto& row : rows_) {
        painter.setPen(QColor(0x8a, 0x94, 0xa0));
        painter.drawText(10, top + metrics.ascent(), QString::fromStdString(row.label));
        const QString value = QString::fromStdString(row.value);
        const QRect room(valueX, top, valueWidth, height());
        const int valueHeight = metrics.boundingRect(room, flags, value).height();
        painter.setPen(QColor(0xe6, 0xe9, 0xee));
        painter.drawText(room, flags, value);
        top += step + std::max(0, valueHeight - metrics.height());
    }
}

}  // namespace dl
