/*
 * Runs the viewer's start-up and then its command-line script. InitInstance takes the instance
 * lock and stops with a message when a program file is missing. It then initialises the context,
 * fonts and skin and builds and shows the main frame, routing prompts to stderr in a scripted run.
 * A single-shot timer afterwards calls runScript. runScript opens the card, ticks and loads rows,
 * settles pictures, presses a layout button, plays, saves a screenshot and quits, in that order,
 * each step only when its option is given.
 */
#include "gui/CDrivlookApp.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <iostream>

#include "app/ProgramFolder.h"
#include "app/StartupChecks.h"
#include "control/CWndSearch.h"
#include "control/SkinStyle.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/GuiTools.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"

namespace dl {

namespace {

constexpr const char* kInstanceName = "DR_TOLMERE";
constexpr int kScriptStartDelayMs = 300;

}  // namespace

CDrivlookApp::CDrivlookApp(GuiOptions options) : options_(std::move(options)) {}

CDrivlookApp::~CDrivlookApp() = default;

void CDrivlookApp::reportStartupFailure(const QString& message) {
    fprintf(stderr, "drivlook: %s\n", qPrintable(message));
    // A scripted run must not wait for a click.
    if (!options_.scripted()) QMessageBox::critical(nullptr, "Drivlook", message);
}

bool CDrivlookApp::InitInstance() {
    // The lock file stands for the named mutex; a second viewer is allowed to run.
    instanceLock_ = std::make_unique<InstanceLock>(kInstanceName);
    // A held lock is only traced, and start-up goes on.
    if (instanceLock_->alreadyHeld()) DL_TRACE("Another viewer is running");

    const std::string programFolder = dl::programFolder();
    // This check runs before the context is initialised, so the failure message uses a language
    // table chosen straight from the program folder.
    if (auto missing = missingProgramFile(programFolder)) {
        auto texts = LanguageTable::choose(programFolder);
        reportStartupFailure(QString::fromStdString(checkFileMessage(texts, *missing)));
        return false;
    }
    AppContext::initialise(context_, programFolder);
    // The command-line debug flag overwrites whatever initialise set.
    context_.debug = options_.debug;

    QFont systemFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    DL_TRACE("%s", qPrintable(systemFont.family()));
    DL_TRACE("Qt Ver : %s", qVersion());
    fonts_ = AppFonts::fromSystemFont(systemFont);
    // The base font is set before any widget is built, so the frame and its children inherit it.
    QApplication::setFont(fonts_.base);

    SkinDescription skin = SkinDescription::load(joinPath(programFolder, kSkinFileName));
    applySkin(skin);
    frame_ = std::make_unique<CMainFrame>(context_, skin, fonts_);
    tools_ = std::make_unique<GuiTools>(*frame_);
    frame_->setTools(tools_.get());
    if (options_.scripted()) {
        // A scripted run says its messages on stderr and answers every question no.
        scriptedPrompts_ = std::make_unique<ConsolePrompts>(context_.texts);
        scriptedPrompts_->echo = &std::cerr;
        scriptedPrompts_->echoPrefix = "drivlook: ";
        scriptedPrompts_->echoCaption = true;
        scriptedPrompts_->otherwise = Answer::No;
        frame_->setPrompts(scriptedPrompts_.get());
    }
    frame_->show();
    frame_->startMapView();
    if (!options_.error.isEmpty()) fprintf(stderr, "drivlook: %s\n", qPrintable(options_.error));
    // singleShot fires only once the event loop runs, so the script starts after InitInstance has
    // returned and the window is up.
    QTimer::singleShot(kScriptStartDelayMs, this, &CDrivlookApp::runScript);
    return true;
}

bool CDrivlookApp::saveScreenshot(const QString& path) {
    // repaint paints at once and processEvents handles pending events, so grab captures the
    // window's current state.
    frame_->repaint();
    QApplication::processEvents();
    if (!frame_->grab().save(path)) {
        fprintf(stderr, "drivlook: cannot write %s\n", qPrintable(path));
        return false;
    }
    // The saved path is printed and flushed on stdout for whoever runs the script.
    printf("%s\n", qPrintable(path));
    fflush(stdout);
    return true;
}

void CDrivlookApp::loadRows(const LoadRequest& request) {
    CWndSearch* list = frame_->panel()->fileList();
    list->showList(request.kind);
    list->clearChecks(request.kind);
    // Rows past the end of the list are reported and skipped; the remaining ticked rows are loaded
    // together by one press of Load.
    for (int row : request.rows) {
        if (row >= list->rowCount(request.kind))
            fprintf(stderr, "drivlook: --load: no row %d in that list\n", row);
        else
            list->setChecked(request.kind, row, true);
    }
    frame_->commands().loadTicked(request.kind);
}

void CDrivlookApp::playFor(double seconds) {
    frame_->playback().Play();
    QEventLoop wait;
    // The local event loop keeps the window and playback running while it waits; 1.5 seconds waits
    // 1500 ms.
    QTimer::singleShot(int(seconds * 1000), &wait, &QEventLoop::quit);
    wait.exec();
    frame_->playback().Pause();
}

void CDrivlookApp::runScript() {
    if (!options_.card.isEmpty()) frame_->commands().openCardFolder(options_.card.toStdString());
    if (auto request = parseLoadRequest(options_.load)) loadRows(*request);
    // The loaded pictures are shown before the layout is chosen: the thumbnail grid opens
    // only over a camera that shows a picture.
    frame_->session().core().settlePictures();
    if (options_.layout) frame_->commands().pressLayoutButton(*options_.layout);
    if (options_.playSeconds) playFor(*options_.playSeconds);
    // When no screenshot is asked for, the run counts as saved, so --quit exits with 1 only when
    // saving failed.
    bool saved = options_.screenshot.isEmpty() || saveScreenshot(options_.screenshot);
    if (options_.quit) {
        frame_->close();
        QApplication::exit(saved ? 0 : 1);
    }
}

}  // namespace dl
