// G.711 decoding, the block payload of audio files, and the two-buffer wave output.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "codec/CAudioWaveOut.h"
#include "codec/CG711FilePlay.h"
#include "codec/FakeAudioSink.h"
#include "codec/G711Decoder.h"
#include "common/TestSupport.h"
#include "platform/Trace.h"
#include "samplecard/RecordingWriter.h"

namespace dl {
namespace {

// An A-law code byte and the 16-bit sample it must expand to.
struct AlawCase {
    uint8_t code;
    int16_t sample;
};

class AlawTable : public testing::TestWithParam<AlawCase> {};

// The per-code lookup and the buffer decoder must give the same sample for each code.
TEST_P(AlawTable, ExpandsByTheG711Rule) {
    EXPECT_EQ(G711Decoder::sampleOf(GetParam().code), GetParam().sample);
    G711Decoder decoder;
    EXPECT_EQ(decoder.Decode(&GetParam().code, 1)[0], GetParam().sample);
}

// Codes that differ only in their top bit give samples of opposite sign, for example 0xD5 gives 8
// and 0x55 gives -8.
INSTANTIATE_TEST_SUITE_P(Codes, AlawTable,
                         testing::Values(AlawCase{0xD5, 8}, AlawCase{0x55, -8},
                                         AlawCase{0x80, 5504}, AlawCase{0x00, -5504},
                                         AlawCase{0xAA, 32256}, AlawCase{0x2A, -32256},
                                         AlawCase{0xD4, 24}));

TEST(AudioBlocks, PayloadIsTheAudioOfEveryRecord) {
    const SYSTEMTIME start{2026, 5, 0, 17, 10, 20, 30, 0};
    const std::string file = samplecard::buildAudioBlocks(start, 12, 440);
    const std::vector<uint8_t> alaw = alawPayloadOfBlocks(file);
    // Twelve records give 12 × 800 payload bytes. Each record is 820 bytes long and its 800 audio
    // bytes start at offset 18.
    ASSERT_EQ(alaw.size(), 12u * 800);
    for (size_t block = 0; block < 12; ++block)
        EXPECT_EQ(0, std::memcmp(alaw.data() + block * 800, file.data() + block * 820 + 18, 800));
    // Without a record at the start, playing begins at the first record boundary; a cut
    // last record keeps what is there.
    const std::vector<uint8_t> shifted = alawPayloadOfBlocks("xyz" + file.substr(0, 820 + 418));
    ASSERT_EQ(shifted.size(), 400u);
    EXPECT_EQ(0, std::memcmp(shifted.data(), file.data() + 820 + 18, 400));
    // Five thousand zero bytes hold no record, so no payload comes out.
    EXPECT_TRUE(alawPayloadOfBlocks(std::string(5000, '\0')).empty());
}

// A provider whose k-th second is filled with the value k; from call formatSwitchAt on it
// asks for 16000 samples per second.
struct CountingProvider {
    std::atomic<int> calls{0};
    int formatSwitchAt = 1000;
    std::vector<int16_t> samples;

