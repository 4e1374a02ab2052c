/*
 * Spins the event loop until the browser's callback hands back the script's value, so the page can
 * keep working while the test waits.
 */
#include "mapctrl/MapPageScript.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "mapctrl/CNQHtmlView.h"

namespace dl::test {

QVariant pageValue(CNQHtmlView& view, const QString& script, int timeoutMs) {
    QVariant value;
    bool done = false;
    view.webView()->page()->runJavaScript(script, [&](const QVariant& result) {
        value = result;
        done = true;
    });
    // If the wait runs out, the failure names the script and the returned value stays an invalid
    // QVariant.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, timeoutMs)) << script.toStdString();
    return value;
}

}  // namespace dl::test
