/*
 * Works out, per camera and frame time, which regions to hide, from tracks that are either moved
 * between keys or followed by a TrackFollower through the pictures. Moved boxes come from
 * movedBoxAt on demand. Followed ones need a walk first, through follow, followCameras or a
 * caller-fed Following, which fills followed_, one slot per track indexed like tracks_. regionsAt
 * and boxAt read both kinds alike, and stretchOf, summary and losses condense them for the
 * export's note and loss report.
 */
#include "redact/RedactionPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <opencv2/core.hpp>
#include <thread>

namespace dl {

namespace {

constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

// Rounded to the nearest: from 10 to 20 at share 0.25 gives 12.5, rounded to 13.
int lerp(int a, int b, double share) {
    return int(std::lround(a + (b - a) * share));
}

}  // namespace

RedactionPlan::RedactionPlan(RedactTracks tracks, RedactStyle style)
    : tracks_(std::move(tracks)), style_(style) {
    // One null slot per track, so boxAt and stretchOf can index followed_ by a track's index.
    followed_.resize(tracks_.tracks.size());
}
RedactionPlan::~RedactionPlan() = default;
RedactionPlan::RedactionPlan(RedactionPlan&&) noexcept = default;
RedactionPlan& RedactionPlan::operator=(RedactionPlan&&) noexcept = default;

std::optional<RedactBox> movedBoxAt(const RedactTrack& track, int64_t timeMs) {
    const std::vector<RedactKey>& keys = track.keys;
    // Before the first key nothing is hidden; an end, when set, cuts the region off even mid-way
    // between keys.
    if (keys.empty() || timeMs < keys.front().timeMs) return std::nullopt;
    if (track.endMs && timeMs >= *track.endMs) return std::nullopt;
    if (timeMs >= keys.back().timeMs) {
        // At or after the last key the box stays only with an end set (already checked not
        // reached), with a single key, or exactly at the last key's time.
        bool held = track.endMs || keys.size() == 1 || timeMs == keys.back().timeMs;
        return held ? std::optional(keys.back().box) : std::nullopt;
    }
    // The first key strictly after timeMs. Since timeMs lies in [front, back) this is never begin
    // or end, and distinct key times keep the divisor non-zero. Keys with x 0 at 1000 and x 100 at
    // 2000 give x 50 at 1500.
    auto after = std::upper_bound(keys.begin(), keys.end(), timeMs,
                                  [](int64_t t, const RedactKey& key) { return t < key.timeMs; });
    const RedactKey& a = *(after - 1);
    const RedactKey& b = *after;
    double share = double(timeMs - a.timeMs) / double(b.timeMs - a.timeMs);
    return RedactBox{lerp(a.box.x, b.box.x, share), lerp(a.box.y, b.box.y, share),
                     lerp(a.box.width, b.box.width, share),
                     lerp(a.box.height, b.box.height, share)};
}

std::optional<int64_t> RedactionPlan::followStartMs(int camera) const {
    std::optional<int64_t> start;
    // Reads keys.front(), relying on every track having at least one key.
    for (const RedactTrack& track : tracks_.tracks)
        if (track.follow && track.camera == camera)
            start = std::min(start.value_or(kForever), track.keys.front().timeMs);
    return start;
}

RedactionPlan::Following RedactionPlan::startFollowing(int camera) {
    Following following;
    for (size_t i = 0; i < tracks_.tracks.size(); ++i)
        if (tracks_.tracks[i].follow && tracks_.tracks[i].camera == camera) {
            // Replaces any earlier follower of the track, so a second walk starts over. Following
            // holds plain pointers to these, so the plan must outlive it.
            followed_[i] = std::make_unique<TrackFollower>(tracks_.tracks[i]);
            following.followers_.push_back(followed_[i].get());
        }
    return following;
}

void RedactionPlan::Following::add(const TrackPicture& picture, int64_t untilMs) {
    const cv::Mat bgr(picture.height, picture.width, CV_8UC3, const_cast<uint8_t*>(picture.bgr),
                      picture.rowBytes);
    for (TrackFollower* follower : followers_)
        follower->add(bgr, picture.timeMs, untilMs);
}

void RedactionPlan::Following::finish(int64_t endMs) {
    for (TrackFollower* follower : followers_)
        follower->finish(endMs);
}

bool RedactionPlan::follow(int camera, TrackPictures& pictures, int64_t untilMs,
                           const std::atomic<int>* cancel,
                           const std::function<void(int64_t)>& progress) {
    std::optional<int64_t> start = followStartMs(camera);
    if (!start) return true;
    Following following = startFollowing(camera);
    pictures.rewind(*start);
    cv::Mat held;  // the picture before the current one: its span ends at the next frame
    int64_t heldMs = 0, endMs = untilMs + 1;
    auto heldPicture = [&] {
        return TrackPicture{heldMs, held.data, held.cols, held.rows, held.step[0]};
    };
    bool cancelled = false;
    TrackPicture picture;
    while (pictures.next(picture)) {
        if (cancel && cancel->load()) {
            cancelled = true;
            break;
        }
        // Each picture is handed on only once the next one's time is known, since that time ends
        // its span. Pictures at 0, 40, 80 with untilMs 60: 0 goes with 40, 40 with 80, and 80 ends
        // the walk at 80.
        if (!held.empty()) following.add(heldPicture(), picture.timeMs);
        if (picture.timeMs > untilMs) {
            held.release();
            endMs = picture.timeMs;
            break;
        }
        // Copied because the picture is handed on only after the next one has been read.
        cv::Mat(picture.height, picture.width, CV_8UC3, const_cast<uint8_t*>(picture.bgr),
                picture.rowBytes)
            .copyTo(held);
        heldMs = picture.timeMs;
        if (progress) progress(heldMs);
    }
    // When pictures ran out or the walk was cancelled, the last picture lasts to one past the
    // later of untilMs and its own time. With no picture at all the end stays untilMs + 1.
    if (!held.empty()) {
        endMs = std::max(untilMs, heldMs) + 1;
        following.add(heldPicture(), endMs);
    }
    // Runs even when cancelled, so what was followed so far is kept.
    following.finish(endMs);
    return !cancelled;
}

bool RedactionPlan::followCameras(const std::vector<std::pair<int, TrackPictures*>>& cameras,
                                  int64_t untilMs, const std::atomic<int>* cancel,
                                  const std::function<void(int64_t)>& progress) {
    // Each camera's tracks are its own entries of followed_, so the threads share nothing.
    std::vector<std::pair<int, TrackPictures*>> todo;
    for (const auto& camera : cameras)
        if (followStartMs(camera.first)) todo.push_back(camera);
    if (todo.empty()) return true;
    std::vector<std::thread> others;
    std::atomic<bool> allDone{true};
    for (size_t i = 1; i < todo.size(); ++i)
        others.emplace_back([this, &todo, i, untilMs, cancel, &allDone] {
            if (!follow(todo[i].first, *todo[i].second, untilMs, cancel)) allDone = false;
        });
    bool done = follow(todo[0].first, *todo[0].second, untilMs, cancel, progress);
    for (std::thread& thread : others)
        thread.join();
    return done && allDone;
}

std::optional<RedactBox> RedactionPlan::boxAt(size_t index, int64_t timeMs) const {
    const RedactTrack& track = tracks_.tracks[index];
    if (!track.follow) return movedBoxAt(track, timeMs);
    const TrackFollower* followed = followed_[index].get();
    // A followed track not yet walked, or past its follower's end, hides nothing.
    if (!followed || timeMs >= followed->endMs()) return std::nullopt;
    const std::vector<FollowedSpan>& spans = followed->spans();
    // The last span starting at or before timeMs; its box applies until the next span starts.
    auto after =
        std::upper_bound(spans.begin(), spans.end(), timeMs,
                         [](int64_t t, const FollowedSpan& span) { return t < span.fromMs; });
    if (after == spans.begin()) return std::nullopt;
    const RedactBox& box = (after - 1)->box;
    if (box.width <= 0 || box.height <= 0) return std::nullopt;
    return box;
}

std::vector<RedactRegion> RedactionPlan::regionsAt(int camera, int64_t frameTimeMs) const {
    std::vector<RedactRegion> regions;
    for (size_t i = 0; i < tracks_.tracks.size(); ++i) {
        if (tracks_.tracks[i].camera != camera) continue;
        if (auto box = boxAt(i, frameTimeMs)) regions.push_back({*box, tracks_.tracks[i].shape});
    }
    return regions;
}

std::optional<std::pair<int64_t, int64_t>> RedactionPlan::stretchOf(size_t index) const {
    const RedactTrack& track = tracks_.tracks[index];
    if (!track.follow) {
        // Inclusive last time: one before the end, for ever with a single key, else the last key's
        // time.
        int64_t last = track.endMs              ? *track.endMs - 1
                       : track.keys.size() == 1 ? kForever
                                                : track.keys.back().timeMs;
        return std::pair{track.keys.front().timeMs, last};
    }
    const TrackFollower* followed = followed_[index].get();
    if (!followed) return std::nullopt;
    std::optional<std::pair<int64_t, int64_t>> stretch;
    const std::vector<FollowedSpan>& spans = followed->spans();
    for (size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].box.width <= 0) continue;
        // Each span lasts until just before the next one starts, the last one until just before
        // the follower's end. The stretch runs from the first span with a box to the end of the
        // last such span, gaps included.
        int64_t last = (i + 1 < spans.size() ? spans[i + 1].fromMs : followed->endMs()) - 1;
        if (!stretch) stretch = std::pair{spans[i].fromMs, last};
        stretch->second = last;
    }
    return stretch;
}

