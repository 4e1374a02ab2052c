#pragma once
// Sends one request to a map server on 127.0.0.1 and collects the reply, running the
// event loop meanwhile (the server may live in the same thread).

#include <QByteArray>

namespace dl::test {

struct Fetched {
    QByteArray bytes;
    bool closedByServer = false;
};

Fetched fetchFromMapServer(int port, const QByteArray& request, int timeoutMs = 5000);

}  // namespace dl::test
