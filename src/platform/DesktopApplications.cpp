/*
 * Runs "xdg-mime query default" with a five-second limit and takes its single trimmed output line
 * as the desktop entry.
 */
#include "platform/DesktopApplications.h"

#include "platform/ProcessRunner.h"

namespace dl {

std::optional<std::string> defaultApplicationFor(const std::string& mimeType) {
    if (!findProgram("xdg-mime")) return std::nullopt;
    ProcessOptions options;
    options.timeoutMs = 5000;
    ProcessResult result = runProcess({"xdg-mime", "query", "default", mimeType}, options);
    if (!result.succeeded()) return std::nullopt;
    std::string entry = result.output;
    while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r' || entry.back() == ' '))
        entry.pop_back();
    // Empty or multi-line output counts as no answer.
    if (entry.empty() || entry.find('\n') != std::string::npos) return std::nullopt;
    return entry;
}

}  // namespace dl
