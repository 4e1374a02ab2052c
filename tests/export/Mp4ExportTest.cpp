// drivlook-cli export-mp4 as a user runs it: the file read back by ffprobe and ffmpeg, each
// camera's picture in its cell (against the same frame decoded from the card), the recording
// time burned in, and the sound where the recording has it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "CliEventCard.h"
#include "ExternalTools.h"
#include "codec/CCodecMpeg4.h"
#include "codec/FrameRecord.h"
#include "codec/TestPattern.h"
#include "drawing/OverlayComposer.h"
#include "drawing/PaneOverlay.h"
#include "formats/CInfoVdxFile.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

constexpr int kFrames = 45;  // 3 s at 15 fps
constexpr int kCheckedFrame = 22;
// Rows at the top and bottom of a cell that hold the overlay's texts.
constexpr int kTopTextRows = 72;
constexpr int kBottomTextRows = 72;

// A card with a 3 s MPEG-4 G-sensor event on the front and rear cameras at 15 fps with sound,
// each picture captioned with its camera and time by the sample-card writer.
struct Mp4Card {
    test::TempDir card, out, config;
    std::string env = "XDG_CONFIG_HOME=" + config.path() + " TZ=UTC-9";

    explicit Mp4Card(uint8_t resolutionCode) {
        test::setTimeZone("UTC-9");
        samplecard::PlannedRecording event;
        event.event = true;
        event.entryNumber = 4;
        event.start = samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7);
        event.durationSeconds = 3;
        event.channels = {0, 2};
        event.eventKind = 1;
        event.triggerSecond = 1;
        event.resolutionCode = resolutionCode;
        samplecard::CardPlan plan;
        plan.recordings.push_back(event);
        samplecard::SampleCardOptions options;
        options.framesPerSecond = 15;
        options.pictures = samplecard::codecPictures();
        EXPECT_TRUE(samplecard::writeCard(card.path(), plan, options));
    }
    test::CliResult exportMp4(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--program-folder", DRIVLOOK_PROGRAM_DIR, "export-mp4",
                                             card.path(), "--event", "0"});
        return test::runCli(env, arguments);
    }
    // Frame i of a camera decoded from the card as the viewer shows it while playing
    // (stacked fields blended, single fields line-doubled), and its time stamp.
    std::pair<std::vector<uint8_t>, SYSTEMTIME> decodedSource(int camera, int frame) const {
        std::string folder = card.file("ch" + std::to_string(camera + 1) + "/event");
        CInfoVdxFile pair;
        EXPECT_TRUE(pair.Load(findEntries(folder, "*.vdd").front(), 0));
        std::string data = test::readFile(pair.GetDataPath());
        CCodecMpeg4 codec;
        codec.setOptions({.deblock = 0, .deInterlace = 2});
        PictureSize size;
        for (int i = 0; i <= frame; ++i) {
            const FRAMEINFOVIDEO* info = pair.GetFrame(i);
            const auto* record = reinterpret_cast<const uint8_t*>(data.data()) + info->offset;
            size = pictureSizeOfRecord(record, info->size);
            EXPECT_TRUE(codec.Decode(size.width, size.height, record, info->size));
        }
        bool doubled = 2 * size.height < size.width;
        const uint8_t* picture = doubled ? codec.GetLineDoubled() : codec.GetPicture();
        int height = doubled ? 2 * size.height : size.height;
        size_t rowBytes = size_t(size.width) * 3;
        std::vector<uint8_t> packed(rowBytes * size_t(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(&packed[rowBytes * size_t(y)], picture + codec.rowBytes() * size_t(y),
                        rowBytes);
        return {packed, pair.GetFrame(frame)->time};
    }
};

// A picture region's peak signal-to-noise ratio against another picture of the cell's size.
double regionPsnr(const uint8_t* picture, size_t pictureRow, const uint8_t* cell, size_t cellRow,
                  const QRect& region) {
    std::vector<uint8_t> a, b;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const uint8_t* rowA = picture + pictureRow * size_t(y) + size_t(region.left()) * 3;
        const uint8_t* rowB = cell + cellRow * size_t(y) + size_t(region.left()) * 3;
        a.insert(a.end(), rowA, rowA + region.width() * 3);
        b.insert(b.end(), rowB, rowB + region.width() * 3);
    }
    return psnrDb(a.data(), b.data(), a.size());
}

struct CellCase {
    int camera;
    QRect rect;  // in the composed picture
};

struct Mp4Case {
    const char* name;
    uint8_t resolutionCode;  // 3: 720×240 single fields; 4: 720×480 stacked fields
    const char* layout;
    int width, height;
    std::vector<CellCase> cells;
};

class ExportMp4Cli : public testing::TestWithParam<Mp4Case> {};

