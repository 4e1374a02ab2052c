/*
 * Runs one entry's load on a worker thread and turns the shared status into its end result. start
 * wraps the view's host in a Relay and launches the thread, which runs the work and then reports
 * the result through the relay's end. cancel moves the status from running to cancel requested and
 * passes the request on to the relay. result joins the thread before reading the status, so the
 * status is read only after the work has returned.
 */
#include "playback/EntryLoading.h"

#include <cstdio>
#include <memory>

#include "platform/Trace.h"

namespace dl {

EntryLoading::EntryLoading(Mode mode, int entryIndex, int entryCount, Work work)
    : mode_(mode), entryIndex_(entryIndex), entryCount_(entryCount), work_(std::move(work)) {}

// Joining here keeps the thread, which uses this object and relay_, from outliving them.
EntryLoading::~EntryLoading() {
    if (worker_.joinable()) worker_.join();
}

std::string EntryLoading::caption(const LanguageTable& texts) const {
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
        // The preview caption has no counter.
        case kPreview:
            return texts.text("GUI", "PreviewFileLoad", "Preview File Loading");
    }
    char counter[48];
    // The entry index is zero-based and shown one-based: index 1 of 3 gives "[ 2 / 3 ]".
    std::snprintf(counter, sizeof counter, "  [ %d / %d ]", entryIndex_ + 1, entryCount_);
    return title + counter;
}

std::string EntryLoading::cancelText(const LanguageTable& texts) {
    return texts.text("GUI", "Cancel", "Cancel");
}

void EntryLoading::start(WorkerHost& host) {
    // A second start while the worker is still joinable does nothing.
    if (worker_.joinable()) return;
    relay_ = std::make_unique<Relay>(*this, host);
    worker_ = std::thread([this] {
        work_(status_, *relay_);
        relay_->end(int(resultOfStatus()));
    });
}

void EntryLoading::cancel() {
    LoadStatus running = LoadStatus::Running;
    // The swap happens only from running, so a failed status set by the worker is not overwritten
    // by a late cancel.
    status_.compare_exchange_strong(running, LoadStatus::CancelRequested);
    // Workers that poll their host (the log loader) see the cancel there.
    if (relay_) relay_->requestCancel();
}

LoadResult EntryLoading::resultOfStatus() const {
    switch (status_.load()) {
        case LoadStatus::CancelRequested:
            return LoadResult::Cancelled;
        case LoadStatus::Failed:
            return LoadResult::Failed;
        case LoadStatus::Running:
            break;
    }
    // A status still running means the work returned without failing or being cancelled, so the
    // entry counts as loaded.
    return LoadResult::Loaded;
}

LoadResult EntryLoading::result() {
    if (worker_.joinable()) worker_.join();
    if (mode_ == kPreview) DL_TRACE("preview load complete");
    return resultOfStatus();
}

LoadResult EntryLoading::runBlocking(WorkerHost& host) {
    start(host);
    return result();
}

void EntryLoading::Relay::takeViewCancel() {
    // Every report first checks the view's cancel request and the relay's own; either one cancels
    // the loading before the report is forwarded.
    if (view_.cancelRequested() || cancelRequested()) dialog_.cancel();
}

void EntryLoading::Relay::setProgressRange(int low, int high) {
    takeViewCancel();
    view_.setProgressRange(low, high);
}

void EntryLoading::Relay::setProgressPos(int pos) {
    takeViewCancel();
    view_.setProgressPos(pos);
}

void EntryLoading::Relay::setStatusText(const std::string& text) {
    takeViewCancel();
    view_.setStatusText(text);
}

}  // namespace dl
