/*
 * Keeps the redaction tracks of one recording. openDrive copies the drive's camera files, derives
 * the key the tracks are stored under and reads any stored tracks. Every edit then goes through
 * edited(), which writes the store file and restarts the follower thread. The follower builds its
 * own inputs over the copied files, follows a copy of the tracks and publishes the plan in
 * followed_ under followedMutex_, where shownAt and losses read it. Because the follower reads
 * files_ through inputs(), stopFollowing must run before files_ changes.
 */
#include "export/loaded/RedactionEditor.h"

#include <algorithm>
#include <filesystem>

#include "export/CameraTrackPictures.h"
#include "formats/RecorderTime.h"
#include "platform/FileSearch.h"
#include "platform/Sha256.h"
#include "platform/UserFolders.h"
#include "playback/CDriveRecInfo.h"
#include "redact/TracksFile.h"

namespace dl {

namespace {

std::string baseNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "YYYYMMDD-hhmmss" of play milliseconds.
std::string compactTimeOf(int64_t timeMs) {
    // Only the digits of the first 19 characters are kept; fourteen digits split into eight, a
    // dash and six, and any other count is returned unsplit.
    std::string digits;
    for (char c : redactTimeText(timeMs).substr(0, 19))
        if (c >= '0' && c <= '9') digits += c;
    return digits.size() == 14 ? digits.substr(0, 8) + "-" + digits.substr(8) : digits;
}

bool contains(const RedactBox& box, int x, int y) {
    // Half-open: a 10-wide box at x 0 holds x 0 to 9, so its right and bottom edges are outside.
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

}  // namespace

std::string redactionKeyOf(const CDriveRecInfo& drive) {
    Sha256 digest;
    int64_t firstMs = 0;
    // Each file adds a line of its camera number and base name, in camera and file order, so
    // folders do not change the key; firstMs comes from the first file with frames.
    for (int camera = 0; camera < CDriveRecInfo::kChannels; ++camera)
        for (const CInfoVdxFile& file : drive.channel(camera).files()) {
            std::string name = std::to_string(camera) + "/" + baseNameOf(file.path()) + "\n";
            digest.update(name.data(), name.size());
            if (file.frameCount() > 0 && firstMs == 0) firstMs = TimeToMillis(file.GetFirstTime());
        }
    // The key is the compact start time, a dash and the first 16 hex digits of the digest.
    return compactTimeOf(firstMs) + "-" + digest.hex().substr(0, 16);
}

RedactionEditor::RedactionEditor(std::string storeFolder) : storeFolder_(std::move(storeFolder)) {}

RedactionEditor::~RedactionEditor() {
    stopFollowing();
}

void RedactionEditor::openDrive(const CDriveRecInfo& drive) {
    // Closing first stops any follower before files_ is overwritten.
    close();
    bool anyFrames = false;
    for (int camera = 0; camera < 3; ++camera) {
        files_[size_t(camera)] = drive.channel(camera).files();
        for (const CInfoVdxFile& file : files_[size_t(camera)])
            anyFrames = anyFrames || file.frameCount() > 0;
    }
    // A drive without frames leaves key_ empty (closed); close again drops the copied files.
    if (!anyFrames) {
        close();
        return;
    }
    key_ = redactionKeyOf(drive);
    // Picture sizes are measured once here, with fresh decoders over the copied files.
    ExportInputs pictures = inputs();
    for (int camera = 0; camera < 3; ++camera)
        if (pictures.hasCamera(camera))
            sizes_[size_t(camera)] = cameraPictureSize(pictures.frames(camera));
    std::string error;
    // A store file that exists but cannot be read gives no tracks and keeps why; a missing file is
    // simply no tracks.
    if (!storePath().empty() && std::filesystem::is_regular_file(storePath()) &&
        !readTracksFile(storePath(), tracks_, error)) {
        storeError_ = error;
        tracks_ = {};
    }
    startFollowing();
}

void RedactionEditor::close() {
    stopFollowing();
    {
        // The published plan is cleared under the same lock the follower writes it under.
        std::lock_guard lock(followedMutex_);
        followed_.reset();
    }
    key_.clear();
    files_ = {};
    sizes_ = {};
    tracks_ = {};
    selected_.reset();
    storeError_.clear();
}

std::string RedactionEditor::storePath() const {
    // With no key or no store folder there is no store file, and keep() writes nothing.
    return key_.empty() || storeFolder_.empty() ? std::string()
                                                : joinPath(storeFolder_, key_ + ".json");
}

std::optional<PictureSize> RedactionEditor::pictureSize(int camera) const {
    // A camera outside 0 to 2 has no size.
    return camera >= 0 && camera < 3 ? sizes_[size_t(camera)] : std::nullopt;
}

ExportInputs RedactionEditor::inputs() const {
    ExportInputs::CameraFiles cameras;
    for (size_t camera = 0; camera < 3; ++camera)
        for (const CInfoVdxFile& file : files_[camera])
            cameras[camera].push_back(&file);
    return ExportInputs::ofFiles(cameras, {});
}

void RedactionEditor::drawRegion(int camera, int64_t frameMs, const RedactBox& box) {
    if (!isOpen() || box.width <= 0 || box.height <= 0) return;
    // Only a selected track of the same camera takes the key; drawing on another camera starts a
    // new track.
    if (selected_ && tracks_.tracks[*selected_].camera == camera) {
        RedactTrack& track = tracks_.tracks[*selected_];
        // Keys stay sorted by time: lower_bound finds the first key not before frameMs, replaced
        // when equal, else the new key goes before it.
        auto at = std::lower_bound(
            track.keys.begin(), track.keys.end(), frameMs,
            [](const RedactKey& key, int64_t timeMs) { return key.timeMs < timeMs; });
        if (at != track.keys.end() && at->timeMs == frameMs)
            at->box = box;
        else
            track.keys.insert(at, {frameMs, box});
        // An end at or before the last key is dropped so the new key is not cut off: an end of 501
        // and a key drawn at 800 clear the end.
        if (track.endMs && *track.endMs <= track.keys.back().timeMs) track.endMs.reset();
    } else {
        // The new track starts with the one key and the current shape, and becomes the selected
        // one.
        tracks_.tracks.push_back({camera, true, shape_, {{frameMs, box}}, {}});
        selected_ = tracks_.tracks.size() - 1;
    }
    edited();
}

bool RedactionEditor::selectAt(int camera, int64_t frameMs, int x, int y) {
    selected_.reset();
    // Among regions under the point the smallest area wins and ties keep the earlier track: boxes
    // of 100 and 40 pixels choose the 40; areas are counted in 64 bits.
    int64_t smallest = 0;
    for (const ShownRegion& shown : shownAt(camera, frameMs)) {
        const RedactBox& box = shown.region.box;
        int64_t area = int64_t(box.width) * box.height;
        if (contains(box, x, y) && (!selected_ || area < smallest)) {
            selected_ = shown.track;
            smallest = area;
        }
    }
    return selected_.has_value();
}

bool RedactionEditor::endSelectedAfter(int64_t frameMs) {
    if (!selected_) return false;
    RedactTrack& track = tracks_.tracks[*selected_];
    // A frame before the first key would erase every key, so it is refused.
    if (frameMs < track.keys.front().timeMs) return false;
    std::erase_if(track.keys, [frameMs](const RedactKey& key) { return key.timeMs > frameMs; });
    // Keys after frameMs go and the end is one millisecond later: frameMs 500 keeps keys up to 500
    // and sets 501.
    track.endMs = frameMs + 1;
    edited();
    return true;
}

bool RedactionEditor::deleteSelected() {
    if (!selected_) return false;
    // Later tracks shift down by one index, so the selection is cleared rather than kept.
    tracks_.tracks.erase(tracks_.tracks.begin() + std::ptrdiff_t(*selected_));
    selected_.reset();
    edited();
    return true;
}

void RedactionEditor::addTracks(const RedactTracks& tracks) {
    if (!isOpen() || tracks.tracks.empty()) return;
    // Appending leaves the existing indices and the selection valid.
    tracks_.tracks.insert(tracks_.tracks.end(), tracks.tracks.begin(), tracks.tracks.end());
    edited();
}

bool RedactionEditor::openFile(const std::string& path, std::string& error) {
    RedactTracks read;
    // Reading into a local first leaves the current tracks untouched on failure; after success the
    // selection is cleared since its index may not exist.
    if (!readTracksFile(path, read, error)) return false;
    tracks_ = std::move(read);
    selected_.reset();
    edited();
    return true;
}

bool RedactionEditor::saveFile(const std::string& path, std::string& error) const {
    return writeTracksFile(path, tracks_, error);
}

std::shared_ptr<const RedactionPlan> RedactionEditor::followedPlan() const {
    // The shared pointer is copied under the lock, so the plan stays alive while read even if the
    // follower replaces it.
    std::lock_guard lock(followedMutex_);
    return followed_;
}

// A followed track shows the places of the last following of the same track; one not yet
// followed shows its keys moved in a straight line meanwhile.
std::vector<ShownRegion> RedactionEditor::shownAt(int camera, int64_t frameMs) const {
    std::shared_ptr<const RedactionPlan> plan = followedPlan();
    std::vector<ShownRegion> shown;
    for (size_t i = 0; i < tracks_.tracks.size(); ++i) {
        const RedactTrack& track = tracks_.tracks[i];
        if (track.camera != camera) continue;
        std::optional<RedactBox> box;
        const std::vector<RedactTrack>* followed = plan ? &plan->tracks().tracks : nullptr;
        // Followed tracks are matched by equality: an edited track no longer equals its followed
        // copy and shows straight-line boxes until the next run ends.
        auto same = followed ? std::find(followed->begin(), followed->end(), track)
                             : std::vector<RedactTrack>::const_iterator{};
        if (track.follow && followed && same != followed->end())
            box = plan->boxAt(size_t(same - followed->begin()), frameMs);
        else
            box = movedBoxAt(track, frameMs);
        if (box) shown.push_back({{*box, track.shape}, i, selected_ == i});
    }
    return shown;
}

std::vector<RedactionLoss> RedactionEditor::losses() const {
    std::shared_ptr<const RedactionPlan> plan = followedPlan();
    // Without a completed following there are no losses.
    return plan ? plan->losses() : std::vector<RedactionLoss>{};
}

void RedactionEditor::edited() {
    // Each edit is stored first, then following restarts from the new tracks.
    keep();
    startFollowing();
}

// The tracks go to the recording's file in the store; without tracks the file goes.
void RedactionEditor::keep() {
    storeError_.clear();
    if (storePath().empty()) return;
    // Without tracks the store file is removed, and a failed removal is ignored.
    if (tracks_.tracks.empty()) {
        std::error_code ignored;
        std::filesystem::remove(storePath(), ignored);
        return;
    }
    if (!makeFolders(storeFolder_)) {
        storeError_ = storeFolder_ + ": cannot be created";
        return;
    }
    // A write failure leaves its message in storeError_.
    writeTracksFile(storePath(), tracks_, storeError_);
}

void RedactionEditor::startFollowing() {
    // The running follower is cancelled and joined first, so at most one runs at a time.
    stopFollowing();
    // Each run gets a fresh host, so the previous run's cancel does not reach it.
    followHost_ = std::make_unique<NullWorkerHost>();
    following_ = true;
    // The thread follows a copy of tracks_, so later edits on the window thread do not touch what
    // it reads.
    follower_ = std::thread([this, tracks = tracks_, host = followHost_.get()] {
        ExportInputs pictures = inputs();
        auto plan = std::make_shared<RedactionPlan>(tracks);
        std::vector<CameraInputs> cameras;
        for (int camera = 0; camera < 3; ++camera)
            if (pictures.hasCamera(camera))
                cameras.push_back({camera, &pictures.frames(camera), &pictures.decoder(camera)});
        bool done = followRegions(*plan, cameras, pictures.lastMs(), *host);
        // A cancelled run publishes nothing, so the last complete plan stays shown.
        if (done) {
            std::lock_guard lock(followedMutex_);
            followed_ = std::move(plan);
        }
        following_ = false;
        // changed is called on this thread and only after a completed run.
        if (done && changed) changed();
    });
}

void RedactionEditor::stopFollowing() {
    if (follower_.joinable()) {
        // Cancelling first keeps the join from waiting for the whole following.
        followHost_->requestCancel();
        follower_.join();
    }
    following_ = false;
}

void RedactionEditor::waitForFollowing() {
    // Joins without cancelling, so the current following runs to its end.
    if (follower_.joinable()) follower_.join();
}

}  // namespace dl
