#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTcpServer>
#include <memory>
#include <vector>

#include "MapTestClient.h"
#include "mapcore/MapPageFiles.h"
#include "mapserver/CNQServerSock.h"

namespace dl {
namespace {

using test::fetchFromMapServer;

MapAssets programAssets() {
    return loadMapAssets(DRIVLOOK_PROGRAM_DIR);
}

// Takes ports on 127.0.0.1 as another program would.
std::vector<std::unique_ptr<QTcpServer>> takePorts(int first, int count) {
    std::vector<std::unique_ptr<QTcpServer>> taken;
    for (int port = first; port < first + count; ++port) {
        taken.push_back(std::make_unique<QTcpServer>());
        EXPECT_TRUE(taken.back()->listen(QHostAddress::LocalHost, port)) << port;
    }
    return taken;
}

TEST(MapServer, TakenPortsMoveTheServerOnAndTheNaverKeyFollows) {
    auto taken = takePorts(9865, 2);
    MapReplyBuilder builder(programAssets());
    builder.setMapType(kMapTypeNaver);
    CNQServerSock server(builder);
    int port = kFirstMapPort;
    ASSERT_TRUE(server.Start(port));
    EXPECT_EQ(port, 9867);
    auto page = fetchFromMapServer(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(page.closedByServer);
    EXPECT_TRUE(page.bytes.startsWith("HTTP/1.0 200\nContent-type: text/html\n\n"));
    QByteArray key = QByteArray("naverMap.naver?key=") + defaultNaverKeys()[2].c_str();
    EXPECT_TRUE(page.bytes.contains(key));
}

TEST(MapServer, AllTenPortsTakenTriesTheFirstAnyway) {
    auto taken = takePorts(9865, 10);
    MapReplyBuilder builder(programAssets());
    CNQServerSock server(builder);
    int port = 9870;
    EXPECT_FALSE(server.Start(port));
    EXPECT_EQ(port, 9865);
}

TEST(MapServer, ServesPageNothingForOtherPathsAndHandsOnPositions) {
    MapReplyBuilder builder(programAssets());
    builder.setMapType(kMapTypeGoogle);
    std::vector<PositionRequest> positions;
    builder.setPositionHandler(
        [&](const PositionRequest& request) { positions.push_back(request); });
    CNQServerSock server(builder);
    ASSERT_TRUE(server.Listen(0));
    int port = server.serverPort();

    auto page = fetchFromMapServer(port, "GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(page.bytes.contains("\xEF\xBB\xBF<!DOCTYPE html>"));
    EXPECT_TRUE(page.bytes.contains("sensor=false&sqavgr=cwr-lfkukpxfblws&kjtegtp=hec-ipyzxa\""));

    auto favicon = fetchFromMapServer(port, "GET /favicon.ico HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(favicon.closedByServer);
    EXPECT_TRUE(favicon.bytes.isEmpty());

    auto position =
        fetchFromMapServer(port, "GET /POSITION/35.170000/136.880000/3/120/ HTTP/1.1\r\n");
    EXPECT_TRUE(position.closedByServer);
    EXPECT_TRUE(position.bytes.isEmpty());
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].entry, 3);
    EXPECT_EQ(positions[0].frame, 120);
}

TEST(MapServer, LeadingLineFeedsBeforeTheRequestLineAreSkipped) {
    MapReplyBuilder builder(programAssets());
    builder.setMapType(kMapTypeOpenStreetMap);
    CNQServerSock server(builder);
    ASSERT_TRUE(server.Listen(0));
    auto fetched = fetchFromMapServer(server.serverPort(), "\n\nGET / HTTP/1.0\n\n");
    EXPECT_TRUE(fetched.bytes.contains("/leaflet/leaflet.js"));
}

TEST(MapServer, OversizedRequestIsAnsweredFromItsFirstBufferful) {
    MapReplyBuilder builder(programAssets());
    builder.setMapType(kMapTypeOpenStreetMap);
    CNQServerSock server(builder);
    ASSERT_TRUE(server.Listen(0));
    QByteArray request = "GET /" + QByteArray(40000, 'a') + " HTTP/1.1\r\n\r\n";
    auto fetched = fetchFromMapServer(server.serverPort(), request);
    EXPECT_TRUE(fetched.closedByServer);
    EXPECT_TRUE(fetched.bytes.isEmpty());
    auto page = fetchFromMapServer(server.serverPort(), "GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(page.bytes.contains("initialize"));
}

TEST(MapServer, LeafletScriptLargerThanTheBufferIsSentWhole) {
    MapReplyBuilder builder(programAssets());
    builder.setMapType(kMapTypeOpenStreetMap);
    CNQServerSock server(builder);
    ASSERT_TRUE(server.Listen(0));
    auto script =
        fetchFromMapServer(server.serverPort(), "GET /leaflet/leaflet.js HTTP/1.1\r\n\r\n");
    QByteArray header = "HTTP/1.0 200\nContent-type: application/javascript\n\n";
    ASSERT_TRUE(script.bytes.startsWith(header));
    EXPECT_EQ(script.bytes.size() - header.size(),
              QFileInfo(QString(kDebianLeafletFolder) + "/leaflet.js").size());
}

}  // namespace
}  // namespace dl