TEST_P(ExportMp4Cli, EveryCameraInItsCellWithTheTimeAndTheSound) {
    const Mp4Case& c = GetParam();
    Mp4Card card(c.resolutionCode);
    std::string path = card.out.file("event.mp4");
    test::CliResult result = card.exportMp4({"--layout", c.layout, "--out", path, "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["message"], "MP4 OK");
    EXPECT_EQ(report["frames"], kFrames);

    // ffprobe: H.264 in 4:2:0 and AAC, the composed size, every frame, three seconds.
    nlohmann::json probe = test::probeStreams(path);
    nlohmann::json video = test::streamOfType(probe, "video");
    nlohmann::json audio = test::streamOfType(probe, "audio");
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["pix_fmt"], "yuv420p");
    EXPECT_EQ(video["width"], c.width);
    EXPECT_EQ(video["height"], c.height);
    EXPECT_EQ(video["nb_read_frames"], std::to_string(kFrames));
    EXPECT_EQ(video["avg_frame_rate"], "15/1");
    EXPECT_EQ(audio["codec_name"], "aac");
    EXPECT_NEAR(std::stod(test::probeFormat(path)["duration"].get<std::string>()), 3.0, 0.05);
    // The index is at the front, so the file plays while it downloads.
    std::string head = test::readFile(path).substr(0, 64);
    EXPECT_LT(head.find("moov"), head.find("mdat") == std::string::npos ? 64 : head.find("mdat"));

    // The recording's sound all along.
    std::vector<int16_t> samples = test::decodeAudioSamples(path);
    auto rms = [&samples](double from, double to) {
        size_t rate = samples.size() / 3, first = size_t(from * rate), last = size_t(to * rate);
        double sum = 0;
        for (size_t i = first; i < last && i < samples.size(); ++i)
            sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(last - first));
    };
    EXPECT_GT(rms(0.1, 1.4), 300.0);
    EXPECT_GT(rms(1.6, 2.9), 300.0);

    // Frame 22: each cell holds its camera's frame of that time, decoded from the card.
    std::string picture = test::decodeVideoFrameBgr(path, kCheckedFrame);
    ASSERT_EQ(picture.size(), size_t(c.width) * size_t(c.height) * 3);
    const auto* pixels = reinterpret_cast<const uint8_t*>(picture.data());
    size_t pictureRow = size_t(c.width) * 3;
    LanguageTable texts;
    OverlayComposer composer(texts);
    for (const CellCase& cell : c.cells) {
        SCOPED_TRACE("camera " + std::to_string(cell.camera + 1));
        auto [expected, time] = card.decodedSource(cell.camera, kCheckedFrame);
        auto [otherCamera, otherTime] = card.decodedSource(2 - cell.camera, kCheckedFrame);
        const uint8_t* cellPixels =
            pixels + pictureRow * size_t(cell.rect.top()) + size_t(cell.rect.left()) * 3;
        QRect middle(0, kTopTextRows, cell.rect.width(),
                     cell.rect.height() - kTopTextRows - kBottomTextRows);
        size_t cellRow = size_t(cell.rect.width()) * 3;
        double own = regionPsnr(cellPixels, pictureRow, expected.data(), cellRow, middle);
        EXPECT_GT(own, 27.0);
        EXPECT_GT(own, regionPsnr(cellPixels, pictureRow, otherCamera.data(), cellRow, middle))
            << "the other camera's picture";

        // The burned-in time: the frame's own stamp matches better than its neighbours'.
        QFont font = composer.overlayFont();
        QFontMetrics metrics(font);
        OverlayMetrics overlay = overlayMetrics(PaneLayoutKind::Grid);
        QRect area(0, 0, cell.rect.width(), cell.rect.height());
        int baseline = area.bottom() - overlay.marginPx - metrics.descent();
        int left = area.center().x() - 80;
        auto withTime = [&](int frame) {
            auto [source, stamp] = card.decodedSource(cell.camera, frame);
            QImage image(expected.data(), area.width(), area.height(), int(cellRow),
                         QImage::Format_BGR888);
            QImage drawn = image.copy();
            QPainter painter(&drawn);
            OverlayTexts only;
            only.time = overlayTimeText(stamp, DisplayFormat{});
            drawOverlay(painter, area, only, overlay, font, false);
            painter.end();
            // The hundredths of a second, where neighbouring frames' stamps differ.
            QString stampText = QString::fromStdString(only.time);
            int digits = metrics.horizontalAdvance(stampText.left(stampText.size() - 3));
            QRect box(left + digits, baseline - metrics.ascent(),
                      metrics.horizontalAdvance(stampText.right(3)) + 2, metrics.height() + 1);
            return regionPsnr(cellPixels, pictureRow, drawn.constBits(),
                              size_t(drawn.bytesPerLine()), box);
        };
        double right = withTime(kCheckedFrame);
        EXPECT_GT(right, withTime(kCheckedFrame - 1) + 3) << "stamp of the frame before";
        EXPECT_GT(right, withTime(kCheckedFrame + 1) + 3) << "stamp of the frame after";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ExportMp4Cli,
    testing::Values(Mp4Case{"RowOfFields",
                            3,
                            "row",
                            1440,
                            480,
                            {{0, QRect(0, 0, 720, 480)}, {2, QRect(720, 0, 720, 480)}}},
                    Mp4Case{"GridOfStackedFields",
                            4,
                            "grid",
                            1440,
                            960,
                            {{0, QRect(0, 0, 720, 480)}, {2, QRect(0, 480, 720, 480)}}}),
    [](const testing::TestParamInfo<Mp4Case>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
