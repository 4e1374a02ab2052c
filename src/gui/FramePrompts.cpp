/*
 * Sits in front of the real prompts. tell and report first put their text on the status bar
 * through showStatus_, then forward to target_, which is the boxes unless setTarget has changed
 * it.
 */
#include "gui/FramePrompts.h"

#include <QString>

namespace dl {

FramePrompts::FramePrompts(const LanguageTable& texts, Prompts& boxes,
                           std::function<void(const QString&)> showStatus)
    : Prompts(texts), boxes_(boxes), target_(&boxes), showStatus_(std::move(showStatus)) {}

// Any run of CR/LF becomes a single space, and no space is added at the start or after one that is
// already there. For example, "Save" and "Failed\r\nDisk full" give "Save: Failed Disk full".
std::string statusLine(const std::string& caption, const std::string& message) {
    std::string line = caption.empty() ? std::string() : caption + ": ";
    bool space = false;
    for (char c : message) {
        if (c == '\n' || c == '\r') {
            space = true;
            continue;
        }
        if (space && !line.empty() && line.back() != ' ') line += ' ';
        space = false;
        line += c;
    }
    return line;
}

// The status bar is set before forwarding, so it already shows the text while the target handles
// it.
void FramePrompts::tell(Tone tone, const PromptText& caption, const PromptText& message) {
    showStatus_(QString::fromStdString(statusLine(caption.in(texts()), message.in(texts()))));
    target_->tell(tone, caption, message);
}

void FramePrompts::report(const std::string& line) {
    showStatus_(QString::fromStdString(line));
    target_->report(line);
}

}  // namespace dl
