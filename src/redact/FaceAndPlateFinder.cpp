/*
 * Finds faces and number plates with OpenCV Haar cascades and turns the finds into suggestions.
 * The constructor loads all cascades of kCascadeFiles from one folder or, if any fails, none. find
 * runs each loaded cascade over a grey, equalised view of one picture and drops finds that overlap
 * one kept earlier. findInStretch calls find on sampled pictures of one camera and keeps a region
 * only when the previous sample lacked it.
 */
#include "redact/FaceAndPlateFinder.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

namespace dl {

namespace {

struct CascadeFile {
    const char* name;
    SuggestionKind kind;
    int minimumWidth;  // pixels: smaller finds are noise at these cascades' sizes
};

// Order matters: find keeps the first of overlapping finds, so frontal beats profile and faces
// beat a plate in the same place.
constexpr CascadeFile kCascadeFiles[] = {
    {"haarcascade_frontalface_default.xml", SuggestionKind::Face, 24},
    {"haarcascade_profileface.xml", SuggestionKind::Face, 24},
    {"haarcascade_russian_plate_number.xml", SuggestionKind::Plate, 40},
};

// Two finds at least this much overlapping are the same region.
constexpr double kSameRegion = 0.3;

}  // namespace

struct FaceAndPlateFinder::Cascades {
    std::vector<std::pair<cv::CascadeClassifier, const CascadeFile*>> loaded;
};

FaceAndPlateFinder::FaceAndPlateFinder(const std::string& folder)
    : cascades_(std::make_unique<Cascades>()) {
    for (const CascadeFile& file : kCascadeFiles) {
        std::string path = folder + "/" + file.name;
        cv::CascadeClassifier classifier;
        bool ok = false;
        try {
            ok = classifier.load(path);
        } catch (const cv::Exception&) {
            ok = false;
        }
        if (!ok) {
            error_ = path + ": cannot be read as a cascade (is opencv-data installed?)";
            // A failed file empties the list, so find then returns nothing and loaded() is false.
            cascades_->loaded.clear();
            return;
        }
        cascades_->loaded.emplace_back(std::move(classifier), &file);
    }
}

FaceAndPlateFinder::~FaceAndPlateFinder() = default;

std::vector<RedactSuggestion> FaceAndPlateFinder::find(const uint8_t* bgr, int width, int height,
                                                       size_t rowBytes) const {
    // Wraps the caller's buffer without copying; the picture is only read.
    cv::Mat picture(height, width, CV_8UC3, const_cast<uint8_t*>(bgr), rowBytes), grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    cv::equalizeHist(grey, grey);
    std::vector<RedactSuggestion> found;
    for (auto& [classifier, file] : cascades_->loaded) {
        std::vector<cv::Rect> rects;
        // Scale step 1.1 and at least 3 neighbouring hits. The smallest size is minimumWidth wide
        // and a third of that tall, e.g. 40 × 13 for plates.
        classifier.detectMultiScale(grey, rects, 1.1, 3, 0,
                                    cv::Size(file->minimumWidth, file->minimumWidth / 3));
        for (const cv::Rect& rect : rects) {
            RedactBox box{rect.x, rect.y, rect.width, rect.height};
            bool known = false;
            for (const RedactSuggestion& other : found)
                known = known || overlapOf(other.box, box) >= kSameRegion;
            if (!known) found.push_back({0, 0, box, file->kind});
        }
    }
    return found;
}

std::vector<RedactSuggestion> FaceAndPlateFinder::findInStretch(
    int camera, TrackPictures& pictures, int64_t fromMs, int64_t toMs, int64_t stepMs,
    const std::atomic<int>* cancel, const std::function<void(int64_t)>& progress) {
    std::vector<RedactSuggestion> suggestions;
    std::vector<RedactSuggestion> recent;  // the finds of the last picture looked at
    pictures.rewind(fromMs);
    int64_t nextLookMs = fromMs;
    TrackPicture picture;
    while (pictures.next(picture) && picture.timeMs <= toMs) {
        if (cancel && cancel->load()) break;
        if (picture.timeMs < nextLookMs) continue;
        // At least 1 ms so a zero step still advances. With a 500 ms step and pictures every 40 ms
        // from 0, the pictures looked at are 0, 520, 1040.
        nextLookMs = picture.timeMs + std::max<int64_t>(1, stepMs);
        std::vector<RedactSuggestion> found =
            find(picture.bgr, picture.width, picture.height, picture.rowBytes);
        for (RedactSuggestion& suggestion : found) {
            suggestion.camera = camera;
            suggestion.timeMs = picture.timeMs;
            bool seen = false;
            for (const RedactSuggestion& before : recent)
                seen = seen || (before.kind == suggestion.kind &&
                                overlapOf(before.box, suggestion.box) >= kSameRegion);
            if (!seen) suggestions.push_back(suggestion);
        }
        // Holds all finds of the last looked-at picture, kept or not, so a region seen in each
        // sample stays one suggestion timed at its first picture.
        recent = std::move(found);
        if (progress) progress(picture.timeMs);
    }
    return suggestions;
}

RedactTracks tracksOfSuggestions(const std::vector<RedactSuggestion>& suggestions) {
    RedactTracks tracks;
    // Each becomes a followed box track with one key at its find and no end.
    for (const RedactSuggestion& suggestion : suggestions)
        tracks.tracks.push_back(
            {suggestion.camera, true, RedactShape::Box, {{suggestion.timeMs, suggestion.box}}, {}});
    return tracks;
}

}  // namespace dl
