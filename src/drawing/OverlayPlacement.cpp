#include "drawing/OverlayPlacement.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace dl {

namespace {

constexpr int kGapPx = 6;                      // between two texts on one line
constexpr double kShrinkBeforeStacking = 0.8;  // of the font size, in the usual arrangement

using Forms = std::array<QString, kOverlayFieldCount>;

QString& formOf(Forms& forms, OverlayField field) {
    return forms[size_t(field)];
}

// The texts in the forms the arrangements use: the time stamp also as its date and clock,
// the type label also as its event name and phase ("[PRE]").
Forms formsOf(const OverlayTexts& t) {
    Forms f;
    auto set = [&](OverlayField field, const std::string& text) {
        formOf(f, field) = QString::fromStdString(text);
    };
    set(OverlayField::Name, t.channelName);
    set(OverlayField::DebugFrame, t.debugFrame);
    set(OverlayField::DebugSpeed, t.debugSpeed);
    set(OverlayField::Counter, t.frameCounter);
    set(OverlayField::Time, t.time);
    set(OverlayField::Label, t.typeLabel);
    set(OverlayField::X, t.x);
    set(OverlayField::Y, t.y);
    set(OverlayField::Z, t.z);
    formOf(f, OverlayField::AxisX) = QStringLiteral("X:");
    formOf(f, OverlayField::AxisY) = QStringLiteral("Y:");
    formOf(f, OverlayField::AxisZ) = QStringLiteral("Z:");
    const QString& time = formOf(f, OverlayField::Time);
    const qsizetype split = time.indexOf("  ");
    formOf(f, OverlayField::Date) = split > 0 ? time.left(split) : QString();
    formOf(f, OverlayField::Clock) = split > 0 ? time.mid(split).trimmed() : time;
    const QString& label = formOf(f, OverlayField::Label);
    const qsizetype phase = label.lastIndexOf(" [");
    formOf(f, OverlayField::EventName) = phase > 0 ? label.left(phase) : QString();
    formOf(f, OverlayField::Phase) = phase > 0 ? label.mid(phase + 1) : label;
    return f;
}

// One line of the bottom block: a text at the left, one at the centre (the time stamp of
// the usual arrangement) and one at the right, with an axis label before it on the lines
// of the accelerations.
struct BottomLine {
    OverlayField left = OverlayField::None, centre = OverlayField::None, right = OverlayField::None,
                 axisLabel = OverlayField::None;
};

struct Arrangement {
    std::vector<BottomLine> lines;  // from the bottom up
    bool debug = true;              // the diagnostic lines at the top right
    bool name = true;               // the channel name at the top left
};

QFont withPixelSize(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return font;
}

// A font size with the ink of the texts measured in it.
class SizedFont {
  public:
    SizedFont(const QFont& base, int pixelSize)
        : font_(withPixelSize(base, pixelSize)), metrics_(font_) {}
    const QFont& font() const { return font_; }
    const QFontMetrics& metrics() const { return metrics_; }
    QRect ink(const QString& text) {
        auto found = ink_.find(text);
        if (found == ink_.end()) found = ink_.emplace(text, metrics_.tightBoundingRect(text)).first;
        return found->second;
    }

  private:
    QFont font_;
    QFontMetrics metrics_;
    std::map<QString, QRect> ink_;
};

class Placer {
  public:
    Placer(const QRect& area, const OverlayMetrics& metrics, SizedFont& sized, double scale)
        : area_(area), metrics_(metrics), sized_(sized), scale_(scale) {}

    // The texts of an arrangement, or nothing when two would overlap or one leave the area.
    std::optional<std::vector<PlacedText>> place(const Forms& f, const Arrangement& a) {
        placed_.clear();
        forms_ = &f;
        const QFontMetrics& fm = sized_.metrics();
        const int left = area_.left() + metrics_.marginPx;
        const int right = area_.right() - metrics_.marginPx;
        const int top = area_.top() + metrics_.marginPx + fm.ascent();
        const int bottom = area_.bottom() - metrics_.marginPx - fm.descent();
        const int step =
            std::max(int(std::lround(metrics_.lineStepPx * scale_)), fm.capHeight() + 3);
        if (a.name) add(OverlayField::Name, left, top);
        if (a.debug) {
            addRightAligned(OverlayField::DebugFrame, right, top);
            addRightAligned(OverlayField::DebugSpeed, right, top + step);
        }
        const int valueWidth = fm.horizontalAdvance("-0.00");
        const int labelOffset = int(std::lround(metrics_.labelWidthPx / 2 * scale_));
        int line = 0;
        for (const BottomLine& bottomLine : a.lines) {
            const int y = bottom - line * step;
            int leftEnd = left;
            if (const PlacedText* placed = add(bottomLine.left, left, y))
                leftEnd = placed->box.right() + 1;
            if (!text(bottomLine.centre).isEmpty()) {
                const int offset = metrics_.font == OverlayFontSize::Large ? 100 : 80;
                add(bottomLine.centre,
                    std::max(area_.center().x() - offset, leftEnd + (leftEnd > left ? kGapPx : 0)),
                    y);
            }
            if (!text(bottomLine.axisLabel).isEmpty())
                add(bottomLine.axisLabel, right - valueWidth - labelOffset, y);
            addRightAligned(bottomLine.right, right, y);
            ++line;
        }
        if (!fits()) return std::nullopt;
        return placed_;
    }

