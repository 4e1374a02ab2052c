#pragma once
// Follows one region through a camera's pictures with an OpenCV tracker (KCF), from each
// key to the next, where the next key wins. Every tracked box is checked against the
// region's look (normalised correlation with the picture at the last good box): a box
// that no longer looks like the region counts as a miss. After a miss the region coasts
// along its last motion while the follower searches for its look near there; found within
// a second, it is tracked again (a short occlusion), else it is lost: the follower
// remembers where, keeps the last good box until the next key and, after the last key,
// drops the region.

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "redact/RedactTracks.h"

namespace cv {
class Mat;
}

namespace dl {

// Where a region was followed: its box from fromMs on (until the next span).
struct FollowedSpan {
    int64_t fromMs = 0;
    RedactBox box;
};

// A stretch where the tracker lost the region: from the first frame it missed, to the
// frame it was found again or the next key (absent: to the end of the region).
struct FollowLoss {
    int64_t lostMs = 0;
    std::optional<int64_t> foundMs;
    bool regained = false;  // found again by its look (else set right by the next key)
};

class TrackFollower {
  public:
    explicit TrackFollower(const RedactTrack& track);
    ~TrackFollower();
    TrackFollower(TrackFollower&&) noexcept;

    // The next picture of the camera, shown over [timeMs, untilMs) (untilMs: the next
    // frame's time). bgr: width × height × 3, rowBytes apart.
    void add(const cv::Mat& bgr, int64_t timeMs, int64_t untilMs);
    // The end of the walk (after the last picture).
    void finish(int64_t endMs);

    const std::vector<FollowedSpan>& spans() const { return spans_; }
    // The time after the region's last span (the region is shown before it); open until
    // finish.
    int64_t endMs() const { return endMs_; }
    const std::vector<FollowLoss>& losses() const { return losses_; }

  private:
    struct State;
    void record(int64_t timeMs, const std::optional<RedactBox>& box);

    RedactTrack track_;
    size_t nextKey_ = 0;
    std::unique_ptr<State> state_;
    std::vector<FollowedSpan> spans_;  // an empty box: no region from there on
    std::vector<FollowLoss> losses_;
    int64_t endMs_ = std::numeric_limits<int64_t>::max();
};

}  // namespace dl
