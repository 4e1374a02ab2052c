#pragma once
// One connection of the local map server: reads one request (its request line and header
// fields, up to the empty line that ends them, at most 16384 bytes), answers it with
// BuildReply, closes the connection.
//
// Every connection ends with finished(), whatever the client does: a request that is
// complete on arrival, a client that closes or resets early, sends garbage, never finishes
// its request line or never reads the reply. The server gives the connection's slot back
// on finished().

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include "mapcore/MapReplyBuilder.h"

class QTcpSocket;

namespace dl {

class CNQClientSock : public QObject {
    Q_OBJECT
  public:
    // A client that has not sent its request head within this time is disconnected.
    static constexpr int kRequestTimeoutMs = 2000;
    // A reply that the client has not taken within this time is dropped.
    static constexpr int kReplyTimeoutMs = 10000;

    CNQClientSock(QTcpSocket* socket, const MapReplyBuilder& builder,
                  int requestTimeoutMs = kRequestTimeoutMs, QObject* parent = nullptr);

    // Starts serving. Call it once finished() is connected: a request that has already
    // arrived is served, and the connection may finish, inside this call.
    void start();

  signals:
    // The connection is closed; the object deletes itself after this.
    void finished();

  private:
    void onReadyRead();
    bool requestComplete() const;
    void serve();
    void close();
    void drop();

    QTcpSocket* socket_;
    const MapReplyBuilder& builder_;
    int requestTimeoutMs_;
    QByteArray request_;
    QTimer timeout_;
    bool served_ = false;
    bool closed_ = false;
};

}  // namespace dl