std::vector<RedactionLoss> RedactionPlan::losses() const {
    std::vector<RedactionLoss> all;
    for (size_t i = 0; i < followed_.size(); ++i)
        if (followed_[i])
            for (const FollowLoss& loss : followed_[i]->losses())
                all.push_back({i, tracks_.tracks[i].camera, loss});
    return all;
}

std::vector<RedactionSummary> RedactionPlan::summary(int64_t fromMs, int64_t toMs,
                                                     int cameraBits) const {
    std::map<int, RedactionSummary> byCamera;
    for (size_t i = 0; i < tracks_.tracks.size(); ++i) {
        // Bit 1 << camera: camera 0 is bit 1, camera 2 is bit 4.
        if (!(cameraBits & (1 << tracks_.tracks[i].camera))) continue;
        auto stretch = stretchOf(i);
        if (!stretch) continue;
        int64_t first = std::max(stretch->first, fromMs), last = std::min(stretch->second, toMs);
        if (last < first) continue;
        int camera = tracks_.tracks[i].camera;
        // The first track of a camera sets its stretch and later ones widen it: 100-500 and
        // 300-900 clipped to 0-600 give 100-600 with 2 tracks. The map keeps cameras in order.
        auto [entry, added] =
            byCamera.try_emplace(camera, RedactionSummary{camera, first, last, 0});
        entry->second.fromMs = std::min(entry->second.fromMs, first);
        entry->second.toMs = std::max(entry->second.toMs, last);
        ++entry->second.tracks;
    }
    std::vector<RedactionSummary> all;
    for (const auto& [camera, entry] : byCamera)
        all.push_back(entry);
    return all;
}

