#pragma once
// Geometry of the video area's layouts, the overlay metrics of each, and the rules that
// decide which frames are repainted. Plain C++: the panel widget only applies them.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "playback/PlayState.h"

namespace dl {

enum class PaneLayoutKind { Grid = 1, Single = 2, Thumbnails = 3, LogView = 4 };

inline constexpr int kPaneCount = 16;
inline constexpr int kLogViewPaneWidth = 320;

struct PaneRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PaneRect&, const PaneRect&) = default;
};

// Where each of the sixteen panes goes; nullopt = hidden.
using PanePlacement = std::array<std::optional<PaneRect>, kPaneCount>;

// Client width and height of the video area; channel is the enlarged channel (layout 2).
PanePlacement placePanes(PaneLayoutKind layout, int channel, int width, int height);

// The pane that carries the current position in a layout.
int positionPane(PaneLayoutKind layout, int channel);

enum class OverlayFontSize { Small, Medium, Large };

struct OverlayMetrics {
    int marginPx;
    int labelWidthPx;
    int lineStepPx;
    OverlayFontSize font;
};
OverlayMetrics overlayMetrics(PaneLayoutKind layout);

// "J", "I", "P", "Pk" for frame kinds 1..4, "?" otherwise.
const char* frameKindLetter(int frameKind);

// Frames per second from the interval between two frames: 1000 / interval limited to
// 1..30; 0 for an interval of 0 or above 15,000 ms.
int framesPerSecond(int64_t intervalMs);

// The CPU level (1 fast .. 3 slow) from the processors' clock rates: at most eight are
// counted; total = sum of rates; >= 3800 MHz level 1, 2800..3799 level 2, else 3.
struct CpuLevel {
    int level = 3;
    int averageMhz = 0;
    int processors = 0;
};
CpuLevel cpuLevelFromRates(const std::vector<int>& ratesMhz);

// The smallest frame-time step between two repaints of a pane at a play state.
int64_t minimumRepaintStepMs(PlayState playState, int cpuLevel, int activeChannels);

// Per-pane bookkeeping of the repaint throttle.
class RepaintThrottle {
  public:
    // True when the frame at frameTimeMs is to be painted (and remembers it).
    bool admit(int64_t frameTimeMs, int64_t minimumStepMs);
    void reset() { painted_ = false; }

  private:
    bool painted_ = false;
    int64_t lastMs_ = 0;
};

// True when a frame's flag byte marks an event frame (bit 2 set, bit 1 clear).
inline bool isEventFrameFlag(uint8_t flag) {
    return (flag & 2) != 0 && (flag & 1) == 0;
}

}  // namespace dl
