// drivlook-cli's codec commands on a sample card, checked by independent tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

// Returns the first match, or an empty string when nothing matches, so callers check for emptiness
// instead of catching an error.
std::string firstFile(const std::string& folder, const char* pattern) {
    const auto found = findEntries(folder, pattern, EntryKind::File);
    return found.empty() ? std::string() : found.front();
}

// Skips a fixed 44-byte header and copies the rest as 16-bit samples. This assumes the plain PCM
// header with no extra chunks, and an odd trailing byte is dropped by the division.
std::vector<int16_t> waveSamples(const std::string& wav) {
    std::vector<int16_t> samples((wav.size() - 44) / 2);
    std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
    return samples;
}

// Root mean square of samples [from, from + count). A constant level of 100 gives 100, and silence
// gives 0.
double rms(const std::vector<int16_t>& samples, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

TEST(CodecCli, AudioFileBecomesAWaveThatFfprobeReads) {
    test::setTimeZone("UTC");
    test::TempDir dir;
    samplecard::makeSampleCard(dir.file("card"));
    const std::string add = firstFile(dir.file("card/audio/event"), "*.add");
    ASSERT_FALSE(add.empty());
    const std::string wav = dir.file("out/sound.wav");
    // Writing a file into out/ first means the out folder already exists when the command writes
    // sound.wav next to it.
    test::writeFile(dir.file("out/keep"), "");
    const test::CliResult result = test::runCli("", {"audio", add, "--out", wav});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const std::string probe =
        test::runCommand(
            "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 " +
            test::shellQuote(wav))
            .out;
    // One CSV line per stream: the codec, the rate and the channel count, i.e. 16-bit
    // little-endian PCM, 8000 Hz, mono.
    EXPECT_EQ(probe, "pcm_s16le,8000,1\n");
    // The card's sound beeps at 440 Hz in the first half of every second.
    const std::vector<int16_t> samples = waveSamples(test::readFile(wav));
    // At 8000 Hz, samples 0..3999 are the first half second, which beeps, and 4000..7999 are the
    // second half, which is silent.
    ASSERT_GE(samples.size(), 8000u);
    EXPECT_GT(rms(samples, 0, 4000), 1000.0);
    EXPECT_LT(rms(samples, 4000, 4000), 50.0);
    // A 440 Hz tone changes sign twice per cycle, so half a second gives 440 × 0.5 × 2 = 440
    // crossings, with 10 allowed either way.
    int crossings = 0;
    for (size_t i = 1; i < 4000; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    EXPECT_NEAR(crossings, 440, 10);
}

TEST(CodecCli, AudioCommandRefusesFilesWithoutBlocks) {
    test::TempDir dir;
    test::writeFile(dir.file("text.add"), "not audio at all");
    const test::CliResult result =
        test::runCli("", {"audio", dir.file("text.add"), "--out", dir.file("x.wav")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no audio blocks"), std::string::npos);
    // On failure the output file must not be left behind, not even a partial one.
    EXPECT_FALSE(isRegularFile(dir.file("x.wav")));
}

}  // namespace
}  // namespace dl
