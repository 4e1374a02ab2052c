// "decode": one frame of a video pair as a PNG or PPM picture, decoded as the viewer shows it.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <tuple>
#include <vector>

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "codec/CCodecJpg.h"
#include "codec/CCodecMpeg4.h"
#include "codec/FrameRecord.h"
#include "codec/PictureFile.h"
#include "formats/CInfoVdxFile.h"
#include "platform/MappedFile.h"
#include "platform/ProfileFile.h"
#include "platform/TextCodec.h"
#include "playback/PlayState.h"

namespace dl::cli {
namespace {

// Decodes one frame of a .vdx/.vdd pair into a PNG or PPM picture. runDecode loads the pair with
// CInfoVdxFile, checks the frame number and maps the data file. It gives both codecs the deblock
// and de-interlace options and a fixed play pace, then picks decodeMpeg4 or decodeJpeg by the
// pair's codec kind. MPEG-4 decoding runs from the nearest earlier frame of type 2 up to the asked
// frame, while JPEG decodes the asked frame alone. shownPicture then renders into a packed 24-bit
// buffer at the size from sizeFor, and encodeFor chooses the encoder from the output's extension.
struct DecodeArguments {
    std::string input, output;
    int frame = 0;
    // 99 is the automatic mode of the --deinterlace help, which chooses by play state.
    int deInterlace = 99;
    int deblock = 0;
    // 1 is the stopped play state of the --play-state help.
    int playState = 1;
    std::string size;  // "WxH": the picture scaled down to that size
    bool json = false;
};

// The pace of the play state the picture is shown in, as the player would report it.
class FixedPlayPace : public PlayPaceSource {
  public:
    // The pace is worked out once, here, so every decode sees the same play state however often
    // the codec asks.
    explicit FixedPlayPace(PlayState state) : pace_(playPaceOf(state)) {}
    PlayPace playPace() const override { return pace_; }