  private:
    const QString& text(OverlayField field) const {
        static const QString none;
        return field == OverlayField::None ? none : (*forms_)[size_t(field)];
    }
    const PlacedText* add(OverlayField field, int x, int baseline) {
        const QString& shown = text(field);
        if (shown.isEmpty()) return nullptr;
        // The shadow lies one pixel to the right and below.
        QRect box = sized_.ink(shown).translated(x, baseline).adjusted(0, 0, 1, 1);
        placed_.push_back({shown, QPoint(x, baseline), box, field});
        return &placed_.back();
    }
    void addRightAligned(OverlayField field, int right, int baseline) {
        add(field, right - sized_.metrics().horizontalAdvance(text(field)), baseline);
    }
    bool fits() const {
        for (size_t i = 0; i < placed_.size(); ++i) {
            if (!area_.contains(placed_[i].box)) return false;
            for (size_t j = i + 1; j < placed_.size(); ++j) {
                // Texts on one line keep a small gap between them.
                QRect apart = placed_[i].box.adjusted(-kGapPx / 2, 0, kGapPx / 2, 0);
                if (apart.intersects(placed_[j].box)) return false;
            }
        }
        return true;
    }

    QRect area_;
    OverlayMetrics metrics_;
    SizedFont& sized_;
    double scale_;
    const Forms* forms_ = nullptr;
    std::vector<PlacedText> placed_;
};

std::vector<BottomLine> withAxes(std::vector<BottomLine> lines) {
    lines.resize(std::max<size_t>(lines.size(), 4));
    const std::pair<OverlayField, OverlayField> axes[] = {{OverlayField::Z, OverlayField::AxisZ},
                                                          {OverlayField::Y, OverlayField::AxisY},
                                                          {OverlayField::X, OverlayField::AxisX}};
    for (int i = 0; i < 3; ++i) {
        lines[i + 1].right = axes[i].first;
        lines[i + 1].axisLabel = axes[i].second;
    }
    return lines;
}

using F = OverlayField;

// The usual arrangement: type label, time stamp and counter along the bottom.
Arrangement usual() {
    return {withAxes({{F::Label, F::Time, F::Counter}})};
}

// Two columns: the stamp, label and event name at the left; counter and accelerations at
// the right. From the longest forms to the most wrapped ones.
std::vector<Arrangement> stacked() {
    return {
        {withAxes({{F::Time, F::None, F::Counter}, {F::Label}})},
        {withAxes({{F::Time, F::None, F::Counter}, {F::Phase}, {F::EventName}})},
        {withAxes({{F::Clock, F::None, F::Counter}, {F::Date}, {F::Label}})},
        {withAxes({{F::Clock, F::None, F::Counter}, {F::Date}, {F::Phase}, {F::EventName}})},
    };
}

// The last resort of a tiny pane: texts left out, least needed first.
std::vector<Arrangement> reduced() {
    Arrangement wrapped = stacked().back();
    wrapped.debug = false;
    return {
        wrapped,
        {{{F::Clock, F::None, F::Counter}, {F::Date}, {F::Phase}}, false},
        {{{F::Clock, F::None, F::Counter}, {F::Phase}}, false},
        {{{F::Clock}}, false},
        {{}, false},
        {{}, false, false},
    };
}

int pixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

}  // namespace

OverlayPlacement placeOverlay(const QRect& area, const OverlayTexts& texts,
                              const OverlayMetrics& metrics, const QFont& font) {
    const Forms forms = formsOf(texts);
    const int basePx = std::max(1, pixelSizeOf(font));
    const int floorPx = std::min(basePx, kOverlayMinFontPx);
    std::map<int, SizedFont> sizes;
    auto attempt = [&](const Arrangement& arrangement, int px) -> std::optional<OverlayPlacement> {
        SizedFont& sized = sizes.try_emplace(px, font, px).first->second;
        Placer placer(area, metrics, sized, double(px) / basePx);
        if (auto texts = placer.place(forms, arrangement))
            return OverlayPlacement{sized.font(), std::move(*texts)};
        return std::nullopt;
    };
    const int shrunkPx = std::max(floorPx, int(std::ceil(basePx * kShrinkBeforeStacking)));
    for (int px = basePx; px >= shrunkPx; --px)
        if (auto placement = attempt(usual(), px)) return *placement;
    const std::vector<Arrangement> columns = stacked();
    for (int px = basePx; px >= floorPx; --px)
        for (const Arrangement& arrangement : columns)
            if (auto placement = attempt(arrangement, px)) return *placement;
    for (const Arrangement& arrangement : reduced())
        if (auto placement = attempt(arrangement, floorPx)) return *placement;
    return {sizes.at(floorPx).font(), {}};
}

OverlayTexts overlayShape(const OverlayTexts& texts) {
    OverlayTexts shape = texts;
    for (std::string* text :
         {&shape.channelName, &shape.frameCounter, &shape.debugFrame, &shape.debugSpeed, &shape.x,
          &shape.y, &shape.z, &shape.time, &shape.typeLabel})
        for (char& c : *text)
            if (c >= '1' && c <= '9') c = '0';
    return shape;
}

void refillOverlay(OverlayPlacement& placement, const OverlayTexts& texts) {
    const Forms forms = formsOf(texts);
    for (PlacedText& placed : placement.texts)
        if (placed.field != OverlayField::None) placed.text = forms[size_t(placed.field)];
}

}  // namespace dl
