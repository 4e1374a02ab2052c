#pragma once
// The regions to hide in the recording the viewer shows, as the user edits them over the
// panes. A box or an ellipse drawn on a paused picture becomes the first key of a new
// followed track, or, while a track of that camera is chosen, a new key of it (the tracker
// starts again from there). A click chooses a track; the chosen one can end at a frame or
// be deleted. The tracks are kept per recording in the user's data folder (never on the
// card) and can be saved to and opened from a tracks file.
//
// Followed tracks are followed through the recording's pictures on a thread of the
// editor's own, again after every change (the one before is cancelled). Until a track has
// been followed it shows its keys moved in a straight line.
//
// Every call comes from one thread (the window's); `changed` comes from the following
// thread once new places are ready, for the owner to repaint on its own thread.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codec/FrameRecord.h"
#include "export/loaded/ExportInputs.h"
#include "formats/CInfoVdxFile.h"
#include "platform/WorkerHost.h"
#include "redact/RedactionPlan.h"

namespace dl {

class CDriveRecInfo;

// The name a recording's tracks are kept under: its start and a digest of its files' names
// (so a copy of the card finds them again).
std::string redactionKeyOf(const CDriveRecInfo& drive);

class RedactionEditor {
  public:
    // storeFolder: where the tracks of each recording are kept (created when first needed).
    explicit RedactionEditor(std::string storeFolder);
    ~RedactionEditor();
    RedactionEditor(const RedactionEditor&) = delete;
    RedactionEditor& operator=(const RedactionEditor&) = delete;

    // Edits the tracks of drive from now on (those kept for it, or none); a drive without
    // camera frames closes the editor. The drive's files are copied: the editor never
    // reads the drive again.
    void openDrive(const CDriveRecInfo& drive);
    void close();
    bool isOpen() const { return !key_.empty(); }
    const std::string& recordingKey() const { return key_; }
    // The file the tracks are kept in (empty when closed).
    std::string storePath() const;
    // Why keeping the tracks failed last (empty when it worked).
    const std::string& storeError() const { return storeError_; }

    // Drawing mode: a drag on a paused pane draws a region of the chosen shape.
    bool drawing() const { return drawing_; }
    void setDrawing(bool on) { drawing_ = on; }
    RedactShape shape() const { return shape_; }
    void setShape(RedactShape shape) { shape_ = shape; }

    // The size camera's pictures are shown at, in which the regions are given.
    std::optional<PictureSize> pictureSize(int camera) const;
    const RedactTracks& tracks() const { return tracks_; }
    std::optional<size_t> selected() const { return selected_; }

    // A region drawn on camera's picture of frameMs: a key of the chosen track of that
    // camera (replacing one at the same time), else a new followed track, then chosen.
    void drawRegion(int camera, int64_t frameMs, const RedactBox& box);
    // Chooses the smallest region shown at that point of the picture; false (and nothing
    // chosen) when none is there.
    bool selectAt(int camera, int64_t frameMs, int x, int y);
    void clearSelection() { selected_.reset(); }
    // The chosen track ends after the picture of frameMs (its later keys go); false when
    // none is chosen or the frame lies before its first key.
    bool endSelectedAfter(int64_t frameMs);
    bool deleteSelected();
    // Adds tracks (accepted suggestions), each followed from its key.
    void addTracks(const RedactTracks& tracks);
    // Replaces the tracks with a file's, or saves them to one; false with the fault.
    bool openFile(const std::string& path, std::string& error);
    bool saveFile(const std::string& path, std::string& error) const;

    // The regions to draw over camera's picture of frameMs.
    std::vector<ShownRegion> shownAt(int camera, int64_t frameMs) const;
    // Whether the tracks are being followed now.
    bool following() const { return following_.load(); }
    // Waits until the following running now has ended.
    void waitForFollowing();
    // Where the last complete following lost a region.
    std::vector<RedactionLoss> losses() const;
    // The recording's pictures as the exports and the suggestions read them (own decoders
    // over the editor's copies of the files); valid while the editor stays open.
    ExportInputs inputs() const;

    // Called on the following thread when the followed places of the tracks are ready.
    std::function<void()> changed;

  private:
    void edited();
    void keep();
    void startFollowing();
    void stopFollowing();
    std::shared_ptr<const RedactionPlan> followedPlan() const;

    std::string storeFolder_;
    std::string key_;
    std::array<std::vector<CInfoVdxFile>, 3> files_;
    std::array<std::optional<PictureSize>, 3> sizes_;
    RedactTracks tracks_;
    std::optional<size_t> selected_;
    bool drawing_ = false;
    RedactShape shape_ = RedactShape::Box;
    std::string storeError_;

    std::thread follower_;
    std::unique_ptr<NullWorkerHost> followHost_;     // its cancel flag stops the follower
    std::atomic<bool> following_{false};             // set here, cleared by the follower
    mutable std::mutex followedMutex_;               // guards followed_
    std::shared_ptr<const RedactionPlan> followed_;  // written by the follower
};

}  // namespace dl