  private:
    PlayPace pace_;
};

// pixels holds width * 3 * height bytes, three per pixel, rows width * 3 apart with no padding;
// firstDecodedFrame is the frame decoding started from.
struct ShownPicture {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    int firstDecodedFrame = 0;
};

// The size asked for ("WxH"), or the picture's own size.
std::pair<int, int> sizeFor(const std::string& size, int shownWidth, int shownHeight) {
    // The format must match exactly three conversions, so trailing text fails on the fourth %c:
    // "640x480" gives 3, "640x480p" gives 4 and is refused. "640X480" also fails on the separator,
    // and zero or negative sides are refused.
    if (size.empty()) return {shownWidth, shownHeight};
    int width = 0, height = 0;
    char separator = 0, rest = 0;
    if (std::sscanf(size.c_str(), "%d%c%d%c", &width, &separator, &height, &rest) != 3 ||
        separator != 'x' || width <= 0 || height <= 0)
        throw UserError("the size must be WIDTHxHEIGHT: " + size);
    // Only scaling down is allowed; a side larger than the shown picture is refused, and the
    // aspect ratio is not checked.
    if (width > shownWidth || height > shownHeight)
        throw UserError("the size " + size + " is larger than the picture (" +
                        std::to_string(shownWidth) + "x" + std::to_string(shownHeight) + ")");
    return {width, height};
}

std::pair<const uint8_t*, size_t> recordOf(const MappedFile& data, const FRAMEINFOVIDEO& entry) {
    // The end of the record is computed in size_t, and a record ending exactly at the end of the
    // mapped data is still accepted.
    if (size_t{entry.offset} + entry.size > data.size())
        throw UserError("frame record lies beyond the end of the data file");
    return {data.data() + entry.offset, entry.size};
}

// The picture as the viewer shows it (single fields line-doubled), at the size asked for.
template <typename Codec>
ShownPicture shownPicture(Codec& codec, const std::string& size) {
    ShownPicture shown;
    std::tie(shown.width, shown.height) = sizeFor(size, codec.shownWidth(), codec.shownHeight());
    // The buffer is sized to the target size, not the codec's, and RenderPicture gets the same
    // width * 3 stride.
    shown.pixels.resize(size_t(shown.width) * 3 * size_t(shown.height));
    if (!codec.RenderPicture(shown.pixels.data(), shown.width, shown.height,
                             size_t(shown.width) * 3))
        throw UserError("Fail to decoding");
    return shown;
}

ShownPicture decodeMpeg4(CCodecMpeg4& codec, const CInfoVdxFile& pair, const MappedFile& data,
                         int frame, const std::string& size) {
    int key = frame;
    // The walk back stops at a frame of type 2 or at frame 0, whatever its type. For frame 7 with
    // frame 5 of type 2, frames 5, 6 and 7 are decoded and firstDecodedFrame is 5.
    while (key > 0 && pair.GetFrame(key)->frameType != 2)
        --key;
    bool decoded = false;
    for (int i = key; i <= frame; ++i) {
        const auto [record, length] = recordOf(data, *pair.GetFrame(i));
        const PictureSize size = pictureSizeOfRecord(record, length);
        // Each record's own picture size is read from its bytes. Because decoded is overwritten
        // each time, success is judged on the asked frame's Decode.
        decoded = codec.Decode(size.width, size.height, record, length);
    }
    if (!decoded) throw UserError("Fail to decoding");
    ShownPicture shown = shownPicture(codec, size);
    shown.firstDecodedFrame = key;
    return shown;
}

ShownPicture decodeJpeg(CCodecJpg& codec, const CInfoVdxFile& pair, const MappedFile& data,
                        int frame, const std::string& size) {
    const auto [record, length] = recordOf(data, *pair.GetFrame(frame));
    if (!codec.Decode(record, length)) throw UserError("Fail to decoding");
    ShownPicture shown = shownPicture(codec, size);
    shown.firstDecodedFrame = frame;
    return shown;
}

std::string encodeFor(const std::string& path, const ShownPicture& picture) {
    // The extension match ignores ASCII case, so "OUT.PNG" writes a PNG; any other ending throws.
    const std::string lower = toLowerAscii(path);
    auto endsWith = [&](const char* suffix) {
        const std::string s = suffix;
        return lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
    };
    if (endsWith(".png"))
        return encodePng(picture.pixels.data(), picture.width, picture.height,
                         size_t(picture.width) * 3);
    if (endsWith(".ppm"))
        return encodePpm(picture.pixels.data(), picture.width, picture.height,
                         size_t(picture.width) * 3);
    throw UserError("the picture file must end in .png or .ppm: " + path);
}

int runDecode(const DecodeArguments& arguments) {
    requireFile(arguments.input);
    CInfoVdxFile pair;
    if (!pair.Load(arguments.input, 0)) throw UserError("cannot load " + arguments.input);
    // The frame is checked against the index before the data file is opened.
    if (arguments.frame < 0 || arguments.frame >= pair.frameCount())
        throw UserError("frame " + std::to_string(arguments.frame) + " is not in " +
                        arguments.input + " (" + std::to_string(pair.frameCount()) + " frames)");
    MappedFile data;
    if (!data.open(pair.GetDataPath())) throw UserError("cannot read " + pair.GetDataPath());
    // PictureOptions takes deblock first, then de-interlace.
    const PictureOptions options{arguments.deblock, arguments.deInterlace};

    // A play state that playStateOf does not know falls back to Stopped. The pace is a local whose
    // address the codecs keep, so it must stay alive until decoding ends, as it does in this
    // scope.
    const FixedPlayPace pace(playStateOf(arguments.playState).value_or(PlayState::Stopped));
    // Both codecs are set up identically, though only the one matching the pair's codec kind is
    // used.
    CCodecMpeg4 mpeg4;
    CCodecJpg jpeg;
    mpeg4.setOptions(options);
    jpeg.setOptions(options);
    mpeg4.setPlayPaceSource(&pace);
    jpeg.setPlayPaceSource(&pace);
    ShownPicture shown;
    if (pair.codecKind() == CodecKind::Mpeg4)
        shown = decodeMpeg4(mpeg4, pair, data, arguments.frame, arguments.size);
    else if (pair.codecKind() == CodecKind::Jpeg)
        shown = decodeJpeg(jpeg, pair, data, arguments.frame, arguments.size);
    else
        throw UserError("codec kind " + std::to_string(int(pair.codecKind())) +
                        " is not decodable");

    // encodeFor runs before the write, so a wrong extension throws before any file is touched.
    if (!writeFileAtomically(arguments.output, encodeFor(arguments.output, shown)))
        throw UserError("cannot write " + arguments.output);
    if (arguments.json) {
        nlohmann::json document = {{"frame", arguments.frame},
                                   {"firstDecodedFrame", shown.firstDecodedFrame},
                                   {"codecKind", int(pair.codecKind())},
                                   {"width", shown.width},
                                   {"height", shown.height},
                                   {"out", arguments.output}};
        std::cout << document.dump(2) << "\n";
    } else {
        std::cout << arguments.output << ": frame " << arguments.frame << ", " << shown.width << "x"
                  << shown.height << "\n";
    }
    return 0;
}

}  // namespace

void registerDecodeCommand(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<DecodeArguments>();
    CLI::App* command =
        cli.add_subcommand("decode", "Decode one frame of a .vdx/.vdd pair to a PNG or PPM file");
    command->add_option("FILE", arguments->input, "Video index or data file (.vdx or .vdd)")
        ->required();
    command->add_option("--frame", arguments->frame, "Frame (0-based row of the pair's frames)")
        ->required();
    command->add_option("--out", arguments->output, "Picture file to write (.png or .ppm)")
        ->required();
    command
        ->add_option("--deinterlace", arguments->deInterlace,
                     "De-interlace mode: 0 woven, 1 line average, 2 blend, 3 comb-adaptive, "
                     "99 automatic (by the play state: 2 when playing at 3, 4, 7, 13, else 3)")
        ->capture_default_str();
    command->add_option("--deblock", arguments->deblock, "Deblock setting (0 or 1)")
        ->check(CLI::Range(0, 1))
        ->capture_default_str();
    command
        ->add_option("--play-state", arguments->playState,
                     "Play state the picture is shown in: 1 stopped, 2..7 forward, 8..13 "
                     "backward (at 3, 7 and 13 Deblock 0 means no deblocking)")
        ->check(CLI::Range(1, 13))
        ->capture_default_str();
    command->add_option("--size", arguments->size,
                        "Scale the picture down to WIDTHxHEIGHT, as for a smaller pane");
    command->add_flag("--json", arguments->json, "Print the result as JSON");
    command->callback(
        [&context, arguments] { context.run = [arguments] { return runDecode(*arguments); }; });
}

}  // namespace dl::cli
