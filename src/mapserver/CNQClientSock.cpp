/*
 * Serves one connection of the local map server in the order start, read, serve, close. The
 * constructor only takes over the socket; start() connects the signals and arms the request
 * timeout, so the server can connect finished() first. Bytes collect in request_ until the request
 * head ends, BuildReply's answer is written once, and close() emits finished() and deletes the
 * object once the socket is unconnected, whichever of disconnect, error, timeout or serve comes
 * first.
 */
#include "mapserver/CNQClientSock.h"

#include <QTcpSocket>

#include "platform/Trace.h"

namespace dl {

CNQClientSock::CNQClientSock(QTcpSocket* socket, const MapReplyBuilder& builder,
                             int requestTimeoutMs, QObject* parent)
    : QObject(parent), socket_(socket), builder_(builder), requestTimeoutMs_(requestTimeoutMs) {
    socket_->setParent(this);
    request_.reserve(kMapSocketBufferBytes);
    timeout_.setSingleShot(true);
}

void CNQClientSock::start() {
    connect(socket_, &QTcpSocket::readyRead, this, &CNQClientSock::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        // A partial request from a client that hung up still goes through BuildReply; nothing is
        // written because the socket is no longer connected.
        if (!served_ && !request_.isEmpty()) serve();
        close();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
        // An error can leave the socket still open, so only an unconnected one ends the client
        // here.
        if (socket_->state() == QAbstractSocket::UnconnectedState) close();
    });
    connect(&timeout_, &QTimer::timeout, this, &CNQClientSock::drop);
    timeout_.start(requestTimeoutMs_);
    // A socket that is already gone ends at once; bytes that arrived before start() raise no new
    // readyRead, so they are read now.
    if (socket_->state() != QAbstractSocket::ConnectedState)
        close();
    else if (socket_->bytesAvailable() > 0)
        onReadyRead();
}

void CNQClientSock::onReadyRead() {
    if (served_) {
        socket_->readAll();
        return;
    }
    qint64 room = static_cast<qint64>(kMapSocketBufferBytes) - request_.size();
    request_.append(socket_->read(room));
    if (requestComplete()) serve();
}

// The request is there once its head has ended (an empty line after the request line), or
// the buffer is full.
bool CNQClientSock::requestComplete() const {
    if (request_.size() >= static_cast<qsizetype>(kMapSocketBufferBytes)) return true;
    // A NUL byte or a full buffer ends the request at once. Otherwise, after skipping leading line
    // feeds, an empty line must follow the first line end: "GET / HTTP/1.0\r\n\r\n" is complete,
    // while "GET / HTTP/1.0\r\n" alone keeps waiting.
    if (request_.indexOf('\0') >= 0) return true;
    qsizetype start = 0;
    while (start < request_.size() && request_[start] == '\n')
        ++start;
    const qsizetype lineEnd = request_.indexOf('\n', start);
    if (lineEnd < 0) return false;
    return request_.indexOf("\n\n", lineEnd) >= 0 || request_.indexOf("\n\r\n", lineEnd) >= 0;
}

void CNQClientSock::serve() {
    served_ = true;
    DL_TRACE("receive");
    std::string reply;
    int length =
        builder_.BuildReply(std::string_view(request_.constData(), request_.size()), reply);
    // BuildReply is done with the request, so its bytes are no longer kept.
    request_.clear();
    if (length > 0 && socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->write(reply.data(), length);
        // Restarting the timer gives the client kReplyTimeoutMs to take the reply; after that
        // drop() aborts the connection.
        timeout_.start(kReplyTimeoutMs);
    }
    socket_->disconnectFromHost();
    if (socket_->state() == QAbstractSocket::UnconnectedState) close();
}

// The client took too long: the connection is cut and its slot given back.
void CNQClientSock::drop() {
    socket_->abort();
    close();
}

void CNQClientSock::close() {
    // The closed_ flag keeps finished() to a single emission, and an open or closing socket
    // postpones the end.
    if (closed_ || socket_->state() != QAbstractSocket::UnconnectedState) return;
    closed_ = true;
    timeout_.stop();
    disconnect(socket_, nullptr, this, nullptr);
    emit finished();
    deleteLater();
}

}  // namespace dl
