// The viewer's start-up in its program folder, run as a user would start it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QProcess>

#include "common/TestSupport.h"

namespace dl {
namespace {

int runViewer(const QString& folder, const QStringList& arguments, QString* errorOutput) {
    QProcess viewer;
    viewer.setWorkingDirectory(folder);
    viewer.start(QString(DRIVLOOK_VIEWER), arguments);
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

TEST(ViewerStartup, EndsWithCheckFileMessageOutsideItsProgramFolder) {
    test::TempDir dir;
    QString errors;
    EXPECT_EQ(runViewer(QString::fromStdString(dir.path()), {"--quit"}, &errors), 1);
    EXPECT_TRUE(errors.contains("Check File : drivlook.dsc")) << errors.toStdString();
}

}  // namespace
}  // namespace dl
