/*
 * Turns the viewer's arguments into GuiOptions with QCommandLineParser. The option values are
 * checked here: each unusable value overwrites error, so when several are bad the last check wins,
 * checked in the order load, layout, play. --load is only checked here and is kept as text for the
 * caller to parse again. The debug flag comes from hasDebugSwitch over the raw arguments, while
 * --debug is registered so that the parser accepts it.
 */
#include "gui/GuiOptions.h"

#include <QCommandLineParser>

#include "app/StartupChecks.h"

namespace dl {

// "memo:0, 2" gives kind Memo and rows {0, 2}. The kind is the name's position in the list, so the
// names must stay in FileListKind's order.
std::optional<LoadRequest> parseLoadRequest(const QString& text) {
    const QStringList parts = text.split(':');
    // A second colon or an empty row part rejects the whole text.
    if (parts.size() != 2 || parts[1].isEmpty()) return std::nullopt;
    const QStringList names{"event", "normal", "memo", "log"};
    const qsizetype kind = names.indexOf(parts[0].trimmed().toLower());
    if (kind < 0) return std::nullopt;
    LoadRequest request;
    request.kind = static_cast<FileListKind>(kind);
    for (const QString& row : parts[1].split(',')) {
        bool ok = false;
        const int value = row.trimmed().toInt(&ok);
        // Any empty or non-numeric item, such as in "1,,2", or any negative row, rejects the whole
        // request.
        if (!ok || value < 0) return std::nullopt;
        request.rows.push_back(value);
    }
    return request;
}

GuiOptions parseGuiOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption card("card", "Open this card folder.", "DIR");
    QCommandLineOption load("load", "Load rows of a list: event|normal|memo|log:ROW[,ROW].",
                            "WHAT");
    QCommandLineOption layout("layout",
                              "Video layout 1..5 in the order of the layout buttons: quad, front, "
                              "interior, rear, thumbnails.",
                              "N");
    QCommandLineOption play("play", "Play for this many seconds.", "SECONDS");
    QCommandLineOption screenshot("screenshot", "Save a screenshot of the window.", "FILE.png");
    QCommandLineOption quit("quit", "Quit after the other options have run.");
    QCommandLineOption debug("debug", "Diagnostic mode.");
    parser.addOptions({card, load, layout, play, screenshot, quit, debug});
    // On --help, --version or an unknown option, process prints the text and exits the program.
    parser.process(arguments);

    GuiOptions options;
    options.card = parser.value(card);
    options.load = parser.value(load);
    options.screenshot = parser.value(screenshot);
    options.quit = parser.isSet(quit);
    std::vector<std::string> all;
    // The first argument is the program, so it is skipped.
    for (const auto& argument : arguments.mid(1))
        all.push_back(argument.toStdString());
    options.debug = hasDebugSwitch(all);
    // The parsed request is discarded; only whether it parses matters here.
    if (!options.load.isEmpty() && !parseLoadRequest(options.load))
        options.error = "--load takes event|normal|memo|log:ROW[,ROW]";
    if (parser.isSet(layout)) {
        bool ok = false;
        int value = parser.value(layout).toInt(&ok);
        if (ok && value >= 1 && value <= kLayoutButtonCount)
            options.layout = value;
        else
            options.error = "--layout takes 1 to 5 (quad, front, interior, rear, thumbnails)";
    }
    if (parser.isSet(play)) {
        bool ok = false;
        double seconds = parser.value(play).toDouble(&ok);
        // Zero seconds is accepted; negative or non-numeric values set the error.
        if (ok && seconds >= 0)
            options.playSeconds = seconds;
        else
            options.error = "--play takes a number of seconds";
    }
    return options;
}

}  // namespace dl
