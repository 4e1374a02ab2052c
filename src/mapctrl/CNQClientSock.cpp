/*
 * Serves one connection of the local map server: bytes collect in request_ until a request line is
 * there, BuildReply's answer is written once, and the connection is shut. The object owns its
 * socket. The timeout, a disconnect or serve() can each end it, but close() acts only once the
 * socket is unconnected, then emits finished() and deletes itself.
 */
#include "mapctrl/CNQClientSock.h"

#include <QTcpSocket>

#include "platform/Trace.h"

namespace dl {

CNQClientSock::CNQClientSock(QTcpSocket* socket, const MapReplyBuilder& builder, QObject* parent)
    : QObject(parent), socket_(socket), builder_(builder) {
    // Parenting the socket to this object deletes the socket together with the client.
    socket_->setParent(this);
    request_.reserve(kMapSocketBufferBytes);
    connect(socket_, &QTcpSocket::readyRead, this, &CNQClientSock::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        // A client that hangs up before sending a line feed still has its partial request served.
        if (!served_ && !request_.isEmpty()) serve();
        close();
    });
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        socket_->abort();
        close();
    });
    timeout_.start(kRequestTimeoutMs);
    // Bytes that arrived before these connections were made raise no new readyRead, so they are
    // read here.
    if (socket_->bytesAvailable() > 0) onReadyRead();
}

void CNQClientSock::onReadyRead() {
    if (served_) {
        socket_->readAll();
        return;
    }
    // The buffer never grows past kMapSocketBufferBytes; with 16000 bytes already held, at most
    // 384 more are read.
    qint64 room = static_cast<qint64>(kMapSocketBufferBytes) - request_.size();
    request_.append(socket_->read(room));
    if (requestComplete()) serve();
}

// The request line is there once a line feed follows some other character, or the
// buffer is full.
bool CNQClientSock::requestComplete() const {
    if (request_.size() >= static_cast<qsizetype>(kMapSocketBufferBytes)) return true;
    qsizetype start = 0;
    while (start < request_.size() && request_[start] == '\n')
        ++start;
    // Leading line feeds are skipped, so "\n\nGET /" is not yet complete; a NUL byte anywhere also
    // ends the request.
    return request_.indexOf('\n', start) >= 0 || request_.indexOf('\0') >= 0;
}

void CNQClientSock::serve() {
    served_ = true;
    DL_TRACE("receive");
    std::string reply;
    int length =
        builder_.BuildReply(std::string_view(request_.constData(), request_.size()), reply);
    if (length > 0) socket_->write(reply.data(), length);
    socket_->disconnectFromHost();
    // When the socket is already unconnected the connection ends here; otherwise the disconnected
    // handler ends it once the socket has closed.
    if (socket_->state() == QAbstractSocket::UnconnectedState) close();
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
