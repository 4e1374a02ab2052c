/*
 * Turns the command-line arguments into a GuiOptions value. QCommandLineParser reads the known
 * options, and card, load and screenshot are copied as given. Layout and play are converted and
 * range-checked; when a value is rejected, a message goes into error and the value is not stored.
 * The debug flag is decided apart from the parser, by hasDebugSwitch over every argument after the
 * program name.
 */
#include "app/gui/GuiOptions.h"

#include <QCommandLineParser>

#include "app/StartupChecks.h"

namespace dl {

GuiOptions parseGuiOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption card("card", "Open this card folder.", "DIR");
    QCommandLineOption load("load", "Load rows of a list: event|normal|memo|log:ROW[,ROW].",
                            "WHAT");
    QCommandLineOption layout("layout", "Video layout 1..4.", "N");
    QCommandLineOption play("play", "Play for this many seconds.", "SECONDS");
    QCommandLineOption screenshot("screenshot", "Save a screenshot of the window.", "FILE.png");
    QCommandLineOption quit("quit", "Quit after the other options have run.");
    QCommandLineOption debug("debug", "Diagnostic mode.");
    parser.addOptions({card, load, layout, play, screenshot, quit, debug});
    // QCommandLineParser::process shows help and ends the program for --help or an unknown option,
    // so the code below only sees arguments that parsed.
    parser.process(arguments);

    GuiOptions options;
    options.card = parser.value(card);
    options.load = parser.value(load);
    options.screenshot = parser.value(screenshot);
    options.quit = parser.isSet(quit);
    std::vector<std::string> all;
    // mid(1) drops the program name at index 0, and the rest are converted to std::string for
    // hasDebugSwitch.
    for (const auto& argument : arguments.mid(1))
        all.push_back(argument.toStdString());
    options.debug = hasDebugSwitch(all);
    if (parser.isSet(layout)) {
        bool ok = false;
        int value = parser.value(layout).toInt(&ok);
        // Only whole numbers 1 to 4 are kept: "3" sets layout 3, while "5" or "two" leaves layout
        // unset and fills error.
        if (ok && value >= 1 && value <= 4)
            options.layout = value;
        else
            options.error = "--layout takes 1, 2, 3 or 4";
    }
    if (parser.isSet(play)) {
        bool ok = false;
        double seconds = parser.value(play).toDouble(&ok);
        // Any non-negative number is accepted, fractions included, so "2.5" plays for 2.5 seconds.
        // If both options fail, this message overwrites the layout one.
        if (ok && seconds >= 0)
            options.playSeconds = seconds;
        else
            options.error = "--play takes a number of seconds";
    }
    return options;
}

}  // namespace dl
