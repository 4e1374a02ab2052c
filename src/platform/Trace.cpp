/*
 * Formats trace messages and passes each one to the installed listener and to the sink named by
 * DRIVLOOK_TRACE. One process-wide mutex guards the listener slot and is held while both run, so
 * lines from different threads reach them one at a time. TraceCapture installs a listener that
 * appends to its shared state through a weak pointer, and clears the listener on destruction.
 */
#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace dl {
namespace {

// Function-local statics are built on first use, so tracing from another file's static initialiser
// still finds them ready.
std::mutex& traceMutex() {
    static std::mutex mutex;
    return mutex;
}

TraceListener& listenerSlot() {
    static TraceListener listener;
    return listener;
}

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void writeToEnvironmentSink(const TraceLine& line) {
    // The variable is read once, on the first traced line; later changes to it have no effect.
    static const char* sink = std::getenv("DRIVLOOK_TRACE");
    if (!sink || !*sink) return;
    if (std::strcmp(sink, "stderr") == 0) {
        std::fprintf(stderr, "[%s:%d] %s\n", line.file.c_str(), line.line, line.message.c_str());
        return;
    }
    // The file is opened in append mode and closed again for every line, so each line is in the
    // file before the call returns.
    if (FILE* out = std::fopen(sink, "a")) {
        std::fprintf(out, "[%s:%d] %s\n", line.file.c_str(), line.line, line.message.c_str());
        std::fclose(out);
    }
}

}  // namespace

void setTraceListener(TraceListener listener) {
    std::lock_guard lock(traceMutex());
    listenerSlot() = std::move(listener);
}

void traceFormatted(const char* file, int line, const char* format, ...) {
    char buffer[kTraceMessageMax + 1];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer messages to kTraceMessageMax bytes and always ends the buffer with a
    // null.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);

    TraceLine entry{baseName(file), line, buffer};
    std::lock_guard lock(traceMutex());
    // A listener must not call traceFormatted or setTraceListener, because this non-recursive
    // mutex is already held.
    if (listenerSlot()) listenerSlot()(entry);
    writeToEnvironmentSink(entry);
}

struct TraceCapture::State {
    mutable std::mutex mutex;
    std::vector<TraceLine> lines;
};

TraceCapture::TraceCapture() : state_(std::make_shared<State>()) {
    // The listener holds only a weak pointer, so it keeps no State alive and does nothing once the
    // capture is gone.
    std::weak_ptr<State> weak = state_;
    setTraceListener([weak](const TraceLine& line) {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->lines.push_back(line);
        }
    });
}

TraceCapture::~TraceCapture() {
    // Clears whatever listener is installed, even one set after this capture was made.
    setTraceListener({});
}

std::vector<TraceLine> TraceCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool TraceCapture::contains(const std::string& text) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& line : state_->lines)
        if (line.message.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace dl
