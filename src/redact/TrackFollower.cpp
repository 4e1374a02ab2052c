#include "redact/TrackFollower.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/tracking.hpp>

namespace dl {

namespace {

// A tracked box whose look correlates less than this with the region's is a miss.
constexpr double kSameLook = 0.5;
// A place near the coasting box that correlates at least this well is the region again.
constexpr double kFoundLook = 0.6;
// How long a missed region coasts before it counts as lost.
constexpr int64_t kCoastMs = 1000;
// A box less than this share inside the picture has left it.
constexpr double kLeftPicture = 0.5;

cv::Rect rectOf(const RedactBox& box) {
    return {box.x, box.y, box.width, box.height};
}

RedactBox boxOf(const cv::Rect2d& rect) {
    return {int(std::lround(rect.x)), int(std::lround(rect.y)), int(std::lround(rect.width)),
            int(std::lround(rect.height))};
}

double shareInside(const cv::Rect& rect, const cv::Mat& picture) {
    cv::Rect inside = rect & cv::Rect(0, 0, picture.cols, picture.rows);
    return rect.area() > 0 ? double(inside.area()) / double(rect.area()) : 0;
}

// The grey picture under box, at look's size; empty when the box is mostly outside.
cv::Mat lookAt(const cv::Mat& grey, const RedactBox& box, const cv::Size& size) {
    cv::Rect rect = rectOf(box);
    cv::Rect inside = rect & cv::Rect(0, 0, grey.cols, grey.rows);
    if (inside.area() < rect.area() * kLeftPicture || inside.width < 2 || inside.height < 2)
        return {};
    cv::Mat crop = grey(inside), sized;
    if (size.width <= 0 || crop.size() == size) return crop.clone();
    cv::resize(crop, sized, size, 0, 0, cv::INTER_AREA);
    return sized;
}

double correlation(const cv::Mat& a, const cv::Mat& b) {
    if (a.empty() || b.empty() || a.size() != b.size()) return -1;
    cv::Mat score;
    cv::matchTemplate(a, b, score, cv::TM_CCOEFF_NORMED);
    double value = score.at<float>(0, 0);
    return std::isfinite(value) ? value : -1;
}

// A region that moves slowly is looked for at most this often (about 15 times a second:
// every picture of a 15 fps camera, every other one at 30 fps); a picture in between shows
// it moved on along its last motion. Slowly: less than kCoastPixels in that time (a faster
// one is looked for in every picture, the tracker's model needing small steps).
constexpr int64_t kLookEveryMs = 60;
constexpr double kCoastPixels = 4;

// KCF: about 5 ms a picture at 720 × 480 here, where CSRT takes 30 ms; its box keeps its
// size, which the look check and the keys make up for. (On grey levels alone it fails on
// some regions in OpenCV 4.6.)
cv::Ptr<cv::Tracker> createTracker() {
    return cv::TrackerKCF::create();
}

}  // namespace

enum class FollowPhase { Before, Tracking, Coasting, Lost, Ended };

struct TrackFollower::State {
    FollowPhase phase = FollowPhase::Before;
    cv::Ptr<cv::Tracker> tracker;
    cv::Mat grey;
    cv::Mat keyLook;     // the region at its key
    cv::Mat recentLook;  // the region at its last good box
    RedactBox good;
    int64_t goodMs = 0;
    double speedX = 0, speedY = 0;  // pixels per millisecond
    int64_t missMs = 0;
    int64_t lookedMs = 0;  // when the tracker last looked

    // A new tracker on box (none when the box is hardly inside the picture).
    void restart(const cv::Mat& bgr, const RedactBox& box) {
        cv::Rect rect = rectOf(box) & cv::Rect(0, 0, bgr.cols, bgr.rows);
        tracker.reset();
        if (rect.width < 2 || rect.height < 2) return;
        tracker = createTracker();
        try {
            tracker->init(bgr, rect);
        } catch (const cv::Exception&) {
            tracker.reset();
        }
    }

    // The tracker's box in the next picture; none when it lost the region (or failed).
    std::optional<cv::Rect> update(const cv::Mat& bgr) {
        cv::Rect found;
        try {
            if (tracker && tracker->update(bgr, found)) return found;
        } catch (const cv::Exception&) {
            tracker.reset();
        }
        return std::nullopt;
    }

    void start(const cv::Mat& bgr, const RedactBox& box, int64_t timeMs) {
        restart(bgr, box);
        good = box;
        goodMs = timeMs;
        lookedMs = timeMs;
        keyLook = lookAt(grey, box, {});
        recentLook = keyLook;
        phase = FollowPhase::Tracking;
    }

    // How much box looks like the region (the better of its key look and its recent one).
    double likeness(const RedactBox& box) const {
        double best = -1;
        for (const cv::Mat* look : {&keyLook, &recentLook})
            if (!look->empty())
                best = std::max(best, correlation(lookAt(grey, box, look->size()), *look));
        return best;
    }

    void accept(const RedactBox& box, int64_t timeMs) {
        if (timeMs > goodMs) {
            double dt = double(timeMs - goodMs);
            double moveX = (box.x + box.width / 2.0 - good.x - good.width / 2.0) / dt;
            double moveY = (box.y + box.height / 2.0 - good.y - good.height / 2.0) / dt;
            speedX = phase == FollowPhase::Tracking ? (speedX + moveX) / 2 : moveX;
            speedY = phase == FollowPhase::Tracking ? (speedY + moveY) / 2 : moveY;
        }
        good = box;
        goodMs = timeMs;
        cv::Mat look = lookAt(grey, box, keyLook.size());
        if (!look.empty()) recentLook = look;
    }

