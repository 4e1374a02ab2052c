/*
 * Runs one request and reply on a local event loop so a server in the same thread keeps serving.
 * The request is written once connected, bytes pile up on each readyRead, and the loop ends on
 * disconnect, socket error or timeout.
 */
#include "MapTestClient.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace dl::test {

Fetched fetchFromMapServer(int port, const QByteArray& request, int timeoutMs) {
    Fetched fetched;
    QTcpSocket socket;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { fetched.bytes += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] {
        fetched.closedByServer = true;
        loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    loop.exec();
    // Collects bytes that arrived after the last readyRead.
    fetched.bytes += socket.readAll();
    // A server close reported as an error can quit the loop before disconnected fires, so that
    // case also counts as closed.
    if (socket.error() == QAbstractSocket::RemoteHostClosedError) fetched.closedByServer = true;
    return fetched;
}

}  // namespace dl::test
