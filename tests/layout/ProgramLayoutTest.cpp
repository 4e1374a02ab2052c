// The programs started as a user starts them, from the home folder rather than their own:
// drivlook-cli serve-map serves the map page, its icons and its script, and the scripted
// viewer shows a loaded event with the map page and its icons. The programs are the build
// folder's unless DRIVLOOK_TEST_BIN names another folder (an installed prefix's bin/).
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>

#include "common/TestSupport.h"
#include "mapserver/MapTestClient.h"

namespace dl {
namespace {

constexpr int kProcessWaitMs = 90000;
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

QString programPath(const char* name) {
    const char* bin = std::getenv("DRIVLOOK_TEST_BIN");
    return QString(bin && *bin ? bin : DRIVLOOK_PROGRAM_DIR) + "/" + name;
}

// A home folder of its own, which is also the working folder the programs start in.
class ProgramLayoutTest : public ::testing::Test {
  protected:
    QProcess* start(const QString& program, const QStringList& arguments) {
        auto* process = new QProcess;
        processes_.emplace_back(process);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home_.path()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home_.file(".config")));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        environment.insert("DRIVLOOK_TRACE", QString::fromStdString(home_.file("trace.txt")));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(QString::fromStdString(home_.path()));
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(10000)) << program.toStdString();
        return process;
    }

    // Runs a program to its end; its exit code, or -1 when it did not end in time.
    int run(const QString& program, const QStringList& arguments) {
        QProcess* process = start(program, arguments);
        if (!process->waitForFinished(kProcessWaitMs)) return -1;
        errors_ = process->readAllStandardError();
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    }

    // Starts serve-map and returns the port it reports.
    int serveMap(int mapType) {
        QProcess* server =
            start(programPath("drivlook-cli"),
                  {"serve-map", "--map-type", QString::number(mapType), "--port", "0"});
        QRegularExpression serving("127\\.0\\.0\\.1:(\\d+)/");
        QByteArray output;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                output += server->readAllStandardOutput();
                return serving.match(QString(output)).hasMatch() ||
                       server->state() == QProcess::NotRunning;
            },
            20000));
        auto match = serving.match(QString(output));
        EXPECT_TRUE(match.hasMatch())
            << output.toStdString() << server->readAllStandardError().toStdString();
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }

    void TearDown() override {
        for (auto& process : processes_) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    test::TempDir home_;
    QByteArray errors_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

QByteArray get(int port, const QByteArray& path) {
    return test::fetchFromMapServer(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                              QByteArray::number(port) + "\r\n\r\n")
        .bytes;
}

struct PageCase {
    int mapType;
    const char* pageText;  // something every page of this kind holds
    const char* script;    // a script the page takes from the server, or nullptr
};

void PrintTo(const PageCase& page, std::ostream* out) {
    *out << "map type " << page.mapType;
}

class ServeMapFromHome : public ProgramLayoutTest,
                         public ::testing::WithParamInterface<PageCase> {};

TEST_P(ServeMapFromHome, ServesThePageItsIconsAndItsScript) {
    const PageCase& page = GetParam();
    const int port = serveMap(page.mapType);
    ASSERT_NE(port, 0);
    QByteArray reply = get(port, "/");
    ASSERT_TRUE(reply.startsWith("HTTP/1.0 200\nContent-type: text/html\n\n"))
        << reply.left(80).toStdString();
    EXPECT_TRUE(reply.contains(page.pageText));
    EXPECT_GT(reply.size(), 1000);
    for (const char* icon : {"/node.png", "/arrow.png", "/camera.png"}) {
        QByteArray bytes = get(port, icon);
        EXPECT_TRUE(bytes.startsWith("HTTP/1.0 200\nContent-type: image/png\n\n" + kPngSignature))
            << icon;
    }
    if (page.script) {
        EXPECT_TRUE(reply.contains(page.script));
        QByteArray script = get(port, page.script);
        EXPECT_TRUE(script.startsWith("HTTP/1.0 200\nContent-type: application/javascript\n\n"));
        EXPECT_GT(script.size(), 10000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MapTypes, ServeMapFromHome,
    ::testing::Values(PageCase{1, "function initialize", nullptr},
                      PageCase{2, "function initialize", nullptr},
                      PageCase{5, "function initialize", "/leaflet/leaflet.js"}),
    [](const auto& info) { return "MapType" + std::to_string(info.param.mapType); });

TEST_F(ProgramLayoutTest, ServeMapWithoutItsPageFailsNamingTheFile) {
    test::TempDir program;
    std::filesystem::copy(DRIVLOOK_PROGRAM_DIR "/map", program.file("map"));
    std::filesystem::remove(program.file("map/map_osm.html"));
    EXPECT_EQ(run(programPath("drivlook-cli"),
                  {"--program-folder", QString::fromStdString(program.path()), "serve-map",
                   "--map-type", "5", "--port", "0"}),
              1);
    EXPECT_EQ(errors_.count('\n'), 1) << errors_.toStdString();
    EXPECT_TRUE(errors_.contains("map/map_osm.html")) << errors_.toStdString();
}

// Every request the viewer's map server answered, from its trace: "GET /x" and the reply's
// length.
std::map<std::string, int> servedRequests(const std::string& trace) {
    std::map<std::string, int> served;
    QRegularExpression line("Map request GET (\\S+) \\S+ : (-?\\d+)");
    auto matches = line.globalMatch(QString::fromStdString(trace));
    while (matches.hasNext()) {
        auto match = matches.next();
        served[match.captured(1).toStdString()] = match.captured(2).toInt();
    }
    return served;
}

// The viewer runs until its map page has fetched what it shows (a loaded machine may take
// a while); then it is closed.
TEST_F(ProgramLayoutTest, ScriptedViewerShowsAnEventWithTheMapPageAndItsIcons) {
    const std::string card = home_.file("card");
    ASSERT_EQ(run(programPath("drivlook-cli"),
                  {"make-sample-card", "--placeholder-pictures", QString::fromStdString(card)}),
              0)
        << errors_.toStdString();
    const std::string shot = home_.file("shot.png");
    QProcess* viewer = start(programPath("drivlook"),
                             {"--card", QString::fromStdString(card), "--load", "event:0", "--play",
                              "1", "--screenshot", QString::fromStdString(shot)});
    const std::vector<std::string> files = {"/", "/camera.png", "/node.png", "/leaflet/leaflet.js"};
    std::map<std::string, int> served;
    auto allServed = [&] {
        served = servedRequests(test::readFile(home_.file("trace.txt")));
        for (const std::string& file : files)
            if (served[file] <= 0) return false;
        return test::readFile(shot).size() > 1000 || viewer->state() == QProcess::NotRunning;
    };
    QTest::qWaitFor(allServed, kProcessWaitMs);
    EXPECT_EQ(viewer->state(), QProcess::Running) << viewer->readAllStandardError().toStdString();
    EXPECT_TRUE(test::readFile(shot).starts_with(kPngSignature.toStdString()));
    EXPECT_GT(served["/"], 1000);
    for (const std::string& file : files)
        EXPECT_GT(served[file], 100) << file;
}

}  // namespace
}  // namespace dl
