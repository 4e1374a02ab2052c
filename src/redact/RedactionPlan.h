#pragma once
// The regions to hide in every picture of an export: the tracks of a file with their moved
// regions worked out and their followed regions tracked through the camera's pictures.
//
//   RedactionPlan plan(tracks);
//   for (int camera : cameras) plan.follow(camera, pictures[camera], endMs, &cancel);
//   for each output picture: plan.regionsAt(camera, frameTimeMs) -> obscure each region
//
// or, following during a walk of one's own through the pictures (one decoding for both):
//   RedactionPlan::Following following = plan.startFollowing(camera);
//   for each picture: following.add(picture, nextFrameMs); plan.regionsAt(camera, ...)
//   following.finish(endMs);
//
// A moved region (follow false) goes in a straight line from key to key and stays from the
// first key to the last (with one key: to the track's end, or for ever). A followed region
// starts at its first key and is tracked from each key to the next; after the last key it
// is tracked until its end, the tracker losing it, or the end of the walk.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "redact/RedactTracks.h"
#include "redact/TrackFollower.h"
#include "redact/TrackPictures.h"

namespace dl {

// A place where a followed region was lost, for the user to correct.
struct RedactionLoss {
    size_t track = 0;  // its index in the file
    int camera = 0;
    FollowLoss loss;
};

// What the export's note says about one camera: the stretch with regions hidden and how
// many tracks hid them.
struct RedactionSummary {
    int camera = 0;
    int64_t fromMs = 0;
    int64_t toMs = 0;
    int tracks = 0;
};

class RedactionPlan {
  public:
    explicit RedactionPlan(RedactTracks tracks = {}, RedactStyle style = RedactStyle::Blur);
    ~RedactionPlan();
    RedactionPlan(RedactionPlan&&) noexcept;
    RedactionPlan& operator=(RedactionPlan&&) noexcept;

    const RedactTracks& tracks() const { return tracks_; }
    RedactStyle style() const { return style_; }
    bool empty() const { return tracks_.tracks.empty(); }

    // Where camera's pictures are first needed to follow its followed tracks; none when it
    // has no followed track.
    std::optional<int64_t> followStartMs(int camera) const;
    // Walks camera's pictures from its first followed key up to untilMs, following each of
    // its followed tracks. progress gets the time reached; false when cancel was set
    // (the tracks followed so far keep what they found).
    bool follow(int camera, TrackPictures& pictures, int64_t untilMs,
                const std::atomic<int>* cancel = nullptr,
                const std::function<void(int64_t)>& progress = {});

    // Follows camera's followed tracks through the pictures handed over one by one (every
    // picture from followStartMs(camera) on, in time order); what is found shows in
    // regionsAt at once. Walks of different cameras may run on threads of their own; the
    // plan is read after they are joined.
    class Following {
      public:
        // The picture shown over [picture.timeMs, untilMs) (untilMs: the next frame's time).
        void add(const TrackPicture& picture, int64_t untilMs);
        // The end of the walk: the regions are shown up to endMs (exclusive).
        void finish(int64_t endMs);
        bool empty() const { return followers_.empty(); }

      private:
        friend class RedactionPlan;
        std::vector<TrackFollower*> followers_;
    };
    // A fresh following of camera's followed tracks (empty when it has none).
    Following startFollowing(int camera);

    // follow for several cameras at once: the first on the calling thread (with the
    // progress), each other one on a thread of its own. False when cancel was set.
    bool followCameras(const std::vector<std::pair<int, TrackPictures*>>& cameras, int64_t untilMs,
                       const std::atomic<int>* cancel = nullptr,
                       const std::function<void(int64_t)>& progress = {});

    // The regions of camera's picture whose frame time is frameTimeMs.
    std::vector<RedactRegion> regionsAt(int camera, int64_t frameTimeMs) const;
    // The box of one track (its index in the file) at frameTimeMs; none where it hides
    // nothing, or where a followed track has not been followed.
    std::optional<RedactBox> boxAt(size_t track, int64_t frameTimeMs) const;

    std::vector<RedactionLoss> losses() const;
    // Per camera with regions in [fromMs, toMs] (of the cameras in cameraBits: 1 front,
    // 2 interior, 4 rear): where and how many.
    std::vector<RedactionSummary> summary(int64_t fromMs, int64_t toMs, int cameraBits = 7) const;

  private:
    std::optional<std::pair<int64_t, int64_t>> stretchOf(size_t track) const;

    RedactTracks tracks_;
    RedactStyle style_;
    std::vector<std::unique_ptr<TrackFollower>> followed_;  // per track; null until followed
};

// The box of a moved region at timeMs: in a straight line between the keys around it.
std::optional<RedactBox> movedBoxAt(const RedactTrack& track, int64_t timeMs);

inline constexpr const char* kRedactionHeading = "Redacted";

// The note an export carries, empty without regions:
//   Redacted (blur):
//   camera 1, 2010.05.03 12:03:07.000 - 2010.05.03 12:03:09.933, 2 tracks
// With countedFromMs (an export that hides the time) the times are counted from it:
//   camera 1, +0:00.000 - +0:02.933, 2 tracks
std::string redactionNote(const std::vector<RedactionSummary>& summary, RedactStyle style,
                          std::optional<int64_t> countedFromMs = std::nullopt);
// "track 1 (camera 1): lost at ..., found again at ..." lines.
std::string lossReport(const std::vector<RedactionLoss>& losses);

}  // namespace dl
