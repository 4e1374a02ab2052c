// "play": loads an event or normal entry as the viewer does and runs the play clock on a
// virtual clock (25 ms ticks) or the real one, printing one line per position.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/CardLoading.h"
#include "formats/RecorderTime.h"
#include "platform/ProcessUsage.h"
#include "playback/CMgrPlayControl.h"
#include "playback/LoadedDrives.h"

namespace dl::cli {
namespace {

using nlohmann::json;

constexpr int64_t kTickMs = 25;

// Panes that only count what they are handed.
class CountingPanes : public FrameSink {
  public:
    void showFrame(const PaneFrame&) override { ++frames; }
    void showBlank(int) override {}
    long frames = 0;
};

class PositionCounter : public PositionListener {
  public:
    void positionChanged(const FRAMEINFOVIDEO&, double, double, double) override { ++count; }
    long count = 0;
};

std::optional<int64_t> parseTimeText(const std::string& text) {
    SYSTEMTIME t;
    int y, mo, d, h, mi, s;
    if (std::sscanf(text.c_str(), "%d.%d.%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6)
        return std::nullopt;
    t.wYear = uint16_t(y), t.wMonth = uint16_t(mo), t.wDay = uint16_t(d);
    t.wHour = uint16_t(h), t.wMinute = uint16_t(mi), t.wSecond = uint16_t(s);
    if (!isValidDateTime(t)) return std::nullopt;
    return TimeToMillis(t);
}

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
    bool bench = false;
};

// The audio the wave-output thread would pull: one second of blocks per second of play.
struct AudioFollower {
    int64_t lastPullMs = 0;
    int64_t blockMs = 0;
    void pull(CDriveRecInfo& drive, int64_t clockMs) {
        if (lastPullMs != 0 && std::llabs(clockMs - lastPullMs) < 1000) return;
        lastPullMs = clockMs;
        CAudioTrack& audio = drive.audio();
        const int file = audio.currentFile();
        blockMs = file >= 0 ? audio.blockMs(file, audio.file(file).currentIndex()) : 0;
        drive.GetAudioBlock(0);
    }
};

// What a played stretch cost: processor time per second of recording, and the peak
// resident memory after the first minute of recording and at the end.
class PlayUsage {
  public:
    void start(int64_t clockMs) {
        startClockMs_ = clockMs;
        startCpuSeconds_ = processCpuSeconds();
    }
    void passed(int64_t clockMs) {
        if (!peakAtMinuteKb_ && std::llabs(clockMs - startClockMs_) >= 60000)
            peakAtMinuteKb_ = peakResidentKb();
    }
    json figures(int64_t clockMs, long framesDecoded) const {
        const double recordingSeconds = double(std::llabs(clockMs - startClockMs_)) / 1000.0;
        const double cpuSeconds = processCpuSeconds() - startCpuSeconds_;
        return {{"recordingSeconds", recordingSeconds},
                {"cpuSeconds", cpuSeconds},
                {"cpuPerRecordingSecond", recordingSeconds > 0 ? cpuSeconds / recordingSeconds : 0},
                {"framesDecoded", framesDecoded},
                {"peakRssKbAtOneMinute", peakAtMinuteKb_.value_or(-1)},
                {"peakRssKb", peakResidentKb().value_or(-1)}};
    }

  private:
    int64_t startClockMs_ = 0;
    double startCpuSeconds_ = 0;
    std::optional<long> peakAtMinuteKb_;
};

class PlayRun {
  public:
    PlayRun(const PlayArguments& args, const TimeSource& time)
        : args_(args), clock_(drives_, time) {}

    // Loads the entry through the event or normal flow, as the viewer's Load button does.
    void load(CardLoading& card) {
        drives_.setLinks(&clock_, args_.decode ? &panes_ : nullptr,
                         args_.decode ? &decoders_ : nullptr);
        clock_.setListener(&positions_);
        if (args_.eventRow >= 0)
            card.require(card.flows().loadEvents(card.lists(), {args_.eventRow}));
        else
            card.require(card.flows().loadNormals(card.lists(), {args_.normalRow}));
        if (!args_.from.empty()) {
            const std::optional<int64_t> from = parseTimeText(args_.from);
            if (!from) throw UserError("not a time: " + args_.from);
            drives_.drive(0)->gotoMillis(*from, true);
        }
        drives_.drive(0)->seekAudioMs(clock_.playTimeMs(), 0);
        audio_.pull(*drives_.drive(0), clock_.playTimeMs());
        print();
    }

    void steps() {
        for (int i = 0; i < args_.count; ++i) {
            if (args_.step == "next")
                clock_.Next();
            else
                clock_.Previous();
            print();
        }
    }

    // Runs the clock; advance() moves the time source by one tick (or waits for it).
    void play(const std::function<void()>& advance) {
        clock_.playAt(args_.speed);
        usage_.start(clock_.clockMs());
        const int64_t limitMs = int64_t(args_.seconds * 1000);
        int64_t elapsedMs = 0;
        while (clock_.videoTimerRunning() && (limitMs <= 0 || elapsedMs < limitMs)) {
            advance();
            elapsedMs += kTickMs;
            const long before = positions_.count;
            clock_.tick();
            audio_.pull(*drives_.drive(0), clock_.clockMs());
            usage_.passed(clock_.clockMs());
            if (positions_.count != before || !clock_.videoTimerRunning()) print();
        }
        if (args_.bench)
            std::cout << usage_.figures(clock_.clockMs(), panes_.frames).dump() << "\n";
        clock_.Stop();
    }

    long framesShown() const { return panes_.frames; }
    LoadedDrives& drives() { return drives_; }

  private:
    json channelJson(int c) {
        const CDriveRecChannel& channel = drives_.drive(0)->channel(c);
        const bool has = channel.hasCurrentFrame();
        return {{"channel", c},
                {"file", has ? channel.currentFile() : -1},
                {"frame", has ? channel.currentFrameIndex() : -1},
                {"frameTimeMs", has ? channel.currentFrameMs() : 0},
                {"decoded", has && drives_.drive(0)->channelShown(c)}};
    }

    void print() {
        if (args_.bench) return;
        const int64_t clockMs = clock_.videoTimerRunning() ? clock_.clockMs() : clock_.playTimeMs();
        json channels = json::array();
        for (int c = 0; c < CDriveRecInfo::kChannels; ++c)
            channels.push_back(channelJson(c));
        if (args_.json) {
            json line = {{"playTimeMs", clockMs},
                         {"playTime", cliTimeText(clockMs)},
                         {"positionTimeMs", clock_.playTimeMs()},
                         {"state", clock_.playState()},
                         {"channels", channels},
                         {"audioBlockTimeMs", audio_.blockMs}};
            std::cout << line.dump() << "\n";
            return;
        }
        std::cout << cliTimeText(clockMs) << "\t" << clockMs << "\tstate " << clock_.playState();
        for (const json& c : channels)
            std::cout << "\tch" << c["channel"].get<int>() + 1 << " " << c["file"] << "/"
                      << c["frame"];
        std::cout << "\n";
    }

    const PlayArguments& args_;
    LoadedDrives drives_;
    CMgrPlayControl clock_;
    CountingPanes panes_;
    FrameDecoders decoders_;
    PositionCounter positions_;
    AudioFollower audio_;
    PlayUsage usage_;
};

int runPlay(CliContext& context, const PlayArguments& args) {
    std::ios::sync_with_stdio(false);
    if (args.realtime) {
        SteadyTimeSource time;
        PlayRun run(args, time);
        CardLoading card(context.app(), args.card, run.drives());
        run.load(card);
        auto next = std::chrono::steady_clock::now();
        run.play([&next] {
            next += std::chrono::milliseconds(kTickMs);
            std::this_thread::sleep_until(next);
        });
        return 0;
    }
    VirtualTimeSource time;
    PlayRun run(args, time);
    CardLoading card(context.app(), args.card, run.drives());
    run.load(card);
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
    auto* event = play->add_option("--event", args->eventRow, "Event row (0-based)");
    auto* normal = play->add_option("--normal", args->normalRow, "Normal row (0-based)");
    event->excludes(normal);
    play->add_option("--from", args->from, "Start time \"YYYY.MM.DD hh:mm:ss\"");
    play->add_option("--speed", args->speed, "Play state 2..13")->check(CLI::Range(2, 13));
    play->add_option("--seconds", args->seconds, "Stop after this much real or virtual time");
    play->add_option("--step", args->step, "Single steps instead of playing")
        ->check(CLI::IsMember({"next", "prev"}));
    play->add_option("--count", args->count, "Number of single steps")->check(CLI::PositiveNumber);
    play->add_flag("--decode", args->decode, "Decode every channel's frames");
    play->add_flag("--json", args->json, "One JSON object per line");
    play->add_flag("--realtime", args->realtime, "Run on the real clock");
    play->add_flag("--bench", args->bench,
                   "Print only what playing cost (processor time, peak memory) as JSON");
    play->callback([&context, args, event, normal] {
        if (event->count() == 0 && normal->count() == 0)
            throw CLI::RequiredError("--event or --normal");
        context.run = [&context, args] { return runPlay(context, *args); };
    });
}

}  // namespace dl::cli
