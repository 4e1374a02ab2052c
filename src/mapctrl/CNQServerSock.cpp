/*
 * Runs the local map server: Start picks a port with ChooseMapPort and listens on the loopback
 * address, and each accepted connection becomes a CNQClientSock answered by the shared builder. At
 * most kMaxClients are served at once; the rest wait in the listener's queue until a client
 * finishes.
 */
#include "mapctrl/CNQServerSock.h"

#include <QTcpSocket>

#include "mapctrl/CNQClientSock.h"

namespace dl {

CNQServerSock::CNQServerSock(MapReplyBuilder& builder, QObject* parent)
    : QObject(parent), builder_(builder) {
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

void CNQServerSock::acceptPending() {
    while (clients_ < kMaxClients && server_.hasPendingConnections()) {
        QTcpSocket* socket = server_.nextPendingConnection();
        ++clients_;
        auto* client = new CNQClientSock(socket, builder_, this);
        connect(client, &CNQClientSock::finished, this, [this] {
            --clients_;
            acceptPending();
        });
    }
}

}  // namespace dl
