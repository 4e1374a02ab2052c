// What the window costs and how fast it answers, measured on the viewer itself (the
// main window as the application object builds it, in this process) under an X server of the
// benchmark's own (Xvfb), with the map off and no sound device:
// - three 720×480 MPEG-4 cameras recorded at 30 fps (a key frame every 15 frames) played
//   at normal speed: processor time of the whole viewer per second of recording (goal: at
//   most 0.10), and of the window's thread against the decode threads together (goal: the
//   window's thread no more);
// - a click on the seek bar while paused, to the last of the three panes painted at the new
//   time, over 40 clicks (goal: 95th percentile at most 100 ms);
// - the seek bar dragged across the recording for 3 s: new pictures painted per second in
//   each pane (goal: at least 10).
//
// Usage: drivlook-bench-window [CARD]  (default: a card folder in the temporary folder,
// written once and reused). Needs Xvfb.
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "app/ConsolePrompts.h"
#include "app/StartupChecks.h"
#include "app/ViewerSettings.h"
#include "common/BenchCards.h"
#include "common/XServer.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/CWndSearch.h"
#include "control/CWndSeekBar.h"
#include "control/SkinDescription.h"
#include "control/SkinStyle.h"
#include "formats/RecorderTime.h"
#include "gui/AppFonts.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "mapctrl/CNQHtmlView.h"
#include "platform/ProcessUsage.h"
#include "samplecard/CodecPictures.h"

namespace {

using namespace dl;
namespace fs = std::filesystem;

constexpr int kEventSeconds = 20;
constexpr int kEventFps = 30;
constexpr double kPlaySeconds = 12;
constexpr int kSeeks = 40;
constexpr double kDragSeconds = 3;
constexpr int kMouseStepMs = 16;

double nowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The "complete" marker is written last, so a card whose writing was cut off has no marker and is
// removed and written again on the next run; only the 20 s, 30 fps event with entry number 1 is
// recorded, and the normal folders stay empty.
void writeCard(const std::string& root) {
    if (fs::exists(root + "/complete")) return;
    fs::remove_all(root);
    for (const char* folder : {"ch1/event", "ch2/event", "ch3/event", "audio/event", "ch1/normal",
                               "ch2/normal", "ch3/normal", "audio/normal", "memo", "log"})
        fs::create_directories(root + "/" + folder);
    std::cerr << "writing the benchmark card into " << root << " ...\n";
    const int64_t t0 = samplecard::localMillisOf(samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30));
    bench::writeRecording(root, "event", 1, t0, kEventSeconds, kEventFps,
                          samplecard::codecPictures());
    std::ofstream(root + "/complete") << "";
}

// Reads the process's user plus system processor time from /proc/<pid>/stat and returns 0 when the
// file or its closing parenthesis is missing; e.g. 250 user and 50 system ticks at 100 ticks per
// second give 3.0 s.
double processSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    // The command name sits in parentheses and may itself hold spaces or ')', so the last ')'
    // marks where the numeric fields begin.
    if (!std::getline(in, text) || text.rfind(')') == std::string::npos) return 0;
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    // The text after ") " starts at field 3; eleven reads skip fields 3 to 13, leaving the user
    // and system times as the next two fields.
    for (int i = 3; i <= 13; ++i)
        fields >> field;
    long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// Every picture the three channel panes paint: the pane, the frame time it shows and when
// the paint was over.
class PaintWatch : public QObject {
  public:
    // pane is the channel index 0 to 2, frameMs the recorded time of the frame shown, and atMs the
    // nowMs reading when the queued note ran.
    struct Paint {
        int pane;
        int64_t frameMs;
        double atMs;
    };
    explicit PaintWatch(CWndPanePanel& panes) : panes_(panes) {
        for (int c = 0; c < 3; ++c)
            panes.pane(c)->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Always returns false, so the pane still paints; the filter only watches.
        if (event->type() != QEvent::Paint) return false;
        auto* pane = static_cast<CPaneVideo*>(watched);
        // Paints of a pane with no picture yet are skipped, so an empty pane never counts as
        // shown.
        if (!pane->hasPicture()) return false;
        const int index = pane->index();
        // The frame time is read before the pane paints, so it names the picture this paint puts
        // on screen.
        const int64_t frameMs = TimeToMillis(pane->frame().time);
        // Noted once the paint and the flush to the screen are done.
        QMetaObject::invokeMethod(
            this,
            [this, index, frameMs] {
                // The list keeps growing until main clears it, which it does before each measured
                // phase.
                paints.push_back({index, frameMs, nowMs()});
            },
            Qt::QueuedConnection);
        return false;
    }
    std::vector<Paint> paints;

