#pragma once
// The viewer's command line: what a scripted run does, in this order: open a card, load
// rows, choose a layout, play for some seconds, save a screenshot, quit.

#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "control/CWndSearch.h"

namespace dl {

// The layout buttons at the end of the button strip, numbered 1.. from the left: quad view,
// front, interior and rear view, thumbnails.
inline constexpr int kLayoutButtonCount = 5;

struct GuiOptions {
    QString card;
    QString load;               // "event|normal|memo|log:ROW[,ROW]"
    std::optional<int> layout;  // the layout button it presses, 1..kLayoutButtonCount
    std::optional<double> playSeconds;
    QString screenshot;
    bool quit = false;
    bool debug = false;
    QString error;  // set when an option's value is not usable

    bool scripted() const { return quit || !screenshot.isEmpty(); }
};

// The rows of one list that --load ticks.
struct LoadRequest {
    FileListKind kind = FileListKind::Event;
    std::vector<int> rows;
};
// "event|normal|memo|log:ROW[,ROW]" (rows 0-based); none when the text does not parse.
std::optional<LoadRequest> parseLoadRequest(const QString& text);

// Parses the arguments (the first is the program); unknown options end with the usage.
GuiOptions parseGuiOptions(const QStringList& arguments);

}  // namespace dl
