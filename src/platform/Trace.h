#pragma once
// Diagnostic trace. Lines are dropped unless a listener is installed or the
// environment variable DRIVLOOK_TRACE names a sink ("stderr" or a file path).
// The trace never changes behaviour.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dl {

struct TraceLine {
    std::string file;  // source file name without folders
    int line = 0;
    std::string message;  // formatted, at most kTraceMessageMax bytes
};

inline constexpr size_t kTraceMessageMax = 2047;

using TraceListener = std::function<void(const TraceLine&)>;

// Installs a listener (replacing any earlier one); an empty function removes it.
void setTraceListener(TraceListener listener);

void traceFormatted(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Captures trace lines for the lifetime of the object (used by tests and the CLI).
class TraceCapture {
  public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<TraceLine> lines() const;
    bool contains(const std::string& text) const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace dl

#define DL_TRACE(...) ::dl::traceFormatted(__FILE__, __LINE__, __VA_ARGS__)
