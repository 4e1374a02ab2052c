/*
 * Tests the map server end to end over real loopback sockets. Each test builds a MapReplyBuilder
 * from the program's assets and hands it to a CNQServerSock. Requests are shaped by own() as the
 * viewer's page would send them, then sent through fetchFromMapServer. The tests check port
 * selection when ports are already held, and which paths yield the page, a script, nothing or a
 * position hand-off. They also check that requests lacking the page's loopback Host, clean Origin
 * or secret header get a 403 before any handler runs.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTcpServer>
#include <memory>
#include <vector>

#include "MapTestClient.h"
#include "common/MapRequests.h"
#include "mapcore/MapPageFiles.h"
#include "mapserver/CNQServerSock.h"

namespace dl {
namespace {

using test::fetchFromMapServer;
using test::fromOwnPage;

// A request as the viewer's page sends it to the server on port.
QByteArray own(const char* request, int port, const std::string& secret = {}) {
    // Wraps the test-support request builder so each test gets bytes ready for the socket. Page
    // fetches pass no secret; position requests pass the one read back from the page.
    return QByteArray::fromStdString(fromOwnPage(request, port, secret));
}

// Loads the page assets from the folder named by the DRIVLOOK_PROGRAM_DIR macro.
MapAssets programAssets() {
    return loadMapAssets(DRIVLOOK_PROGRAM_DIR);
}

// Takes ports on 127.0.0.1 as another program would.
std::vector<std::unique_ptr<QTcpServer>> takePorts(int first, int count) {
    // Returns the listeners so the caller keeps the ports held for as long as the vector lives. A
    // failed listen only records a test failure tagged with its port, and the loop carries on.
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
    // Start takes the port by reference, begins at the value passed in, and writes back the port
    // it ended on.
    int port = kFirstMapPort;
    ASSERT_TRUE(server.Start(port));
    // With 9865 and 9866 held, the bound port is 9867, the third candidate. The page must then
    // carry defaultNaverKeys()[2], the key at that same index.
    EXPECT_EQ(port, 9867);
    auto page = fetchFromMapServer(port, own("GET / HTTP/1.1\r\n\r\n", port));
    EXPECT_TRUE(page.closedByServer);
    EXPECT_TRUE(page.bytes.startsWith("HTTP/1.0 200\nContent-type: text/html\n\n"));
    QByteArray key = QByteArray("naverMap.naver?key=") + defaultNaverKeys()[2].c_str();
    EXPECT_TRUE(page.bytes.contains(key));
}

TEST(MapServer, AllTenPortsTakenTriesTheFirstAnyway) {
    // All ten ports from 9865 to 9874 are held by this test.
    auto taken = takePorts(9865, 10);
    MapReplyBuilder builder(programAssets());
    CNQServerSock server(builder);
    // Starting the search at 9870 still fails. The port written back is 9865, the first of the
    // range, not the value passed in.
    int port = 9870;
    EXPECT_FALSE(server.Start(port));
    EXPECT_EQ(port, 9865);
}

TEST(MapServer, ServesPageNothingForOtherPathsAndHandsOnPositions) {
    MapReplyBuilder builder(programAssets());
    builder.setMapType(kMapTypeGoogle);
    std::vector<PositionRequest> positions;
    builder.setPositionHandler([&](const PositionRequest& request) {
        positions.push_back(request);
        return PositionAnswer::Moved;
    });
    CNQServerSock server(builder);
    // Listen(0) lets the system pick a free port, so these tests stay clear of the held range
    // above. serverPort() reads the chosen port back.
    ASSERT_TRUE(server.Listen(0));
    int port = server.serverPort();

    auto page = fetchFromMapServer(port, own("GET / HTTP/1.1\r\n\r\n", port));
    // The page begins with a UTF-8 byte-order mark in front of its doctype.
    EXPECT_TRUE(page.bytes.contains("\xEF\xBB\xBF<!DOCTYPE html>"));
    // The secret is read from the served page rather than from the builder, so the click below
    // proves the page itself carries what the server expects.
    const std::string secret = test::secretOfPage(page.bytes.toStdString());
    EXPECT_EQ(secret, builder.secret());
    EXPECT_TRUE(page.bytes.contains("sensor=false&sqavgr=cwr-lfkukpxfblws&kjtegtp=hec-ipyzxa\""));

    // A path other than the page, the script or POSITION gets a closed connection with no bytes at
    // all, not even a status line.
    auto favicon = fetchFromMapServer(port, own("GET /favicon.ico HTTP/1.1\r\n\r\n", port));
    EXPECT_TRUE(favicon.closedByServer);
    EXPECT_TRUE(favicon.bytes.isEmpty());

    // The last two number segments of the path reach the handler as entry 3 and frame 120. The
    // reply to a handled position is empty.
    auto position = fetchFromMapServer(
        port, own("GET /POSITION/35.170000/136.880000/3/120/ HTTP/1.1\r\n\r\n", port, secret));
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
    // Bare line feeds must be accepted both before the request line and as line ends.
    auto fetched =
        fetchFromMapServer(server.serverPort(), own("\n\nGET / HTTP/1.0\n\n", server.serverPort()));
    EXPECT_TRUE(fetched.bytes.contains("/leaflet/leaflet.js"));
}

TEST(MapServer, OversizedRequestIsAnsweredFromItsFirstBufferful) {
    MapReplyBuilder builder(programAssets());
    builder.setMapType(kMapTypeOpenStreetMap);
    CNQServerSock server(builder);
    ASSERT_TRUE(server.Listen(0));
    QByteArray request = "GET /" + QByteArray(40000, 'a') + " HTTP/1.1\r\n\r\n";
    // Cut at the buffer, the request names no host: refused.
    auto fetched = fetchFromMapServer(server.serverPort(), request);
    EXPECT_TRUE(fetched.closedByServer);
    EXPECT_TRUE(fetched.bytes.startsWith("HTTP/1.0 403 Forbidden\r\n"));
    // A well-formed request afterwards still gets the page, so the oversized one left the server
    // listening.
    auto page =
        fetchFromMapServer(server.serverPort(), own("GET / HTTP/1.1\r\n\r\n", server.serverPort()));
    EXPECT_TRUE(page.bytes.contains("initialize"));
}

TEST(MapServer, LeafletScriptLargerThanTheBufferIsSentWhole) {
    MapReplyBuilder builder(programAssets());
    builder.setMapType(kMapTypeOpenStreetMap);
    CNQServerSock server(builder);
    ASSERT_TRUE(server.Listen(0));
    auto script = fetchFromMapServer(
        server.serverPort(), own("GET /leaflet/leaflet.js HTTP/1.1\r\n\r\n", server.serverPort()));
    // Headers end in bare line feeds. The body length must equal leaflet.js under
    // kDebianLeafletFolder byte for byte, so a reply larger than one buffer is not cut short.
    QByteArray header = "HTTP/1.0 200\nContent-type: application/javascript\n\n";
    ASSERT_TRUE(script.bytes.startsWith(header));
    EXPECT_EQ(script.bytes.size() - header.size(),
              QFileInfo(QString(kDebianLeafletFolder) + "/leaflet.js").size());
}

// Every page the viewer serves carries the run's secret, and sends it back with a click.
TEST(MapServer, EveryPageCarriesTheSecretItsClicksSendBack) {
    // Each map type builds its own page, so the secret and the header-setting script are checked
    // in all three.
    for (int mapType : {kMapTypeGoogle, kMapTypeNaver, kMapTypeOpenStreetMap}) {
        MapReplyBuilder builder(programAssets());
        builder.setMapType(mapType);
        CNQServerSock server(builder);
        ASSERT_TRUE(server.Listen(0));
        auto page = fetchFromMapServer(server.serverPort(),
                                       own("GET / HTTP/1.1\r\n\r\n", server.serverPort()));
        EXPECT_EQ(test::secretOfPage(page.bytes.toStdString()), builder.secret()) << mapType;
        EXPECT_TRUE(page.bytes.contains("setRequestHeader(\"X-Drivlook-Secret\", mapBridgeSecret)"))
            << mapType;
    }
}

// Raw requests over the socket that do not come from the viewer's page: a 4xx, nothing
// handed on.
TEST(MapServer, RequestsFromElsewhereAreRefusedOverTheSocket) {
    MapReplyBuilder builder(programAssets());
    builder.setMapType(kMapTypeOpenStreetMap);
    int positions = 0;
    builder.setPositionHandler([&](const PositionRequest&) {
        ++positions;
        return PositionAnswer::Moved;
    });
    CNQServerSock server(builder);
    ASSERT_TRUE(server.Listen(0));
    const QByteArray port = QByteArray::number(server.serverPort());
    const QByteArray secret = QByteArray::fromStdString(builder.secret());
    // The four refused requests each miss one thing the page supplies. The first has a foreign
    // Host with the secret. The second has a loopback Host and the secret but a foreign Origin.
    // The third has a loopback Host and no secret header. The fourth asks for the page with a
    // foreign Host.
    const QByteArray click = "GET /POSITION/35.170000/136.880000/3/120/ HTTP/1.1\r\n";
    for (const QByteArray& request :
         {click + "Host: evil.example:" + port + "\r\nX-Drivlook-Secret: " + secret + "\r\n\r\n",
          click + "Host: 127.0.0.1:" + port + "\r\nOrigin: http://evil.example\r\n" +
              "X-Drivlook-Secret: " + secret + "\r\n\r\n",
          click + "Host: 127.0.0.1:" + port + "\r\n\r\n",
          QByteArray("GET / HTTP/1.1\r\nHost: evil.example\r\n\r\n")}) {
        auto reply = fetchFromMapServer(server.serverPort(), request);
        EXPECT_TRUE(reply.bytes.startsWith("HTTP/1.0 403 ")) << request.toStdString();
        EXPECT_TRUE(reply.closedByServer);
    }
    // None of the refused clicks may reach the handler. The same click with a loopback Host and
    // the secret then reaches it once and gets an empty reply.
    EXPECT_EQ(positions, 0);
    auto moved = fetchFromMapServer(
        server.serverPort(),
        click + "Host: 127.0.0.1:" + port + "\r\nX-Drivlook-Secret: " + secret + "\r\n\r\n");
    EXPECT_TRUE(moved.bytes.isEmpty());
    EXPECT_EQ(positions, 1);
}

}  // namespace
}  // namespace dl
