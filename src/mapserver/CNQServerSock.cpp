/*
 * Runs the local map server on the loopback address at the port ChooseMapPort gives, handing each
 * accepted connection to a CNQClientSock that shares the reply builder. clients_ counts live
 * connections up to kMaxClients; each finished() frees a slot and takes the next waiting
 * connection.
 */
#include "mapserver/CNQServerSock.h"

#include <QTcpSocket>

#include "mapserver/CNQClientSock.h"

namespace dl {

CNQServerSock::CNQServerSock(MapReplyBuilder& builder, QObject* parent)
    : QObject(parent), builder_(builder), requestTimeoutMs_(CNQClientSock::kRequestTimeoutMs) {
    server_.setMaxPendingConnections(5);
    connect(&server_, &QTcpServer::newConnection, this, &CNQServerSock::acceptPending);
}

PortProbeResult CNQServerSock::probePort(int port) {
    QTcpServer probe;
    // The probe listens on all addresses and closes when it goes out of scope; only an
    // address-in-use failure counts as InUse.
    if (probe.listen(QHostAddress::Any, static_cast<quint16>(port))) return PortProbeResult::Free;
    return probe.serverError() == QAbstractSocket::AddressInUseError ? PortProbeResult::InUse
                                                                     : PortProbeResult::OtherError;
}

bool CNQServerSock::Start(int& port) {
    port = ChooseMapPort(port, probePort);
    return Listen(port);
}

bool CNQServerSock::Listen(int port) {
    builder_.setPort(port);
    if (!server_.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) return false;
    // After a successful listen the builder gets the port actually bound, which differs from the
    // asked one when 0 was asked.
    builder_.setPort(server_.serverPort());
    return true;
}

// Takes pending connections while slots are free. A client is started only after its
// finished() is connected, so a connection that ends at once still gives its slot back.
void CNQServerSock::acceptPending() {
    // A client can finish inside start(), which runs clientFinished and so re-enters here; the
    // flag stops that nested pass, and the outer loop then sees the freed slot.
    if (accepting_) return;
    accepting_ = true;
    while (clients_ < kMaxClients && server_.hasPendingConnections()) {
        QTcpSocket* socket = server_.nextPendingConnection();
        ++clients_;
        auto* client = new CNQClientSock(socket, builder_, requestTimeoutMs_, this);
        connect(client, &CNQClientSock::finished, this, &CNQServerSock::clientFinished);
        client->start();
    }
    accepting_ = false;
}

void CNQServerSock::clientFinished() {
    --clients_;
    acceptPending();
}

}  // namespace dl
