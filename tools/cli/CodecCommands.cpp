// "audio": an audio data file or memo sound as a 16-bit WAV file.
#include <iostream>

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "codec/G711Decoder.h"
#include "codec/WaveFile.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"

namespace dl::cli {
namespace {

// Decodes the A-law blocks of an audio data file or memo sound into a mono 16-bit WAV file.
// runAudio reads the whole file and takes the payload of its blocks with alawPayloadOfBlocks. It
// maps each byte to one sample with G711Decoder::sampleOf and writes the WAV atomically at this
// fixed rate, which is also used to print the length. registerCodecCommands defers runAudio to
// context.run.
constexpr int kAlawSamplesPerSecond = 8000;

int runAudio(const std::string& input, const std::string& output) {
    requireFile(input);
    const std::optional<std::string> file = readFileBytes(input);
    if (!file) throw UserError("cannot read " + input);
    const std::vector<uint8_t> alaw = alawPayloadOfBlocks(*file);
    if (alaw.empty()) throw UserError("no audio blocks in " + input);
    // Each A-law byte decodes to exactly one sample, so the sample vector has the payload's
    // length.
    std::vector<int16_t> samples(alaw.size());
    for (size_t i = 0; i < alaw.size(); ++i)
        samples[i] = G711Decoder::sampleOf(alaw[i]);
    if (!writeFileAtomically(output, makeWaveFile(samples, kAlawSamplesPerSecond, 1)))
        throw UserError("cannot write " + output);
    // The length is printed with one truncated decimal: 12345 samples give 12345 / 8000 = 1 and
    // (4345 * 10) / 8000 = 5, so "1.5 s".
    std::cout << output << ": " << samples.size() << " samples, "
              << samples.size() / kAlawSamplesPerSecond << "."
              << (samples.size() % kAlawSamplesPerSecond) * 10 / kAlawSamplesPerSecond << " s\n";
    return 0;
}

}  // namespace

void registerCodecCommands(CLI::App& cli, CliContext& context) {
    struct AudioArguments {
        std::string input, output;
    };
    auto audio = std::make_shared<AudioArguments>();
    CLI::App* audioCommand =
        cli.add_subcommand("audio", "Decode the A-law blocks of an .add/.aud file to a WAV file");
    audioCommand->add_option("FILE", audio->input, "Audio data file (.add) or memo sound (.aud)")
        ->required();
    audioCommand->add_option("--out", audio->output, "WAV file to write")->required();
    audioCommand->callback([&context, audio] {
        // Only the outer lambda captures context; the stored closure needs nothing but the shared
        // arguments.
        context.run = [audio] { return runAudio(audio->input, audio->output); };
    });
}

}  // namespace dl::cli
