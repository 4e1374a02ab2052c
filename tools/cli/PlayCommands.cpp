// "play": loads an event or normal entry through the viewer session and runs its play
// clock on a virtual clock (25 ms ticks) or the real one, printing one line per position:
// per channel the frame it stands on and, with --decode, the stamp read back from the
// picture its pane shows; and the recording time of the sound being played. The sound
// plays on the clock without a device, or with --realtime --audio-device through the
// system's sound output, where it is the position the device reports as played.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/CardLoading.h"
#include "cli/CliArguments.h"
#include "formats/RecorderTime.h"
#include "platform/ProcessUsage.h"
#include "playback/ClockedAudioSink.h"
#include "samplecard/PictureStamp.h"

#ifdef DRIVLOOK_HAVE_AUDIO_DEVICE
#include <QCoreApplication>

#include "codec/qt/QtAudioSink.h"
#endif

namespace dl::cli {
namespace {

using nlohmann::json;

constexpr int64_t kTickMs = 25;

// The panes: they count the pictures handed to them and read each one's stamp.
class StampReadingPanes : public FrameSink {
  public:
    void showFrame(const PaneFrame& frame) override {
        ++frames;
        if (frame.channel < 0 || frame.channel > 2) return;
        stamps[size_t(frame.channel)] =
            samplecard::readPictureStamp(frame.bgr, frame.width, frame.height, frame.rowBytes);
    }
    void showBlank(int channel) override {
        if (channel >= 0 && channel <= 2) stamps[size_t(channel)].reset();
    }
    long frames = 0;
    std::array<std::optional<samplecard::PictureStamp>, 3> stamps;
};

// Counts the positions and keeps the time the digits show of the last one.
class PositionCounter : public PositionListener {
  public:
    void positionChanged(const FRAMEINFOVIDEO& data, double, double, double) override {
        ++count;
        shownTime = data.time;
    }
    long count = 0;
    SYSTEMTIME shownTime{};
};

struct PlayArguments {
    std::string card;
    int eventRow = -1;
    int normalRow = -1;
    std::string from;
    int speed = 3;
    double seconds = 0;
    std::string step;
    int count = 1;
    bool decode = false;
    bool json = false;
    bool realtime = false;
    bool audioDevice = false;
    bool bench = false;
    bool skipParked = false;
};

// What a played stretch cost: processor time per second of recording on the session's
// thread (the window's thread in the viewer) and on the decode workers and sound feeder,
// over the first minute and the last minute played, and the peak resident memory after
// the first minute and at the end.
class PlayUsage {
  public:
    void start(int64_t clockMs) {
        startClockMs_ = clockMs;
        window_ = {clockMs, threadCpuSeconds(), processCpuSeconds()};
        first_.reset();
    }
    void passed(int64_t clockMs) {
        if (std::llabs(clockMs - window_.clockMs) < 60000) return;
        const Stretch done = stretchTo(clockMs);
        if (!first_) {
            first_ = done;
            peakAtMinuteKb_ = peakResidentKb();
        }
        last_ = done;
        window_ = {clockMs, threadCpuSeconds(), processCpuSeconds()};
    }
    json figures(int64_t clockMs, long framesDecoded) const {
        const Stretch tail = stretchTo(clockMs);
        const Stretch first = first_.value_or(tail);
        const Stretch last = first_ ? last_ : tail;
        const double recordingSeconds = double(std::llabs(clockMs - startClockMs_)) / 1000.0;
        return {{"recordingSeconds", recordingSeconds},
                {"cpuSeconds", processCpuSeconds() - startCpuSeconds()},
                {"cpuPerRecordingSecond",
                 recordingSeconds > 0 ? (processCpuSeconds() - startCpuSeconds()) / recordingSeconds
                                      : 0},
                {"sessionThreadCpuPerSecondFirstMinute", first.sessionPerSecond()},
                {"sessionThreadCpuPerSecondLastMinute", last.sessionPerSecond()},
                {"workerCpuPerSecondFirstMinute", first.workersPerSecond()},
                {"workerCpuPerSecondLastMinute", last.workersPerSecond()},
                {"framesDecoded", framesDecoded},
                {"peakRssKbAtOneMinute", peakAtMinuteKb_.value_or(-1)},
                {"peakRssKb", peakResidentKb().value_or(-1)}};
    }

  private:
    struct Mark {
        int64_t clockMs = 0;
        double threadCpu = 0;
        double processCpu = 0;
    };
    struct Stretch {
        double seconds = 0;
        double sessionCpu = 0;
        double workerCpu = 0;
        double sessionPerSecond() const { return seconds > 0 ? sessionCpu / seconds : 0; }
        double workersPerSecond() const { return seconds > 0 ? workerCpu / seconds : 0; }
    };
    Stretch stretchTo(int64_t clockMs) const {
        const double thread = threadCpuSeconds() - window_.threadCpu;
        const double process = processCpuSeconds() - window_.processCpu;
        return {double(std::llabs(clockMs - window_.clockMs)) / 1000.0, thread, process - thread};
    }
    double startCpuSeconds() const { return startProcessCpu_; }

