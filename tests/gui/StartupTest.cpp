// The viewer's start-up in its program folder, run as a user would start it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QProcess>
#include <algorithm>
#include <filesystem>

#include "common/TestSupport.h"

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

// A scripted run that asks for the thumbnail grid (the fifth layout button) shows it: the
// grid's highlighted thumbnail is underlined in yellow across its width.
TEST(ViewerStartup, ScriptedThumbnailLayoutShowsTheGrid) {
    test::TempDir dir;
    const QString card = QString::fromStdString(dir.file("card"));
    QProcess writer;
    writer.start(QString(DRIVLOOK_PROGRAM_DIR) + "/drivlook-cli", {"make-sample-card", card});
    ASSERT_TRUE(writer.waitForFinished(120000));
    ASSERT_EQ(writer.exitCode(), 0);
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
