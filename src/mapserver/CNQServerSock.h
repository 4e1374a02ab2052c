#pragma once
// The local map server: listens on 127.0.0.1 at a port of 9865..9874 and serves each
// connection with a CNQClientSock.

#include <QObject>
#include <QTcpServer>

#include "mapcore/MapPortChoice.h"
#include "mapcore/MapReplyBuilder.h"

namespace dl {

class CNQServerSock : public QObject {
    Q_OBJECT
  public:
    // Connections served at the same time; further ones wait in the listen queue.
    static constexpr int kMaxClients = 16;

    explicit CNQServerSock(MapReplyBuilder& builder, QObject* parent = nullptr);

    // Chooses the port starting at port (which receives the chosen one), listens on
    // 127.0.0.1 there with a backlog of 5. Returns false when the socket cannot listen.
    bool Start(int& port);
    // Listens on 127.0.0.1 at exactly port (0: any free port), without choosing.
    bool Listen(int port);
    bool listening() const { return server_.isListening(); }
    int serverPort() const { return server_.serverPort(); }

    // Binds a probe socket to any local address at port.
    static PortProbeResult probePort(int port);

    // How long a client may take to send its request line (tests shorten it).
    void setRequestTimeoutMs(int timeoutMs) { requestTimeoutMs_ = timeoutMs; }
    // Connections being served now.
    int clientCount() const { return clients_; }

  private:
    void acceptPending();
    void clientFinished();

    MapReplyBuilder& builder_;
    QTcpServer server_;
    int clients_ = 0;
    int requestTimeoutMs_;
    bool accepting_ = false;
};

}  // namespace dl
