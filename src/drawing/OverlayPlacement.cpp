#include "drawing/OverlayPlacement.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <cmath>
#include <map>
#include <optional>

namespace dl {

namespace {

constexpr int kGapPx = 6;                      // between two texts on one line
constexpr double kShrinkBeforeStacking = 0.8;  // of the font size, in the usual arrangement

// The texts in the forms the arrangements use.
struct Forms {
    QString name, debugFrame, debugSpeed, counter;
    QString time, date, clock;        // date and clock: the two halves of the time stamp
    QString label, eventName, phase;  // label = event name + " " + phase ("[PRE]")
    QString x, y, z;
};

Forms formsOf(const OverlayTexts& t) {
    auto q = [](const std::string& s) { return QString::fromStdString(s); };
    Forms f{q(t.channelName),
            q(t.debugFrame),
            q(t.debugSpeed),
            q(t.frameCounter),
            q(t.time),
            {},
            {},
            q(t.typeLabel),
            {},
            {},
            q(t.x),
            q(t.y),
            q(t.z)};
    const qsizetype split = f.time.indexOf("  ");
    if (split > 0) {
        f.date = f.time.left(split);
        f.clock = f.time.mid(split).trimmed();
    } else {
        f.clock = f.time;
    }
    const qsizetype phase = f.label.lastIndexOf(" [");
    if (phase > 0) {
        f.eventName = f.label.left(phase);
        f.phase = f.label.mid(phase + 1);
    } else {
        f.phase = f.label;
    }
    return f;
}

// One line of the bottom block: a text at the left, one at the centre (the time stamp of
// the usual arrangement) and one at the right, with an axis label before it on the lines
// of the accelerations.
struct BottomLine {
    QString left, centre, right, axisLabel;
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
        const QFontMetrics& fm = sized_.metrics();
        const int left = area_.left() + metrics_.marginPx;
        const int right = area_.right() - metrics_.marginPx;
        const int top = area_.top() + metrics_.marginPx + fm.ascent();
        const int bottom = area_.bottom() - metrics_.marginPx - fm.descent();
        const int step =
            std::max(int(std::lround(metrics_.lineStepPx * scale_)), fm.capHeight() + 3);
        if (a.name) add(f.name, left, top);
        if (a.debug) {
            addRightAligned(f.debugFrame, right, top);
            addRightAligned(f.debugSpeed, right, top + step);
        }
        const int valueWidth = fm.horizontalAdvance("-0.00");
        const int labelOffset = int(std::lround(metrics_.labelWidthPx / 2 * scale_));
        int line = 0;
        for (const BottomLine& bottomLine : a.lines) {
            const int y = bottom - line * step;
            int leftEnd = left;
            if (const PlacedText* text = add(bottomLine.left, left, y))
                leftEnd = text->box.right() + 1;
            if (!bottomLine.centre.isEmpty()) {
                const int offset = metrics_.font == OverlayFontSize::Large ? 100 : 80;
                add(bottomLine.centre,
                    std::max(area_.center().x() - offset, leftEnd + (leftEnd > left ? kGapPx : 0)),
                    y);
            }
            if (!bottomLine.axisLabel.isEmpty())
                add(bottomLine.axisLabel, right - valueWidth - labelOffset, y);
            addRightAligned(bottomLine.right, right, y);
            ++line;
        }
        if (!fits()) return std::nullopt;
        return placed_;
    }

  private:
    const PlacedText* add(const QString& text, int x, int baseline) {
        if (text.isEmpty()) return nullptr;
        // The shadow lies one pixel to the right and below.
        QRect box = sized_.ink(text).translated(x, baseline).adjusted(0, 0, 1, 1);
        placed_.push_back({text, QPoint(x, baseline), box});
        return &placed_.back();
    }
    void addRightAligned(const QString& text, int right, int baseline) {
        add(text, right - sized_.metrics().horizontalAdvance(text), baseline);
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
    std::vector<PlacedText> placed_;
};

std::vector<BottomLine> withAxes(std::vector<BottomLine> lines, const Forms& f) {
    lines.resize(std::max<size_t>(lines.size(), 4));
    const std::pair<const QString*, const char*> axes[] = {
        {&f.z, "Z:"}, {&f.y, "Y:"}, {&f.x, "X:"}};
    for (int i = 0; i < 3; ++i) {
        lines[i + 1].right = *axes[i].first;
        lines[i + 1].axisLabel = axes[i].second;
    }
    return lines;
}

// The usual arrangement: type label, time stamp and counter along the bottom.
Arrangement usual(const Forms& f) {
    return {withAxes({{f.label, f.time, f.counter, {}}}, f)};
}

// Two columns: the stamp, label and event name at the left; counter and accelerations at
// the right. From the longest forms to the most wrapped ones.
std::vector<Arrangement> stacked(const Forms& f) {
    return {
        {withAxes({{f.time, {}, f.counter, {}}, {f.label, {}, {}, {}}}, f)},
        {withAxes({{f.time, {}, f.counter, {}}, {f.phase, {}, {}, {}}, {f.eventName, {}, {}, {}}},
                  f)},
        {withAxes({{f.clock, {}, f.counter, {}}, {f.date, {}, {}, {}}, {f.label, {}, {}, {}}}, f)},
        {withAxes({{f.clock, {}, f.counter, {}},
                   {f.date, {}, {}, {}},
                   {f.phase, {}, {}, {}},
                   {f.eventName, {}, {}, {}}},
                  f)},
    };
}

// The last resort of a tiny pane: texts left out, least needed first.
std::vector<Arrangement> reduced(const Forms& f) {
    Arrangement wrapped = stacked(f).back();
    wrapped.debug = false;
    return {
        wrapped,
        {{{f.clock, {}, f.counter, {}}, {f.date, {}, {}, {}}, {f.phase, {}, {}, {}}}, false},
        {{{f.clock, {}, f.counter, {}}, {f.phase, {}, {}, {}}}, false},
        {{{f.clock, {}, {}, {}}}, false},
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
        if (auto placement = attempt(usual(forms), px)) return *placement;
    const std::vector<Arrangement> columns = stacked(forms);
    for (int px = basePx; px >= floorPx; --px)
        for (const Arrangement& arrangement : columns)
            if (auto placement = attempt(arrangement, px)) return *placement;
    for (const Arrangement& arrangement : reduced(forms))
        if (auto placement = attempt(arrangement, floorPx)) return *placement;
    return {sizes.at(floorPx).font(), {}};
}

}  // namespace dl
