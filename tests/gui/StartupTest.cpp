// The viewer's start-up in its program folder, run as a user would start it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QProcess>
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
