/*
 * Runs one load job on a worker thread and reports how it ended. start() builds a Relay over the
 * host and launches work_, which receives status_ and the relay; when work_ returns, the relay's
 * end() receives the result. cancel() moves status_ from Running to CancelRequested and tells the
 * relay, while each progress call made through the Relay first passes on a cancel seen in the
 * view. result() joins the thread and maps status_ to a LoadResult, and the destructor joins too,
 * so the thread never runs on after this object is destroyed.
 */
#include "playback/CDlgLoading.h"

#include <cstdio>
#include <memory>

#include "platform/Trace.h"

namespace dl {

CDlgLoading::CDlgLoading(Mode mode, int entryIndex, int entryCount, Work work)
    : mode_(mode), entryIndex_(entryIndex), entryCount_(entryCount), work_(std::move(work)) {}

CDlgLoading::~CDlgLoading() {
    // Joining here keeps the worker's captured this and relay_ valid until it finishes.
    if (worker_.joinable()) worker_.join();
}

std::string CDlgLoading::caption(const LanguageTable& texts) const {
    std::string title;
    switch (mode_) {
        case kEventDrive:
            title = texts.text("GUI", "EventFileLoading", "EVENT File Loading");
            break;
        case kNormalDrive:
            title = texts.text("GUI", "NormalFileLoading", "NORMAL File Loading");
            break;
        case kLog:
            title = texts.text("GUI", "LogFileLoad", "LOG File Loading");
            break;
        case kPreview:
            return texts.text("GUI", "PreviewFileLoad", "Preview File Loading");
    }
    char counter[48];
    // Counter shown 1-based: entryIndex 2 of entryCount 5 gives "  [ 3 / 5 ]"; the preview title
    // returns above without one.
    std::snprintf(counter, sizeof counter, "  [ %d / %d ]", entryIndex_ + 1, entryCount_);
    return title + counter;
}

std::string CDlgLoading::cancelText(const LanguageTable& texts) {
    return texts.text("GUI", "Cancel", "Cancel");
}

void CDlgLoading::start(WorkerHost& host) {
    // A second start while the thread is still joinable is ignored; after result() has joined,
    // start may run again with a new relay.
    if (worker_.joinable()) return;
    relay_ = std::make_unique<Relay>(*this, host);
    worker_ = std::thread([this] {
        work_(status_, *relay_);
        relay_->end(int(resultOfStatus()));
    });
}

void CDlgLoading::cancel() {
    LoadStatus running = LoadStatus::Running;
    // The exchange succeeds only from Running, so a status the worker has already set to Failed is
    // not overwritten by a cancel.
    status_.compare_exchange_strong(running, LoadStatus::CancelRequested);
    // Workers that poll their host (the log loader) see the cancel there.
    if (relay_) relay_->requestCancel();
}

LoadResult CDlgLoading::resultOfStatus() const {
    switch (status_.load()) {
        case LoadStatus::CancelRequested:
            return LoadResult::Cancelled;
        case LoadStatus::Failed:
            return LoadResult::Failed;
        // A load that ends with status still Running is reported as Loaded.
        case LoadStatus::Running:
            break;
    }
    return LoadResult::Loaded;
}

LoadResult CDlgLoading::result() {
    if (worker_.joinable()) worker_.join();
    if (mode_ == kPreview) DL_TRACE("preview load complete");
    return resultOfStatus();
}

LoadResult CDlgLoading::runBlocking(WorkerHost& host) {
    start(host);
    return result();
}

void CDlgLoading::Relay::takeViewCancel() {
    // Called before each progress update, so a cancel from the view reaches the worker at its next
    // update.
    if (view_.cancelRequested() || cancelRequested()) dialog_.cancel();
}

void CDlgLoading::Relay::setProgressRange(int low, int high) {
    takeViewCancel();
    view_.setProgressRange(low, high);
}

void CDlgLoading::Relay::setProgressPos(int pos) {
    takeViewCancel();
    view_.setProgressPos(pos);
}

void CDlgLoading::Relay::setStatusText(const std::string& text) {
    takeViewCancel();
    view_.setStatusText(text);
}

}  // namespace dl
