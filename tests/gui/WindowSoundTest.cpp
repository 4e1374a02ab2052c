// The sound as the user hears it from the window: a PulseAudio daemon with a null sink is
// the sound device, and its monitor is recorded on the steady clock while the real window
// (under Xvfb) plays the session card's event, whose sound carries a time code and whose
// pictures a stamp. Each click of the time code must be heard when the play clock passes
// its second, the sound must start soon after Play, and after a click on the seek bar only
// the new time's sound may be heard, from the same stream at the sound server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>

#include "codec/qt/QtAudioSink.h"
#include "control/CNQButton.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/CWndSeekBar.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "gui/WindowFixture.h"
#include "playback/SessionCard.h"
#include "samplecard/PictureStamp.h"
#include "samplecard/SoundTimeCode.h"
#include "support/NullSinkSound.h"

namespace dl {
namespace {

constexpr double kSamplesPerMs = test::SinkRecorder::kSamplesPerSecond / 1000.0;

// The play clock as the window ran it: at each tick, the clock's time and the steady time
// of the tick. Between two ticks of one stretch of playing the clock moves with the time.
class PlayClockLog {
  public:
    void note(const CMgrPlayControl& clock) {
        if (!clock.videoTimerRunning()) return;
        const Anchor anchor{double(clock.lastTickMs()), clock.clockMs()};
        if (anchors_.empty() || anchors_.back().steadyMs != anchor.steadyMs)
            anchors_.push_back(anchor);
    }
    // The play time at a steady time inside a stretch of playing, else none.
    std::optional<double> playTimeAt(double steadyMs) const {
        for (size_t i = 1; i < anchors_.size(); ++i) {
            const Anchor& a = anchors_[i - 1];
            const Anchor& b = anchors_[i];
            if (steadyMs < a.steadyMs || steadyMs >= b.steadyMs) continue;
            const bool steady =
                std::abs(double(b.clockMs - a.clockMs) - (b.steadyMs - a.steadyMs)) < 1;
            if (!steady) return std::nullopt;
            return double(a.clockMs) + (steadyMs - a.steadyMs);
        }
        return std::nullopt;
    }
    // The play time at atMs when the clock ran without a jump or a stop from beforeMs
    // earlier to afterMs later.
    std::optional<double> steadyAt(double atMs, double beforeMs, double afterMs) const {
        const std::optional<double> from = playTimeAt(atMs - beforeMs);
        const std::optional<double> to = playTimeAt(atMs + afterMs);
        if (!from || !to || std::abs((*to - *from) - (beforeMs + afterMs)) > 2) return std::nullopt;
        return *from + beforeMs;
    }

