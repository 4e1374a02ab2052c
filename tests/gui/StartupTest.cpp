// The viewer's start-up in its program folder, run as a user would start it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QProcess>
#include <algorithm>
#include <filesystem>

#include "common/TestSupport.h"
#include "samplecard/PictureStamp.h"

namespace dl {
namespace {

int runViewer(const QString& folder, const QStringList& arguments, QString* errorOutput,
              const QString& program = DRIVLOOK_VIEWER) {
    QProcess viewer;
    viewer.setWorkingDirectory(folder);
    viewer.start(program, arguments);
    if (!viewer.waitForFinished(60000)) {
        viewer.kill();
        return -1;
    }
    if (errorOutput) *errorOutput = viewer.readAllStandardError();
    return viewer.exitCode();
}

TEST(ViewerStartup, RunsInItsProgramFolderAndSavesAScreenshot) {
    test::TempDir dir;
    QString shot = QString::fromStdString(dir.file("shot.png"));
    EXPECT_EQ(runViewer(DRIVLOOK_PROGRAM_DIR, {"--screenshot", shot, "--quit"}, nullptr), 0);
    EXPECT_GT(test::readFile(dir.file("shot.png")).size(), 1000u);
}

bool writeSampleCard(const QString& card) {
    QProcess writer;
    writer.start(QString(DRIVLOOK_PROGRAM_DIR) + "/drivlook-cli", {"make-sample-card", card});
    return writer.waitForFinished(120000) && writer.exitStatus() == QProcess::NormalExit &&
           writer.exitCode() == 0;
}

// A scripted run that asks for the thumbnail grid (the fifth layout button) shows it: the
// grid's highlighted thumbnail is underlined in yellow across its width.
TEST(ViewerStartup, ScriptedThumbnailLayoutShowsTheGrid) {
    test::TempDir dir;
    const QString card = QString::fromStdString(dir.file("card"));
    ASSERT_TRUE(writeSampleCard(card));
    const QString shot = QString::fromStdString(dir.file("thumbnails.png"));
    ASSERT_EQ(runViewer(DRIVLOOK_PROGRAM_DIR,
                        {"--card", card, "--load", "event:0", "--layout", "5", "--screenshot", shot,
                         "--quit"},
                        nullptr),
              0);
    const QImage picture = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    int longestYellowRun = 0;
    for (int y = 0; y < picture.height(); ++y) {
        int run = 0;
        for (int x = 0; x < picture.width(); ++x) {
            run = picture.pixel(x, y) == qRgb(255, 255, 0) ? run + 1 : 0;
            longestYellowRun = std::max(longestYellowRun, run);
        }
    }
    EXPECT_GE(longestYellowRun, 80);
}

// The README's demo: the sample card's first event played for three seconds. What the
// screenshot shows has moved on by those seconds: the front camera's stamp, found in the
// screenshot of the whole window, reads about 3 s later than right after loading.
TEST(ViewerStartup, DemoScreenshotShowsThreeSecondsPlayed) {
    test::TempDir dir;
    const QString card = QString::fromStdString(dir.file("card"));
    ASSERT_TRUE(writeSampleCard(card));
    const auto shownMs = [&](const QStringList& play) -> int64_t {
        const QString shot = QString::fromStdString(dir.file("demo.png"));
        QStringList arguments{"--card", card, "--load", "event:0"};
        arguments << play << QStringList{"--screenshot", shot, "--quit"};
        if (runViewer(DRIVLOOK_PROGRAM_DIR, arguments, nullptr) != 0) return -1;
        const QImage bgr = QImage(shot).convertToFormat(QImage::Format_BGR888);
        const auto stamp = samplecard::findPictureStamp(bgr.constBits(), bgr.width(), bgr.height(),
                                                        size_t(bgr.bytesPerLine()), 0);
        // The stamp's time code in milliseconds, modulo its period.
        return stamp ? stamp->timeCode * 10 : -1;
    };
    const int64_t loadedMs = shownMs({});
    const int64_t playedMs = shownMs({"--play", "3"});
    ASSERT_GE(loadedMs, 0) << "no front camera stamp in the screenshot after loading";
    ASSERT_GE(playedMs, 0) << "no front camera stamp in the screenshot after playing";
    const int64_t periodMs = (int64_t(1) << 19) * 10;
    const int64_t playedFor = ((playedMs - loadedMs) % periodMs + periodMs) % periodMs;
    EXPECT_GE(playedFor, 2500) << "loaded at " << loadedMs << ", played to " << playedMs;
    EXPECT_LE(playedFor, 3300) << "loaded at " << loadedMs << ", played to " << playedMs;
}

// The viewer finds its data from its executable, whatever the working folder; a copy of
// the executable with no data beside it or in ../share/drivlook cannot start.
TEST(ViewerStartup, EndsWithCheckFileMessageWithoutItsProgramData) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::create_directories(dir.file("share/drivlook"));
    std::filesystem::copy_file(DRIVLOOK_VIEWER, dir.file("bin/drivlook"));
    QString errors;
    EXPECT_EQ(runViewer(DRIVLOOK_PROGRAM_DIR, {"--quit"}, &errors,
                        QString::fromStdString(dir.file("bin/drivlook"))),
              1);
    EXPECT_TRUE(errors.contains("Check File : drivlook.dsc")) << errors.toStdString();
}

}  // namespace
}  // namespace dl