  private:
    CWndPanePanel& panes_;
};

// Runs the window's events for a while.
void runFor(double ms) {
    // Waiting in 1 ms steps keeps timers, paints and the queued paint notes running until the
    // deadline passes.
    const double until = nowMs() + ms;
    while (nowMs() < until)
        QTest::qWait(1);
}

// Nearest rank with rounding: for 40 values, 0.95 gives index int(0.95 × 39 + 0.5) = 37, 0.5 gives
// 20 and 1.0 gives 39, the maximum; an empty list gives 0, and the copy leaves the caller's order
// alone.
double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path self = fs::absolute(argv[0]).parent_path();
    // The settings and the skin are read from the "program" folder beside the folder that holds
    // this binary.
    const fs::path programFolder = self.parent_path() / "program";
    const std::string card =
        argc > 1 ? argv[1] : (fs::temp_directory_path() / "drivlook-bench-window-card").string();
    writeCard(card);
    const std::string work = (fs::temp_directory_path() / "drivlook-bench-window").string();
    fs::create_directories(work + "/runtime");
    fs::create_directories(work + "/config");
    // The runtime folder is limited to its owner, as the XDG runtime folder rules require.
    fs::permissions(work + "/runtime", fs::perms::owner_all);

    bench::XServer x;
    if (x.display.empty()) {
        std::cerr << "cannot start Xvfb\n";
        return 1;
    }
    // All of this is set before QApplication is built, so Qt connects to the benchmark's own Xvfb,
    // settings go to the work folder, and sound is pointed at a socket nothing serves; tzset makes
    // the TZ change apply to this process at once.
    setenv("DISPLAY", x.display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (work + "/runtime").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + work + "/no-sound-server").c_str(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    // Written before the frame is built, so the frame reads it when it starts.
    ViewerSettings::load(programFolder.string()).writeInt("MAP", "MapType", 4);  // no map

    // cpuSecondsByThreadName reports this thread as "window"; the decode threads are picked out
    // later by their "decode ch" prefix.
    nameThisThread("window");
    // Both of these are set before the application object exists, which Qt requires for the shared
    // contexts attribute.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    CNQHtmlView::UseSoftwareRendering();
    QApplication application(argc, argv);
    // The viewer as its application object starts it, over the build's program folder.
    AppContext context;
    AppContext::initialise(context, programFolder.string());
    const AppFonts fonts =
        AppFonts::fromSystemFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    QApplication::setFont(fonts.base);
    SkinDescription skin = SkinDescription::load((programFolder / kSkinFileName).string());
    applySkin(skin);
    ConsolePrompts prompts(context.texts);
    // Any question the viewer asks during the run is answered No instead of waiting for a person.
    prompts.otherwise = Answer::No;
    CMainFrame frame(context, skin, fonts);
    frame.setPrompts(&prompts);
    frame.show();
    frame.startMapView();
    runFor(300);
    frame.commands().openCardFolder(card);
    CWndSearch* list = frame.panel()->fileList();
    list->showList(FileListKind::Event);
    list->setChecked(FileListKind::Event, 0, true);
    frame.commands().loadTicked(FileListKind::Event);
    ViewerSession& session = frame.session().core();
    // Loading happens in the background, so the load is polled every 50 ms for up to 30 s.
    for (int waited = 0; waited < 30000 && session.driveCount() == 0; waited += 50)
        runFor(50);
    if (session.driveCount() == 0) {
        std::cerr << "the viewer did not load the event\n";
        return 1;
    }
    // Gives the first pictures time to appear before anything is measured.
    runFor(500);
    CDriveRecInfo& drive = *session.drives().currentDrive();
    CWndPanePanel& panes = *frame.panel()->panes();
    CWndSeekBar& bar = *frame.panel()->seekBar();
    PaintWatch watch(panes);

    // ---- playing ---------------------------------------------------------------------------
    const int64_t clockBefore = session.playTimeMs();
    // Each starting figure is taken just before Play, so the differences cover only the play;
    // threadCpuSeconds measures this window thread.
    const double cpuBefore = processCpuSeconds();
    const double windowBefore = threadCpuSeconds();
    const std::map<std::string, double> threadsBefore = cpuSecondsByThreadName();
    const double xBefore = processSeconds(x.pid);
    watch.paints.clear();
    frame.playback().Play();
    runFor(kPlaySeconds * 1000);
    frame.playback().Pause();
    // Processor figures are divided by recorded time from the play clock, not by wall time; 12 s
    // at normal speed should give about 12, and fewer than 6 fails the run.
    const double recordedSeconds = double(session.playTimeMs() - clockBefore) / 1000.0;
    const double cpu = processCpuSeconds() - cpuBefore;
    const double window = threadCpuSeconds() - windowBefore;
    const double xServer = processSeconds(x.pid) - xBefore;
    double decode = 0;
    std::map<std::string, double> threads;
    // Threads that started during the play have no starting figure and count from zero; rfind at
    // position 0 is a prefix test for the decode threads.
    for (const auto& [name, seconds] : cpuSecondsByThreadName()) {
        const auto before = threadsBefore.find(name);
        threads[name] = seconds - (before == threadsBefore.end() ? 0 : before->second);
        if (name.rfind("decode ch", 0) == 0) decode += threads[name];
    }
    // Every paint with a picture counts here, including repaints of the same frame.
    std::array<int, 3> painted{};
    for (const PaintWatch::Paint& paint : watch.paints)
        ++painted[size_t(paint.pane)];
    if (recordedSeconds < kPlaySeconds / 2) {
        std::cerr << "the viewer played only " << recordedSeconds << " s\n";
        return 1;
    }

    // ---- seeking while paused ----------------------------------------------------------------
    runFor(300);
    // Every click and drag happens at this height in the middle of the bar.
    const int y = bar.height() / 2;
    std::vector<double> seekMs;
    int missed = 0;
    // A fixed seed gives the same click targets on every run.
    uint32_t random = 12345;
    int64_t previousMs = session.playTimeMs();
    for (int i = 0; i < kSeeks; ++i) {
        int64_t targetMs = previousMs;
        // Each target is at least 1 s from the last, so every click changes the picture; (random
        // >> 8) % 19400 keeps targets from 300 ms after the start to 19 699 ms, clear of both ends
        // of the 20 s event.
        while (std::llabs(targetMs - previousMs) < 1000) {
            random = random * 1103515245u + 12345u;
            targetMs = drive.beginMs() + 300 +
                       int64_t((random >> 8) % uint32_t(kEventSeconds * 1000 - 600));
        }
        previousMs = targetMs;
        watch.paints.clear();
        const double clickedMs = nowMs();
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar.xOfTime(targetMs), y));
        // The expected frames are read from each channel right after the click returns, so the
        // wait matches the frame the seek chose, which can differ from targetMs.
        std::array<int64_t, 3> expected{};
        for (int c = 0; c < 3; ++c)
            expected[size_t(c)] = drive.channel(c).currentFrameMs();
        std::array<double, 3> shownAt{-1, -1, -1};
        // Polls every millisecond for up to 2 s and keeps, for each pane, the first paint of its
        // expected frame.
        while (nowMs() - clickedMs < 2000 &&
               std::any_of(shownAt.begin(), shownAt.end(), [](double t) { return t < 0; })) {
            QTest::qWait(1);
            for (const PaintWatch::Paint& paint : watch.paints)
                if (shownAt[size_t(paint.pane)] < 0 &&
                    paint.frameMs == expected[size_t(paint.pane)])
                    shownAt[size_t(paint.pane)] = paint.atMs;
        }
        // If any pane never shows its frame within 2 s, the click is counted as missed and adds no
        // time.
        if (std::any_of(shownAt.begin(), shownAt.end(), [](double t) { return t < 0; })) {
            ++missed;
            continue;
        }
        // The latency is measured to the slowest pane's paint; the 50 ms pause lets that seek
        // settle before the next click.
        seekMs.push_back(*std::max_element(shownAt.begin(), shownAt.end()) - clickedMs);
        runFor(50);
    }

    // ---- dragging ----------------------------------------------------------------------------
    const int fromX = bar.xOfTime(drive.beginMs() + 1000);
    // The drag runs from 1 s after the start to 1 s before the end, so it never presses at either
    // edge of the bar.
    const int toX = bar.xOfTime(drive.endMs() - 1000);
    watch.paints.clear();
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(fromX, y));
    const double dragStart = nowMs();
    // x follows elapsed time in a straight line, e.g. halfway across at 1500 ms; elapsed is read
    // again after each 16 ms step, so the last move comes just before 3 s and the release lands on
    // toX.
    for (double elapsed = 0; elapsed < kDragSeconds * 1000; elapsed = nowMs() - dragStart) {
        const int xNow = fromX + int(double(toX - fromX) * elapsed / (kDragSeconds * 1000));
        QTest::mouseMove(&bar, QPoint(xNow, y));
        runFor(kMouseStepMs);
    }
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(toX, y));
    const double dragSeconds = (nowMs() - dragStart) / 1000.0;
    // Sets keep only distinct frame times, so repaints of one picture do not count as new
    // pictures.
    std::array<std::set<int64_t>, 3> dragPictures;
    for (const PaintWatch::Paint& paint : watch.paints)
        dragPictures[size_t(paint.pane)].insert(paint.frameMs);

    const QSize paneSize = panes.pane(0)->size();
    const QSize pictureSize = panes.pane(0)->picture().size();
    std::cout << "three 720x480 MPEG-4 cameras at 30 fps, normal speed, map off, under Xvfb, "
              << "panes of " << paneSize.width() << "x" << paneSize.height() << " (pictures "
              << pictureSize.width() << "x" << pictureSize.height() << "):\n"
              << "  recording seconds played        " << recordedSeconds << "\n"
              << "  viewer processor s per s        " << cpu / recordedSeconds
              << "  (goal: at most 0.10)\n"
              << "  window thread s per s           " << window / recordedSeconds << "\n"
              << "  decode threads s per s          " << decode / recordedSeconds
              << "  (goal: the window thread no more)\n"
              << "  X server s per s                " << xServer / recordedSeconds << "\n"
              << "  pictures painted per s per pane " << painted[0] / recordedSeconds << ", "
              << painted[1] / recordedSeconds << ", " << painted[2] / recordedSeconds << "\n"
              << "  threads (s per s):";
    // Only threads that used processor time during the play are listed.
    for (const auto& [name, seconds] : threads)
        if (seconds > 0) std::cout << "  " << name << " " << seconds / recordedSeconds;
    std::cout << "\n"
              << "seek bar click to the last pane painted, " << seekMs.size() << " clicks ("
              << missed << " never painted):\n"
              << "  median " << percentile(seekMs, 0.5) << " ms, p95 " << percentile(seekMs, 0.95)
              << " ms  (goal: at most 100), max " << percentile(seekMs, 1.0) << " ms\n"
              << "seek bar dragged for " << dragSeconds << " s: new pictures per s per pane "
              << double(dragPictures[0].size()) / dragSeconds << ", "
              << double(dragPictures[1].size()) / dragSeconds << ", "
              << double(dragPictures[2].size()) / dragSeconds << "  (goal: at least 10)\n";
    frame.close();
    // Exits with 1 only when no click was painted at all; the goals are printed and do not decide
    // the exit status.
    return seekMs.empty() ? 1 : 0;
}