    int64_t startClockMs_ = 0;
    double startProcessCpu_ = processCpuSeconds();
    Mark window_;
    std::optional<Stretch> first_;
    Stretch last_;
    std::optional<long> peakAtMinuteKb_;
};

class PlayRun {
  public:
    PlayRun(CliContext& context, const PlayArguments& args, const TimeSource& time)
        : args_(args),
          time_(time),
          startedMs_(time.nowMs()),
          card_(context.app(), args.card, &time, [this, &time] { return soundOutput(time); }) {
        if (args.skipParked) context.app().settings.skipParked = true;
    }

    // Loads the entry through the event or normal flow, as the viewer's Load button does.
    void load() {
        ViewerSession& session = card_.session();
        session.setFrameSink(args_.decode ? &panes_ : nullptr);
        session.setPositionListener(&positions_);
        if (args_.eventRow >= 0) {
            requireRow(args_.eventRow, card_.lists().eventRows.size(), "event");
            card_.load(CatalogueList::Event, {args_.eventRow});
        } else {
            requireRow(args_.normalRow, card_.lists().normalRows.size(), "normal");
            card_.load(CatalogueList::Normal, {args_.normalRow});
        }
        if (!args_.from.empty())
            drive().gotoMillis(timeWithin(args_.from, drive().beginMs(), drive().endMs()), true);
        showPictures();
        print();
    }

    void steps() {
        for (int i = 0; i < args_.count; ++i) {
            if (args_.step == "next")
                card_.session().Next();
            else
                card_.session().Previous();
            showPictures();
            print();
        }
    }

    // Runs the clock; advance() moves the time source by one tick (or waits for it).
    void play(const std::function<void()>& advance) {
        ViewerSession& session = card_.session();
        session.clock().playAt(PlayState(args_.speed));
        startedMs_ = time_.nowMs();
        usage_.start(session.clock().clockMs());
        const int64_t limitMs = int64_t(args_.seconds * 1000);
        int64_t elapsedMs = 0;
        while (session.clock().videoTimerRunning() && (limitMs <= 0 || elapsedMs < limitMs)) {
            advance();
            elapsedMs += kTickMs;
            const long before = positions_.count;
            session.tick();
            if (sound_) sound_->advance();
            showPictures();
            usage_.passed(session.clock().clockMs());
            if (positions_.count != before || !session.clock().videoTimerRunning()) print();
        }
        if (args_.bench)
            std::cout << usage_.figures(session.clock().clockMs(), panes_.frames).dump() << "\n";
        session.Stop();
    }

  private:
    CDriveRecInfo& drive() { return *card_.session().drives().drive(0); }

    std::unique_ptr<AudioSink> soundOutput(const TimeSource& time) {
#ifdef DRIVLOOK_HAVE_AUDIO_DEVICE
        if (args_.audioDevice) return makeSystemAudioSink();
#endif
        auto sink = std::make_unique<ClockedAudioSink>(time, false);
        sound_ = sink.get();
        return sink;
    }

    // The pictures decoded so far reach the panes: on the virtual clock every requested
    // picture is waited for; on the real clock the panes take what is ready, as the window.
    void showPictures() {
        if (!args_.decode) return;
        if (args_.realtime)
            card_.session().presentPictures();
        else
            card_.session().settlePictures();
    }

    json channelJson(int c, int64_t clockMs) {
        const CDriveRecChannel& channel = drive().channel(c);
        const bool has = channel.hasCurrentFrame();
        const FramePipeline::Shown& shown = card_.session().pictures().shown(c);
        const bool decoded = has && shown.frame.bgr && shown.key.drive == &drive() &&
                             shown.key.file == channel.currentFile() &&
                             shown.key.frame == channel.currentFrameIndex();
        json stamp = nullptr;
        if (const auto& read = panes_.stamps[size_t(c)])
            stamp = {{"channel", read->channel}, {"timeMs", read->timeNear(clockMs)}};
        return {{"channel", c},
                {"file", has ? channel.currentFile() : -1},
                {"frame", has ? channel.currentFrameIndex() : -1},
                {"frameTimeMs", has ? channel.currentFrameMs() : 0},
                {"decoded", decoded},
                {"shownStamp", stamp}};
    }