namespace {

// "+m:ss.mmm" of timeMs after startMs.
std::string offsetText(int64_t timeMs, int64_t startMs) {
    // A time before startMs counts as 0. Minutes do not wrap, so 62,933 ms reads +1:02.933.
    int64_t ms = std::max<int64_t>(0, timeMs - startMs);
    char text[32];
    std::snprintf(text, sizeof text, "+%lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

}  // namespace

std::string redactionNote(const std::vector<RedactionSummary>& summary, RedactStyle style,
                          std::optional<int64_t> countedFromMs) {
    if (summary.empty()) return {};
    auto timeText = [&](int64_t timeMs) {
        return countedFromMs ? offsetText(timeMs, *countedFromMs) : redactTimeText(timeMs);
    };
    std::string text = std::string(kRedactionHeading) +
                       (style == RedactStyle::Pixelate ? " (pixelation):\n" : " (blur):\n");
    for (const RedactionSummary& entry : summary)
        text += "camera " + std::to_string(entry.camera + 1) + ", " + timeText(entry.fromMs) +
                " - " + timeText(entry.toMs) + ", " + std::to_string(entry.tracks) +
                (entry.tracks == 1 ? " track\n" : " tracks\n");
    return text;
}

std::string lossReport(const std::vector<RedactionLoss>& losses) {
    std::string text;
    for (const RedactionLoss& entry : losses) {
        text += "track " + std::to_string(entry.track + 1) + " (camera " +
                std::to_string(entry.camera + 1) + "): lost at " +
                redactTimeText(entry.loss.lostMs);
        // Without regained, foundMs is the time of the key the region was held until.
        if (entry.loss.foundMs)
            text += entry.loss.regained
                        ? ", found again at " + redactTimeText(*entry.loss.foundMs)
                        : ", held until the key at " + redactTimeText(*entry.loss.foundMs);
        else
            text += ", not found again";
        text += "\n";
    }
    return text;
}

}  // namespace dl