    // Each call returns one second of audio filled with the call number. The chunk points into
    // samples, which the next call overwrites.
    AudioChunk operator()() {
        const int k = ++calls;
        const bool switched = k >= formatSwitchAt;
        AudioChunk chunk;
        // bufferBytes / 2 gives the 16-bit sample count: 16000 gives 8000 samples, and 32000 gives
        // 16000 samples.
        chunk.format = switched ? WaveFormat{16000, 32000, 1} : WaveFormat{8000, 16000, 1};
        samples.assign(chunk.format.bufferBytes / 2, static_cast<int16_t>(k));
        chunk.samples = samples.data();
        return chunk;
    }
};

TEST(CAudioWaveOut, FeedsTheFinishedBufferAndReopensOnAFormatChange) {
    test::FakeAudioDevice device;
    CAudioWaveOut player(device.makeSink());
    CountingProvider provider;
    provider.formatSwitchAt = 4;
    // Open primes two buffers from calls 1 and 2, so write 1 holds 2s.
    ASSERT_TRUE(player.Open(std::ref(provider), 1.0, 8000.0, 16000, 1));
    ASSERT_EQ(device.written().size(), 2u);  // both buffers primed
    EXPECT_EQ(device.written()[1], std::vector<int16_t>(8000, 2));

    device.finishBuffer();
    ASSERT_TRUE(device.waitForWrites(3));
    // Finishing a buffer makes the player ask for call 3 and write it.
    EXPECT_EQ(device.written()[2], std::vector<int16_t>(8000, 3));

    device.finishBuffer();  // the 4th second wants another format: reopen and prime again
    ASSERT_TRUE(device.waitForOpens(2));
    ASSERT_TRUE(device.waitForWrites(5));
    EXPECT_EQ(device.opens()[1], (AudioFormat{16000, 1}));
    // The fourth call asks for another format. The write at index 4 holds 6, so two more calls
    // followed the switching one, and they filled buffers at the new size of 16000 samples.
    EXPECT_EQ(device.written()[4], std::vector<int16_t>(16000, 6));
    EXPECT_EQ(player.format(), (WaveFormat{16000, 32000, 1}));
    EXPECT_TRUE(player.isPlaying());

    player.Close();
    // A second Close must do nothing.
    player.Close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_FALSE(player.isPlaying());
    // After Close, the format goes back to {8000, 1, 1}, the same value a failed Open leaves.
    EXPECT_EQ(player.format(), (WaveFormat{8000, 1, 1}));
    device.finishBuffer();  // a late notification after closing changes nothing
}

TEST(CAudioWaveOut, MissingAudioPlaysAsSilence) {
    test::FakeAudioDevice device;
    CAudioWaveOut player(device.makeSink());
    // The chunk carries a format but no samples, and the player must fill the buffer with zeros.
    auto silent = [] {
        AudioChunk chunk;
        chunk.format = {8000, 16000, 1};
        return chunk;
    };
    // A fractional rate of 8000.4 still gives buffers of 8000 samples.
    ASSERT_TRUE(player.Open(silent, 1.0, 8000.4, 16000, 1));
    EXPECT_EQ(device.written()[0], std::vector<int16_t>(8000, 0));
}

TEST(CAudioWaveOut, VolumeScalesTheNextBuffersAndMuteSilencesThem) {
    test::FakeAudioDevice device;
    CAudioWaveOut player(device.makeSink());
    CountingProvider provider;
    // The volume is applied as buffers are filled, so setting it before Open already halves the
    // primed buffers.
    player.setVolume(0.5);
    ASSERT_TRUE(player.Open(std::ref(provider), 1.0, 8000.0, 16000, 1));
    EXPECT_EQ(device.written()[1], std::vector<int16_t>(8000, 1));  // 2 at half level
    player.setVolume(0.0);
    device.finishBuffer();
    ASSERT_TRUE(device.waitForWrites(3));
    EXPECT_EQ(device.written()[2], std::vector<int16_t>(8000, 0));
    player.setVolume(7.0);  // kept within 0..1
    EXPECT_EQ(player.volume(), 1.0);
    player.Close();
}

TEST(CAudioWaveOut, WithoutADeviceOpeningFailsCleanly) {
    CountingProvider provider;
    // A sink with no device, and a device that refuses to open, both make Open return false
    // without playing.
    CAudioWaveOut nothing(std::make_unique<NullAudioSink>());
    EXPECT_FALSE(nothing.Open(std::ref(provider), 1.0, 8000, 16000, 1));
    EXPECT_FALSE(nothing.isPlaying());
    test::FakeAudioDevice refusing;
    refusing.failOpen = true;
    CAudioWaveOut refused(refusing.makeSink());
    EXPECT_FALSE(refused.Open(std::ref(provider), 1.0, 8000, 16000, 1));
    EXPECT_EQ(refused.format(), (WaveFormat{8000, 1, 1}));
}

TEST(CG711FilePlay, PlaysOnlyFilesThatBeginWithARecord) {
    test::TempDir dir;
    const SYSTEMTIME start{2026, 5, 0, 17, 10, 20, 30, 0};
    // Fifteen 800-byte records give 12000 samples, so one full 8000-sample buffer and a second
    // buffer holding 4000.
    const std::string file = samplecard::buildAudioBlocks(start, 15, 440);  // 1.5 seconds
    test::writeFile(dir.file("memo.aud"), file);
    test::writeFile(dir.file("other.aud"), "RIFF" + file);

    test::FakeAudioDevice device;
    CG711FilePlay player(device.makeSink());
    // A file not starting with a record is refused, and so is a missing file. Neither writes to
    // the device.
    EXPECT_FALSE(player.Play(dir.file("other.aud")));
    EXPECT_FALSE(player.Play(dir.file("missing.aud")));
    EXPECT_TRUE(device.written().empty());

    ASSERT_TRUE(player.Play(dir.file("memo.aud")));
    ASSERT_EQ(device.written().size(), 2u);
    const std::vector<uint8_t> alaw = alawPayloadOfBlocks(file);
    for (size_t i : {size_t{0}, size_t{799}, size_t{800}, size_t{7999}})
        EXPECT_EQ(device.written()[0][i], G711Decoder::sampleOf(alaw[i])) << i;
    EXPECT_EQ(device.written()[1][3999], G711Decoder::sampleOf(alaw[11999]));
    // The padding value 8 is what code 0xD5 expands to in the table above.
    EXPECT_EQ(device.written()[1][4000], 8);  // padded with silence
    device.finishBuffer();                    // the file has ended: nothing more is fed
    // Polls for up to 200 × 5 ms, one second, for playback to end on its own.
    for (int i = 0; i < 200 && player.isPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(player.isPlaying());

    TraceCapture trace;
    player.Stop();
    EXPECT_TRUE(trace.contains("G711 File Play STOP."));
}

}  // namespace
}  // namespace dl