  private:
    struct Anchor {
        double steadyMs;
        int64_t clockMs;
    };
    std::vector<Anchor> anchors_;
};

// The pitch of the recorded sound around a sample, from its zero crossings over 40 ms.
double pitchAt(const std::vector<int16_t>& samples, size_t centre) {
    const size_t half = size_t(20 * kSamplesPerMs);
    if (centre < half || centre + half >= samples.size()) return 0;
    int crossings = 0;
    for (size_t i = centre - half + 1; i < centre + half; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    return crossings * 1000.0 / (2.0 * 40.0);
}

// The loudest sample within 5 ms of a sample.
int peakAt(const std::vector<int16_t>& samples, size_t centre) {
    const size_t half = size_t(5 * kSamplesPerMs);
    int peak = 0;
    for (size_t i = centre > half ? centre - half : 0; i < std::min(samples.size(), centre + half);
         ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

class WindowSound : public test::WindowFixture {
  protected:
    static void SetUpTestSuite() { test::setTimeZone("UTC"); }

    // The sound server is up before the window asks for its sound device.
    void SetUp() override {
        if (!test::NullSinkServer::installed()) GTEST_SKIP() << "pulseaudio is not installed";
        server_ = std::make_unique<test::NullSinkServer>(runtime_.path());
        if (!server_->ready()) GTEST_SKIP() << "pulseaudio did not start";
        pulse_.emplace("PULSE_SERVER", server_->address().c_str());
        WindowFixture::SetUp();
    }
    // The window goes before its sound server.
    void TearDown() override { frame.reset(); }

    ViewerSession& session() { return frame->session().core(); }

    // Lets the window run for a while, noting the clock at every tick.
    void run(double ms) {
        const double until = test::steadyNowMs() + ms;
        while (test::steadyNowMs() < until) {
            QTest::qWait(5);
            clock_.note(session().clock());
        }
    }
    void clickSeekBarAt(int64_t timeMs) {
        CWndSeekBar* bar = panel().seekBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(bar->xOfTime(timeMs), bar->height() / 2));
    }
    // The frame time pane 0's picture shows.
    int64_t shownMs(int64_t nearMs) {
        const QImage picture =
            panel().panes()->pane(0)->picture().convertToFormat(QImage::Format_BGR888);
        const auto stamp = samplecard::readPictureStamp(
            picture.constBits(), picture.width(), picture.height(), size_t(picture.bytesPerLine()));
        return stamp ? stamp->timeNear(nearMs) : -1;
    }

    test::TempDir runtime_;
    std::unique_ptr<test::NullSinkServer> server_;
    std::optional<test::ScopedEnv> pulse_;
    PlayClockLog clock_;
};

TEST_F(WindowSound, TheSoundHeardIsThatOfThePicturesPlayTime) {
    ASSERT_TRUE(systemAudioOutputAvailable());
    frame->openCard(test::sharedSessionCard());
    panel().fileList()->setChecked(FileListKind::Event, test::kThreeChannelEvent, true);
    frame->commands().loadTicked(FileListKind::Event);
    run(300);
    const CDriveRecInfo& drive = *session().drives().currentDrive();
    test::SinkRecorder recorder(*server_);
    ASSERT_TRUE(recorder.waitUntilRecording());

    // Play from a second into the event, jump ahead, jump back, pause.
    clickSeekBarAt(drive.beginMs() + 1300);
    run(300);
    const double playedMs = test::steadyNowMs();
    QTest::mouseClick(panel().button("Play"), Qt::LeftButton);
    run(3000);
    // One stream plays the sound, and it is kept through the seeks and the pause.
    const std::vector<int64_t> stream = server_->sinkInputs();
    EXPECT_EQ(stream.size(), 1u);
    std::vector<double> seeksMs;
    for (int64_t offsetMs : {6400, 1300}) {
        seeksMs.push_back(test::steadyNowMs());
        clickSeekBarAt(drive.beginMs() + offsetMs);
        run(2400);
    }
    QTest::mouseClick(panel().button("Pause"), Qt::LeftButton);
    const double pausedMs = test::steadyNowMs();
    run(300);
    recorder.stop();
    EXPECT_EQ(server_->sinkInputs(), stream) << "the sound's stream was opened again";
    // The picture shown at the pause is that of the play time.
    session().settlePictures();
    const int64_t playMs = session().playTimeMs();
    EXPECT_LE(std::llabs(shownMs(playMs) - playMs), test::kFrameMs);

    const std::vector<int16_t> heard = recorder.samples();
    // Nothing before Play (the idle sink gives zeros; the recording's silence is not zero);
    // the device plays within 100 ms of it.
    size_t first = size_t(std::max<int64_t>(recorder.sampleAt(playedMs - 50), 0));
    EXPECT_EQ(heard.at(first), 0) << "sound before Play";
    while (first < heard.size() && heard[first] == 0)
        ++first;
    ASSERT_LT(first, heard.size()) << "nothing heard";
    EXPECT_LE(recorder.heardAtMs(first) - playedMs, 100.0) << "the sound started late";

    // Every click is heard when the play clock passes the second it marks (its tone, up to
    // 900 ms after it, tells which second that is).
    const std::vector<samplecard::TimeCodeClick> clicks = samplecard::findTimeCodeClicks(heard);
    int placed = 0;
    for (const samplecard::TimeCodeClick& click : clicks) {
        const double atMs = recorder.heardAtMs(click.sample);
        const std::optional<double> playTime = clock_.steadyAt(atMs, 50, 950);
        if (!playTime || atMs > pausedMs) continue;
        ++placed;
        const int64_t second = click.secondNear(int64_t(*playTime));
        EXPECT_NEAR(*playTime, double(second), 60.0)
            << "a click heard " << atMs - playedMs << " ms after Play";
    }
    EXPECT_GE(placed, 4) << "clicks heard while playing";

    // Every 10 ms while playing, from 30 ms after Play or a seek on, what is heard is the
    // sound of the play time: the tone of its second while its tone sounds, silence while
    // it is silent. Sound of the time before a seek would break either.
    std::vector<int> checkedAfterSeek(seeksMs.size(), 0);
    for (size_t i = first; i < heard.size(); i += size_t(10 * kSamplesPerMs)) {
        const double atMs = recorder.heardAtMs(i);
        const std::optional<double> playTime = clock_.steadyAt(atMs, 30, 30);
        if (!playTime || atMs > pausedMs) continue;
        const int64_t within = (int64_t(*playTime) % 1000 + 1000) % 1000;
        const bool tone = within >= 150 && within <= 850;
        const bool silent = (within >= 30 && within <= 70) || (within >= 930 && within <= 970);
        if (!tone && !silent) continue;
        for (size_t k = 0; k < seeksMs.size(); ++k)
            if (atMs > seeksMs[k] && atMs < seeksMs[k] + 500) ++checkedAfterSeek[k];
        if (tone) {
            const int second = int((int64_t(*playTime) / 1000) % 10);
            EXPECT_NEAR(pitchAt(heard, i), samplecard::timeCodePitchHz(second), 40.0)
                << "heard " << atMs - playedMs << " ms after Play, play time " << *playTime;
        } else {
            EXPECT_LT(peakAt(heard, i), 500)
                << "heard " << atMs - playedMs << " ms after Play, play time " << *playTime;
        }
    }
    for (int checked : checkedAfterSeek)
        EXPECT_GE(checked, 20) << "sound checked in the half second after a seek";

    // Play after the pause goes on through the same stream.
    QTest::mouseClick(panel().button("Play"), Qt::LeftButton);
    run(500);
    EXPECT_EQ(server_->sinkInputs(), stream) << "the sound's stream was opened again after Pause";
}

}  // namespace
}  // namespace dl
