// The Drivlook viewer.
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "app/AppContext.h"
#include "app/StartupChecks.h"
#include "platform/InstanceLock.h"

namespace {

struct GuiOptions {
    QString card;
    QString screenshot;
    bool quit = false;
};

GuiOptions parseOptions(const QApplication& application) {
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption card("card", "Open this card folder.", "DIR");
    QCommandLineOption screenshot("screenshot", "Save a screenshot of the window.", "FILE.png");
    QCommandLineOption quit("quit", "Quit after the other options have run.");
    QCommandLineOption debug("debug", "Debug mode.");
    parser.addOptions({card, screenshot, quit, debug});
    parser.process(application);
    return {parser.value(card), parser.value(screenshot), parser.isSet(quit)};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    QApplication application(argc, argv);
    application.setApplicationName("Drivlook");
    GuiOptions options = parseOptions(application);

    dl::InstanceLock instanceLock("DR_TOLMERE");
    dl::AppContext context;
    std::string programFolder = dl::currentFolder();
    if (auto missing = dl::missingProgramFile(programFolder)) {
        auto texts = dl::LanguageTable::choose(programFolder);
        QString message = QString::fromStdString(dl::checkFileMessage(texts, *missing));
        fprintf(stderr, "drivlook: %s\n", qPrintable(message));
        // A scripted run (--quit) must not wait for a click.
        if (!options.quit) QMessageBox::critical(nullptr, "Drivlook", message);
        return 1;
    }
    dl::AppContext::initialise(context, programFolder);
    context.debug = dl::hasDebugSwitch(arguments);

    QMainWindow window;
    window.setWindowTitle(QString::fromStdString("Drivlook - " + context.settings.shownModelName));
    auto* placeholder = new QLabel(options.card.isEmpty() ? "No card open" : options.card);
    placeholder->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(placeholder);
    window.resize(1280, 800);
    window.show();

    if (!options.screenshot.isEmpty() || options.quit) {
        QTimer::singleShot(500, [&] {
            if (!options.screenshot.isEmpty()) window.grab().save(options.screenshot);
            if (options.quit) application.quit();
        });
    }
    return application.exec();
}
