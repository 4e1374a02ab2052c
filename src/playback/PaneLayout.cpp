/*
 * Turns a layout kind and the video area's size into pane rectangles, and supplies the small
 * per-layout rules the panel applies: the pane holding the current position, the overlay metrics,
 * the frame-kind letters, the frame rate, the CPU level and the repaint throttle. Panes left unset
 * in a PanePlacement stay hidden. The CPU level and the active channels feed minimumRepaintStepMs,
 * whose step RepaintThrottle::admit checks for each pane.
 */
#include "playback/PaneLayout.h"

#include <algorithm>
#include <cstdlib>

namespace dl {

namespace {

void placeGrid(PanePlacement& panes, int width, int height) {
    // Four panes in a 2×2 grid with a 2-pixel gap: a width of 804 gives w = 399, so x is 2 and
    // 403.
    int w = (width - 4) / 2 - 1;
    int h = (height - 4) / 2 - 1;
    for (int i = 0; i < 4; ++i)
        panes[i] = PaneRect{2 + (i % 2) * (w + 2), 2 + (i / 2) * (h + 2), w, h};
}

void placeThumbnails(PanePlacement& panes, int width, int height) {
    // Sixteen panes in a 4×4 grid: a width of 808 gives w = 200, so x is 1, 203, 405 and 607.
    int w = (width - 8) / 4;
    int h = (height - 8) / 4;
    for (int i = 0; i < kPaneCount; ++i)
        panes[i] = PaneRect{1 + (i % 4) * (w + 2), 1 + (i / 4) * (h + 2), w, h};
}

}  // namespace

PanePlacement placePanes(PaneLayoutKind layout, int channel, int width, int height) {
    PanePlacement panes;
    switch (layout) {
        case PaneLayoutKind::Grid:
            placeGrid(panes, width, height);
            break;
        case PaneLayoutKind::Single:
            // Only the enlarged channel, clamped to 0..2, gets a rectangle; every other pane stays
            // hidden.
            panes[std::clamp(channel, 0, 2)] = PaneRect{2, 2, width - 4, height - 4};
            break;
        case PaneLayoutKind::Thumbnails:
            placeThumbnails(panes, width, height);
            break;
        case PaneLayoutKind::LogView: {
            int w = std::min(kLogViewPaneWidth, width - 4);
            // The height is 3/4 of the width (320 gives 240), capped by the area's height.
            panes[0] = PaneRect{2, 2, w, std::min(w * 3 / 4, height - 4)};
            break;
        }
    }
    return panes;
}

int positionPane(PaneLayoutKind layout, int channel) {
    switch (layout) {
        case PaneLayoutKind::Single:
            return std::clamp(channel, 0, 2);
        case PaneLayoutKind::Thumbnails:
            return 8;
        default:
            return 0;
    }
}

OverlayMetrics overlayMetrics(PaneLayoutKind layout) {
    switch (layout) {
        case PaneLayoutKind::Single:
            return {5, 65, 18, OverlayFontSize::Large};
        case PaneLayoutKind::Grid:
            return {5, 50, 14, OverlayFontSize::Medium};
        default:
            return {3, 45, 14, OverlayFontSize::Small};
    }
}

const char* frameKindLetter(int frameKind) {
    switch (frameKind) {
        case 1:
            return "J";
        case 2:
            return "I";
        case 3:
            return "P";
        case 4:
            return "Pk";
        default:
            return "?";
    }
}

int framesPerSecond(int64_t intervalMs) {
    int64_t interval = std::llabs(intervalMs);
    if (interval == 0 || interval > 15000) return 0;
    // An interval of 40 ms gives 25; 20 ms gives 50, capped to 30; 2000 ms gives 0, raised to 1.
    return static_cast<int>(std::clamp<int64_t>(1000 / interval, 1, 30));
}

CpuLevel cpuLevelFromRates(const std::vector<int>& ratesMhz) {
    CpuLevel result;
    long long total = 0;
    // A negative rate adds 0 but still counts as a processor.
    for (size_t i = 0; i < ratesMhz.size() && i < 8; ++i) {
        total += std::max(ratesMhz[i], 0);
        ++result.processors;
    }
    result.averageMhz = result.processors ? static_cast<int>(total / result.processors) : 0;
    // Four rates of 950 MHz total 3800, which gives level 1.
    result.level = total >= 3800 ? 1 : (total >= 2800 ? 2 : 3);
    return result;
}

int64_t minimumRepaintStepMs(PlayState playState, int cpuLevel, int activeChannels) {
    int channels = std::max(activeChannels, 1);
    // Level 2 with three channels at normal speed gives 2 × 33 × 3 = 198 ms.
    if (speed(playState) == 2) return int64_t(cpuLevel) * 33 * channels;  // normal speed
    if (speed(playState) == 3) return int64_t(cpuLevel) * 66 * channels;  // twice
    return 10;
}

bool RepaintThrottle::admit(int64_t frameTimeMs, int64_t minimumStepMs) {
    // The first frame after reset() is always admitted; the absolute difference lets backward play
    // be throttled too.
    if (painted_ && std::llabs(frameTimeMs - lastMs_) < minimumStepMs) return false;
    painted_ = true;
    lastMs_ = frameTimeMs;
    return true;
}

}  // namespace dl
