// A bounded load from a second process: drivlook-cli serve-map runs the server, this
// test sends 10,000 requests of mixed valid and malformed kinds over 127.0.0.1 and then
// checks that the server still answers and handed on exactly the valid positions.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include "common/TestSupport.h"

namespace dl {
namespace {

constexpr int kRequestCount = 10000;
// Length of the cycle of request kinds; only kind 2 is a valid position, so 10,000 requests carry
// 1,000 positions.
constexpr int kKinds = 10;

// Connects, sends, then reads until the server closes or stays silent for 5 s. An empty request
// only connects and disconnects. "<no connection>" is non-empty, so it fails every expectation
// below.
QByteArray exchange(int port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (!socket.waitForConnected(5000)) return "<no connection>";
    if (request.isEmpty()) {
        socket.disconnectFromHost();
        return {};
    }
    socket.write(request);
    socket.waitForBytesWritten(5000);
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        reply += socket.readAll();
    // The last readAll picks up bytes that arrived together with the close.
    return reply + socket.readAll();
}

// Request number i and whether it must get the page (1), an icon (2) or nothing (0).
std::pair<QByteArray, int> requestFor(int i) {
    // Requests 999, 1999 and so on get a 20,000-byte path instead. Since 999 % 10 == 9, this
    // displaces only the default kind and never a position, so the count stays at 1,000.
    if (i % 1000 == 999) return {"GET /" + QByteArray(20000, 'x') + " HTTP/1.1\r\n\r\n", 0};
    switch (i % kKinds) {
        case 0:
            return {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 1};
        case 1:
            return {"GET /favicon.ico HTTP/1.1\r\n\r\n", 0};
        case 2:
            return {"GET /POSITION/35.170000/136.880000/" + QByteArray::number(i) +
                        "/7/ HTTP/1.1\r\n\r\n",
                    0};
        case 3:
            return {"GET /POSITION/35.1/136.8/ HTTP/1.1\r\n\r\n", 0};
        case 4:
            return {"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 0};
        case 5:
            // The explicit length 10 keeps the zero byte, which would otherwise end the array
            // after two bytes. It also drops the final line feed, since the literal holds 11
            // characters.
            return {QByteArray("\x01\xff\x00GET / \x7f\n", 10), 0};
        case 6:
            return {"GET /leaflet/%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\n\r\n", 0};
        case 7:
            // Kind 7 tests a client that connects and closes without sending anything.
            return {QByteArray(), 0};
        case 8:
            return {"GET /camera.png HTTP/1.0\n\n", 2};
        default:
            return {"\n\n\nGET /POSITION/1/2/3/4 HTTP/1.1\r\n\r\n", 0};
    }
}

class MapLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Standard output goes to a file so that it can be polled for the port and later searched
        // for position lines.
        server_.setStandardOutputFile(QString::fromStdString(output_.file("server.out")));
        server_.start(DRIVLOOK_CLI, {"--program-folder", DRIVLOOK_PROGRAM_DIR, "serve-map",
                                     "--map-type", "5", "--port", "0"});
        ASSERT_TRUE(server_.waitForStarted(10000));
        QRegularExpression serving("127\\.0\\.0\\.1:(\\d+)/");
        for (int waited = 0; waited < 20000 && port_ == 0; waited += 20) {
            auto match =
                serving.match(QString::fromStdString(test::readFile(output_.file("server.out"))));
            if (match.hasMatch()) port_ = match.captured(1).toInt();
            QThread::msleep(20);
        }
        ASSERT_NE(port_, 0) << "serve-map did not start";
    }
    void TearDown() override {
        server_.kill();
        server_.waitForFinished(5000);
    }

    test::TempDir output_;
    QProcess server_;
    int port_ = 0;
};

TEST_F(MapLoadTest, TenThousandMixedRequestsLeaveTheServerAnswering) {
    int wrong = 0;
    for (int i = 0; i < kRequestCount; ++i) {
        auto [request, expected] = requestFor(i);
        QByteArray reply = exchange(port_, request);
        // A page must contain the map canvas, an icon must begin with the exact HTTP/1.0 header,
        // and every other kind must get no bytes at all.
        bool ok = expected == 1   ? reply.contains("id=\"map_canvas\"")
                  : expected == 2 ? reply.startsWith("HTTP/1.0 200\nContent-type: image/png\n\n")
                                  : reply.isEmpty();
        // Every failure is counted, but only the first five are reported.
        if (!ok && ++wrong <= 5)
            ADD_FAILURE() << "request " << i << " got " << reply.left(80).toStdString();
    }
    EXPECT_EQ(wrong, 0);
    // A fresh page request after the load shows the server is still answering.
    EXPECT_TRUE(exchange(port_, "GET / HTTP/1.1\r\n\r\n").contains("leaflet.js"));
    EXPECT_EQ(server_.state(), QProcess::Running);
    std::string log = test::readFile(output_.file("server.out"));
    int positions = 0;
    // Each "POSITION " in the server's output is one position it handed on. The count must be
    // 10000 / 10 = 1000.
    for (size_t pos = log.find("POSITION "); pos != std::string::npos;
         pos = log.find("POSITION ", pos + 1))
        ++positions;
    EXPECT_EQ(positions, kRequestCount / kKinds);
}

}  // namespace
}  // namespace dl