    void print() {
        if (args_.bench) return;
        const ViewerSession& session = card_.session();
        const int64_t clockMs = session.playTimeMs();
        json channels = json::array();
        for (int c = 0; c < CDriveRecInfo::kChannels; ++c)
            channels.push_back(channelJson(c, clockMs));
        const std::optional<int64_t> soundMs = session.soundRecordingMs();
        const TimeCorrection& correction = session.timeCorrection();
        if (args_.json) {
            json line = {{"playTimeMs", clockMs},
                         {"playTime", cliTimeText(clockMs)},
                         {"shownTime", cliTimeText(TimeToMillis(positions_.shownTime))},
                         {"positionTimeMs", session.clock().playTimeMs()},
                         {"state", int(session.clock().playState())},
                         {"elapsedMs", time_.nowMs() - startedMs_},
                         {"skipping", session.clock().skipping()},
                         {"channels", channels},
                         {"soundTimeMs", soundMs ? json(*soundMs) : json(nullptr)}};
            if (correction.wanted) line["timeNote"] = correction.note();
            std::cout << line.dump() << "\n";
            return;
        }
        // The time as the digits show it (GPS-corrected with --gps-time), then the clock's own.
        std::cout << cliTimeText(correction.apply(clockMs)) << "\t" << clockMs << "\tstate "
                  << int(session.clock().playState());
        for (const json& c : channels)
            std::cout << "\tch" << c["channel"].get<int>() + 1 << " " << c["file"] << "/"
                      << c["frame"];
        std::cout << "\n";
    }

    const PlayArguments& args_;
    const TimeSource& time_;
    int64_t startedMs_ = 0;              // the time source's reading when play started
    ClockedAudioSink* sound_ = nullptr;  // owned by the session's sound feeder; none at a device
    StampReadingPanes panes_;
    PositionCounter positions_;
    PlayUsage usage_;
    CardLoading card_;  // last: the session goes before the panes it shows on
};

int runPlay(CliContext& context, const PlayArguments& args) {
    std::ios::sync_with_stdio(false);
#ifdef DRIVLOOK_HAVE_AUDIO_DEVICE
    // Qt's sound output needs the application object.
    int argc = 1;
    char name[] = "drivlook-cli";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (args.audioDevice && !QCoreApplication::instance()) {
        application = std::make_unique<QCoreApplication>(argc, argv);
        if (!systemAudioOutputAvailable()) std::cerr << "No sound device: playing without sound.\n";
    }
#endif
    if (args.realtime) {
        SteadyTimeSource time;
        PlayRun run(context, args, time);
        run.load();
        auto next = std::chrono::steady_clock::now();
        run.play([&next] {
            next += std::chrono::milliseconds(kTickMs);
            std::this_thread::sleep_until(next);
        });
        return 0;
    }
    VirtualTimeSource time;
    PlayRun run(context, args, time);
    run.load();
    if (!args.step.empty())
        run.steps();
    else
        run.play([&time] { time.advance(kTickMs); });
    return 0;
}

}  // namespace

void registerPlayCommands(CLI::App& cli, CliContext& context) {
    auto args = std::make_shared<PlayArguments>();
    CLI::App* play = cli.add_subcommand("play", "Play an event or normal entry on the play clock");
    play->add_option("card", args->card, "Card folder")->required();
    auto* event =
        play->add_option("--event", args->eventRow, "Event row (0-based)")->check(rowValue());
    auto* normal =
        play->add_option("--normal", args->normalRow, "Normal row (0-based)")->check(rowValue());
    event->excludes(normal);
    play->add_option("--from", args->from, "Start time \"YYYY.MM.DD hh:mm:ss\" within the entry")
        ->check(timeValue());
    play->add_option("--speed", args->speed, "Play state 2..13")->check(CLI::Range(2, 13));
    play->add_option("--seconds", args->seconds, "Stop after this much real or virtual time")
        ->check(secondsValue());
    play->add_option("--step", args->step, "Single steps instead of playing")
        ->check(CLI::IsMember({"next", "prev"}));
    play->add_option("--count", args->count, "Number of single steps")->check(countValue());
    play->add_flag("--decode", args->decode,
                   "Decode every channel's frames and read the stamp of each shown picture");
    play->add_flag("--json", args->json, "One JSON object per line");
    auto* realtime = play->add_flag("--realtime", args->realtime, "Run on the real clock");
#ifdef DRIVLOOK_HAVE_AUDIO_DEVICE
    play->add_flag("--audio-device", args->audioDevice,
                   "Play the sound through the system's sound output")
        ->needs(realtime);
#else
    (void)realtime;
#endif
    addGpsTimeFlag(*play, context);
    play->add_flag("--skip-parked", args->skipParked,
                   "Play through parked stretches at the SkipParkedSpeed setting (16x)");
    play->add_flag("--bench", args->bench,
                   "Print only what playing cost (processor time, peak memory) as JSON");
    play->callback([&context, args, event, normal] {
        if (event->count() == 0 && normal->count() == 0)
            throw CLI::RequiredError("--event or --normal");
        context.run = [&context, args] { return runPlay(context, *args); };
    });
}

}  // namespace dl::cli
