#pragma once
// Suggestions of regions to hide: faces (frontal and profile) and number plates found by
// the Haar cascades that Debian's opencv-data ships. Detection only suggests: it misses
// faces and plates and finds things that are neither, so every suggestion is for the user
// to accept or reject.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "redact/RedactTracks.h"
#include "redact/TrackPictures.h"

namespace dl {

enum class SuggestionKind { Face, Plate };

struct RedactSuggestion {
    int camera = 0;
    int64_t timeMs = 0;  // the first picture it was found in
    RedactBox box;
    SuggestionKind kind = SuggestionKind::Face;
};

// What the viewer and the command line say wherever they show suggestions.
inline constexpr const char* kDetectionOnlySuggests =
    "Detection only suggests: it misses faces and plates and finds things that are neither. "
    "Check every region before sharing.";

// The folder of the cascades as opencv-data installs them.
inline constexpr const char* kCascadeFolder = "/usr/share/opencv4/haarcascades";

class FaceAndPlateFinder {
  public:
    // Loads the cascades from folder; loaded() is false (and error() says which file) when
    // one cannot be read.
    explicit FaceAndPlateFinder(const std::string& folder = kCascadeFolder);
    ~FaceAndPlateFinder();

    bool loaded() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The regions found in one picture (packed BGR24).
    std::vector<RedactSuggestion> find(const uint8_t* bgr, int width, int height,
                                       size_t rowBytes) const;

    // Looks at camera's pictures in [fromMs, toMs], one every stepMs; a region found again
    // in a later picture at about the same place is one suggestion. progress gets the time
    // reached; stops early (with what was found) when cancel is set.
    std::vector<RedactSuggestion> findInStretch(int camera, TrackPictures& pictures, int64_t fromMs,
                                                int64_t toMs, int64_t stepMs,
                                                const std::atomic<int>* cancel = nullptr,
                                                const std::function<void(int64_t)>& progress = {});

  private:
    struct Cascades;
    std::unique_ptr<Cascades> cascades_;
    std::string error_;
};

// Accepted suggestions as tracks: each followed from where it was found, as a box.
RedactTracks tracksOfSuggestions(const std::vector<RedactSuggestion>& suggestions);

}  // namespace dl