    // Whether the picture of timeMs may show the region carried along instead of looked for.
    bool mayCarry(int64_t timeMs) const {
        return phase == FollowPhase::Tracking && timeMs - lookedMs < kLookEveryMs &&
               std::hypot(speedX, speedY) * double(kLookEveryMs) < kCoastPixels;
    }

    RedactBox coasted(int64_t timeMs) const {
        double dt = double(timeMs - goodMs);
        return {good.x + int(std::lround(speedX * dt)), good.y + int(std::lround(speedY * dt)),
                good.width, good.height};
    }

    // The region's look searched around box; the place found, if it looks enough alike.
    std::optional<RedactBox> search(const RedactBox& box) const {
        if (recentLook.empty()) return std::nullopt;
        cv::Rect area(box.x - box.width, box.y - box.height, 3 * box.width, 3 * box.height);
        area &= cv::Rect(0, 0, grey.cols, grey.rows);
        if (area.width < recentLook.cols || area.height < recentLook.rows) return std::nullopt;
        cv::Mat score;
        cv::matchTemplate(grey(area), recentLook, score, cv::TM_CCOEFF_NORMED);
        double best = 0;
        cv::Point at;
        cv::minMaxLoc(score, nullptr, &best, nullptr, &at);
        if (!std::isfinite(best) || best < kFoundLook) return std::nullopt;
        return RedactBox{area.x + at.x, area.y + at.y, recentLook.cols, recentLook.rows};
    }
};

TrackFollower::TrackFollower(const RedactTrack& track)
    : track_(track), state_(std::make_unique<State>()) {}
TrackFollower::~TrackFollower() = default;
TrackFollower::TrackFollower(TrackFollower&&) noexcept = default;

void TrackFollower::record(int64_t timeMs, const std::optional<RedactBox>& box) {
    RedactBox shown = box.value_or(RedactBox{});
    if (!spans_.empty() && spans_.back().box == shown) return;
    spans_.push_back({timeMs, shown});
}

void TrackFollower::add(const cv::Mat& bgr, int64_t timeMs, int64_t untilMs) {
    State& state = *state_;
    if (state.phase == FollowPhase::Ended) return;
    if (track_.endMs && timeMs >= *track_.endMs) {
        record(timeMs, std::nullopt);
        state.phase = FollowPhase::Ended;
        return;
    }
    // The keys shown on this picture: the last of them wins.
    const RedactKey* key = nullptr;
    while (nextKey_ < track_.keys.size() && track_.keys[nextKey_].timeMs < untilMs)
        key = &track_.keys[nextKey_++];
    if (!key && state.mayCarry(timeMs)) {
        record(timeMs, state.coasted(timeMs));
        return;
    }
    if (key || state.phase != FollowPhase::Before)
        cv::cvtColor(bgr, state.grey, cv::COLOR_BGR2GRAY);
    if (key) {
        if ((state.phase == FollowPhase::Coasting || state.phase == FollowPhase::Lost) &&
            !losses_.empty() && !losses_.back().foundMs)
            losses_.back().foundMs = timeMs;
        state.start(bgr, key->box, timeMs);
        record(timeMs, key->box);
        return;
    }
    bool keysAhead = nextKey_ < track_.keys.size();
    switch (state.phase) {
        case FollowPhase::Before:
        case FollowPhase::Ended:
            return;
        case FollowPhase::Tracking: {
            state.lookedMs = timeMs;
            std::optional<cv::Rect> tracked = state.update(bgr);
            bool ok = tracked.has_value();
            cv::Rect found = tracked.value_or(cv::Rect());
            RedactBox box = boxOf(found);
            if (ok && shareInside(found, bgr) >= kLeftPicture && state.likeness(box) >= kSameLook) {
                state.accept(box, timeMs);
                record(timeMs, box);
                return;
            }
            // The tracker strayed: the region's look close by puts it right at once.
            if (auto near = state.search(ok ? box : state.coasted(timeMs))) {
                state.restart(bgr, *near);
                state.accept(*near, timeMs);
                record(timeMs, *near);
                return;
            }
            state.phase = FollowPhase::Coasting;
            state.missMs = timeMs;
            losses_.push_back({timeMs, std::nullopt, false});
            [[fallthrough]];
        }
        case FollowPhase::Coasting: {
            RedactBox coasted = state.coasted(timeMs);
            if (auto found = state.search(coasted)) {
                state.restart(bgr, *found);
                state.accept(*found, timeMs);
                state.phase = FollowPhase::Tracking;
                losses_.back().foundMs = timeMs;
                losses_.back().regained = true;
                record(timeMs, *found);
                return;
            }
            if (timeMs - state.missMs <= kCoastMs &&
                shareInside(rectOf(coasted), bgr) >= kLeftPicture) {
                record(timeMs, coasted);
                return;
            }
            state.phase = FollowPhase::Lost;
            [[fallthrough]];
        }
        case FollowPhase::Lost:
            // Held where it was last seen until the next key; gone after the last one.
            if (keysAhead) {
                record(timeMs, state.good);
            } else {
                record(timeMs, std::nullopt);
                state.phase = FollowPhase::Ended;
            }
            return;
    }
}

void TrackFollower::finish(int64_t endMs) {
    endMs_ = endMs;
}

}  // namespace dl
