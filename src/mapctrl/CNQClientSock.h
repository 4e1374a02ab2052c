#pragma once
// One connection of the local map server: reads one request (up to its first line feed,
// at most 16384 bytes), answers it with BuildReply, closes the connection.

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include "mapctrl/MapReplyBuilder.h"

class QTcpSocket;

namespace dl {

class CNQClientSock : public QObject {
    Q_OBJECT
  public:
    // A client that sends nothing useful within this time is disconnected.
    static constexpr int kRequestTimeoutMs = 2000;

    CNQClientSock(QTcpSocket* socket, const MapReplyBuilder& builder, QObject* parent = nullptr);

  signals:
    // The connection is closed; the object deletes itself after this.
    void finished();

  private:
    void onReadyRead();
    bool requestComplete() const;
    void serve();
    void close();

    QTcpSocket* socket_;
    const MapReplyBuilder& builder_;
    QByteArray request_;
    QTimer timeout_;
    bool served_ = false;
    bool closed_ = false;
};

}  // namespace dl
