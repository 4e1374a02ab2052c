#pragma once
// Runs a script on the map view's page and waits for its value; the event loop runs
// meanwhile (the map server and the page may live in the test's own thread).

#include <QString>
#include <QVariant>

namespace dl {
class CNQHtmlView;
}

namespace dl::test {

QVariant pageValue(CNQHtmlView& view, const QString& script, int timeoutMs = 30000);

}  // namespace dl::test
