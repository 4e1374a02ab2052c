// The map server under load from a second process: drivlook-cli serve-map runs the server
// as the viewer does, this test talks to it over 127.0.0.1.
// - 10,000 requests of mixed valid and malformed kinds (and again with offline-map tiles
//   mixed in): the server still answers and handed on exactly the valid positions.
// - Every connection slot comes back: sixteen connections that never finish their request
//   hold every slot, twenty position requests and garbage queue behind them, and after
//   the time-out the page is served; the same after thousands of such rounds.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <random>

#include "common/MapRequests.h"
#include "common/TestSupport.h"
#include "samplecard/SampleTiles.h"

namespace dl {
namespace {

constexpr int kRequestCount = 10000;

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
    return reply + socket.readAll();
}

enum class Expect { Nothing, Page, Icon, Tile, NoTile, Forbidden };

// The server's own Host and the run's secret, as the page sends them.
struct OwnFields {
    int port = 0;
    std::string secret;
    QByteArray add(const QByteArray& request) const {
        return QByteArray::fromStdString(test::fromOwnPage(request.toStdString(), port, secret));
    }
};

struct Request {
    QByteArray bytes;
    Expect expect = Expect::Nothing;
    bool position = false;  // the server hands it on
};

// Request number i of the load without Host and secret; with tiles, every sixth request asks
// for a tile.
Request requestFromPage(int i, bool tiles) {
    if (tiles && i % 6 == 5)
        return i % 12 == 5 ? Request{"GET /tiles/2/1/3 HTTP/1.1\r\n\r\n", Expect::Tile}
                           : Request{"GET /tiles/2/3/0 HTTP/1.1\r\n\r\n", Expect::NoTile};
    switch (i % 10) {
        case 0:
            return {"GET / HTTP/1.1\r\n\r\n", Expect::Page};
        case 1:
            return {"GET /favicon.ico HTTP/1.1\r\n\r\n"};
        case 2:
            return {"GET /POSITION/35.170000/136.880000/" + QByteArray::number(i) +
                        "/7/ HTTP/1.1\r\n\r\n",
                    Expect::Nothing, true};
        case 3:
            return {"GET /POSITION/35.1/136.8/ HTTP/1.1\r\n\r\n"};
        case 4:
            return {"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n"};
        case 5:
            return {QByteArray("\x01\xff\x00GET / \x7f\n", 10)};
        case 6:
            return {"GET /leaflet/%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\n\r\n"};
        case 7:
            return {QByteArray()};
        case 8:
            return {"GET /camera.png HTTP/1.0\n\n", Expect::Icon};
        default:
            return {"\n\n\nGET /POSITION/1/2/3/4 HTTP/1.1\r\n\r\n"};
    }
}

// Request number i as the page sends it; a few come from elsewhere and are refused.
Request requestFor(int i, bool tiles, const OwnFields& own) {
    Request request = requestFromPage(i, tiles);
    if (i % 1000 == 999)
        return {"GET /" + QByteArray(20000, 'x') + " HTTP/1.1\r\n\r\n", Expect::Forbidden};
    if (i % 1000 == 499)
        return {"GET /POSITION/35.1/136.8/1/2/ HTTP/1.1\r\nHost: evil.example:" +
                    QByteArray::number(own.port) +
                    "\r\nX-Drivlook-Secret: " + QByteArray::fromStdString(own.secret) + "\r\n\r\n",
                Expect::Forbidden};
    if (i % 1000 == 501)
        return {"GET /POSITION/35.1/136.8/1/2/ HTTP/1.1\r\nHost: 127.0.0.1:" +
                    QByteArray::number(own.port) + "\r\n\r\n",
                Expect::Forbidden};
    // Garbage before the request line's line feed names no host.
    if (request.bytes.startsWith('\x01')) request.expect = Expect::Forbidden;
    request.bytes = own.add(request.bytes);
    return request;
}

bool replyAsExpected(const QByteArray& reply, Expect expect) {
    switch (expect) {
        case Expect::Page:
            return reply.contains("id=\"map_canvas\"");
        case Expect::Icon:
            return reply.startsWith("HTTP/1.0 200\nContent-type: image/png\n\n");
        case Expect::Tile:
            return reply.endsWith(
                       QByteArray::fromStdString(samplecard::sampleTileImage(2, 1, 3))) &&
                   reply.startsWith("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n");
        case Expect::NoTile:
            return reply == "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        case Expect::Forbidden:
            return reply.startsWith("HTTP/1.0 403 Forbidden\r\n");
        case Expect::Nothing:
            break;
    }
    return reply.isEmpty();
}

int countLines(const std::string& log, const std::string& prefix) {
    int count = 0;
    for (size_t pos = log.find(prefix); pos != std::string::npos; pos = log.find(prefix, pos + 1))
        ++count;
    return count;
}

// A plain socket to the server, for clients that misbehave on purpose.
class RawClient {
  public:
    explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval timeout{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { reset(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    void send(const QByteArray& bytes) {
        if (fd_ >= 0 && !bytes.isEmpty())
            ::send(fd_, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
    }
    // Everything the server sends until it closes the connection.
    QByteArray readAll() {
        QByteArray reply;
        char buffer[16384];
        ssize_t got;
        while ((got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, got);
        return reply;
    }
    // An orderly close.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // A close with a reset, which leaves nothing behind on this side.
    void reset() {
        if (fd_ < 0) return;
        linger hard{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        close();
    }

  private:
    int fd_;
    bool connected_ = false;
};

class MapLoadTest : public ::testing::Test {
  protected:
    void startServer(const QStringList& extra = {}) {
        server_.setStandardOutputFile(QString::fromStdString(output_.file("server.out")));
        server_.start(DRIVLOOK_CLI, QStringList{"--program-folder", DRIVLOOK_PROGRAM_DIR,
                                                "serve-map", "--map-type", "5", "--port", "0"} +
                                        extra);
        ASSERT_TRUE(server_.waitForStarted(10000));
        QRegularExpression serving("127\\.0\\.0\\.1:(\\d+)/");
        for (int waited = 0; waited < 20000 && port_ == 0; waited += 20) {
            auto match = serving.match(QString::fromStdString(log()));
            if (match.hasMatch()) port_ = match.captured(1).toInt();
            QThread::msleep(20);
        }
        ASSERT_NE(port_, 0) << "serve-map did not start";
        own_.port = port_;
        own_.secret =
            test::secretOfPage(exchange(port_, own_.add("GET / HTTP/1.1\r\n\r\n")).toStdString());
        ASSERT_EQ(own_.secret.size(), kBridgeSecretLength);
    }
    void TearDown() override {
        server_.kill();
        server_.waitForFinished(5000);
    }
    std::string log() const { return test::readFile(output_.file("server.out")); }
    // The sample offline map, written for this test.
    QString sampleTiles() {
        std::string error;
        EXPECT_TRUE(samplecard::writeSampleTiles(output_.file("map.mbtiles"), {}, error)) << error;
        return QString::fromStdString(output_.file("map.mbtiles"));
    }
    // Sends the load and returns how many position requests were valid.
    int sendLoad(bool tiles) {
        int wrong = 0, positions = 0;
        for (int i = 0; i < kRequestCount; ++i) {
            Request request = requestFor(i, tiles, own_);
            positions += request.position;
            QByteArray reply = exchange(port_, request.bytes);
            if (!replyAsExpected(reply, request.expect) && ++wrong <= 5)
                ADD_FAILURE() << "request " << i << " got " << reply.left(80).toStdString();
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(exchange(port_, own_.add("GET / HTTP/1.1\r\n\r\n")).contains("leaflet.js"));
        EXPECT_EQ(server_.state(), QProcess::Running);
        return positions;
    }
    // Waits until the server has logged count lines starting with prefix.
    bool waitForLines(const std::string& prefix, int count) {
        for (int waited = 0; waited < 20000; waited += 5) {
            if (countLines(log(), prefix) >= count) return true;
            QThread::msleep(5);
        }
        return false;
    }

    test::TempDir output_;
    QProcess server_;
    int port_ = 0;
    OwnFields own_;
};

TEST_F(MapLoadTest, TenThousandMixedRequestsLeaveTheServerAnswering) {
    startServer();
    const int positions = sendLoad(false);
    EXPECT_EQ(countLines(log(), "POSITION "), positions);
}

TEST_F(MapLoadTest, TenThousandRequestsWithOfflineTilesMixedIn) {
    startServer({"--mbtiles", sampleTiles()});
    const int positions = sendLoad(true);
    EXPECT_EQ(countLines(log(), "POSITION "), positions);
}

constexpr int kServerSlots = 16;
constexpr int kQueuedPositions = 20;
constexpr int kShortTimeoutMs = 150;

// One round: every slot held by a connection that never finishes its request line, twenty
// position requests and some garbage queued behind them; then the held connections end
// (the server's time-out, or the clients close or reset them) and the page must come.
class SlotRound {
  public:
    SlotRound(const OwnFields& own, int round, std::mt19937& random)
        : own_(own), port_(own.port), round_(round) {
        const int port = port_;
        for (int i = 0; i < kServerSlots; ++i) {
            held_.push_back(std::make_unique<RawClient>(port));
            held_.back()->send("GET /POSI");
        }
        for (int i = 0; i < kQueuedPositions; ++i) {
            queued_.push_back(std::make_unique<RawClient>(port));
            queued_.back()->send(own_.add("GET /POSITION/35.170000/136.880000/" +
                                          QByteArray::number(round) + "/" + QByteArray::number(i) +
                                          "/ HTTP/1.1\r\n\r\n"));
        }
        QByteArray garbage(64, '\0');
        for (char& c : garbage)
            c = char(random());
        queued_.push_back(std::make_unique<RawClient>(port));
        queued_.back()->send(garbage + "\n");
        queued_.push_back(std::make_unique<RawClient>(port));
        queued_.back()->send(garbage);
        queued_.back()->reset();
        queued_.push_back(std::make_unique<RawClient>(port));
        queued_.back()->send(own_.add("GET /tiles/1/0/0 HTTP/1.1\r\n\r\n"));
        queued_.back()->close();
    }

    // The held clients end in turn by closing, by resetting or by finishing their request.
    void endHeldClients() {
        for (int i = 0; i < kServerSlots; ++i) {
            switch ((round_ + i) % 4) {
                case 0:
                    held_[i]->close();
                    break;
                case 1:
                    held_[i]->send(own_.add("TION/1/2/3/4/ HTTP/1.1\r\n\r\n"));
                    break;
                default:
                    held_[i]->reset();
            }
        }
    }

    QByteArray fetchPage() {
        RawClient page(port_);
        page.send(own_.add("GET / HTTP/1.1\r\n\r\n"));
        return page.readAll();
    }

  private:
    const OwnFields& own_;
    int port_;
    int round_;
    std::vector<std::unique_ptr<RawClient>> held_;
    std::vector<std::unique_ptr<RawClient>> queued_;
};

// A few rounds in a row, each waiting for the server to drop the held clients.
TEST_F(MapLoadTest, HeldSlotsComeBackAfterTheTimeOutAndThePageIsServed) {
    startServer({"--request-timeout", QString::number(kShortTimeoutMs)});
    std::mt19937 random(1);
    constexpr int kRounds = 6;
    for (int i = 0; i < kRounds; ++i) {
        SlotRound round(own_, i, random);
        QThread::msleep(kShortTimeoutMs * 3);
        EXPECT_TRUE(round.fetchPage().contains("id=\"map_canvas\"")) << "round " << i;
    }
    EXPECT_TRUE(waitForLines("POSITION ", kRounds * kQueuedPositions)) << log();
}

TEST_F(MapLoadTest, EverySlotComesBackOverThousandsOfRounds) {
    constexpr int kTimeoutMs = 500;
    startServer({"--request-timeout", QString::number(kTimeoutMs)});
    std::mt19937 random(2);
    constexpr int kRounds = 2000;
    // Every two-hundredth round waits for the server's time-out; the others end their held
    // clients themselves in the ways a client can, a quarter of them by finishing the
    // request as a position request.
    int positions = 0;
    for (int i = 0; i < kRounds; ++i) {
        SlotRound round(own_, i, random);
        positions += kQueuedPositions;
        if (i % 200 == 199) {
            QThread::msleep(kTimeoutMs * 2);
        } else {
            round.endHeldClients();
            positions += kServerSlots / 4;
        }
        QByteArray page = round.fetchPage();
        if (!page.contains("id=\"map_canvas\"")) {
            ADD_FAILURE() << "round " << i << ": no page, got " << page.left(60).toStdString();
            break;
        }
    }
    EXPECT_TRUE(waitForLines("POSITION ", positions));
    EXPECT_EQ(countLines(log(), "POSITION "), positions);
    EXPECT_EQ(server_.state(), QProcess::Running);
}

}  // namespace
}  // namespace dl
