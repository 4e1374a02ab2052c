/*
 * Wraps a page function call into a script, hands it to the browser, and turns the object the
 * script returns into a ScriptResult for the done callback. The page is held through a QPointer,
 * so once it is destroyed calls fail as if no document were set.
 */
#include "mapctrl/CWebPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QWebEnginePage>

#include "platform/Trace.h"

namespace dl {

namespace {

bool isScriptName(const QString& name) {
    // The name is placed unescaped into the script text, so only a plain identifier such as
    // updateMap passes; anything else fails before the browser sees it.
    static const QRegularExpression identifier("^[A-Za-z_][A-Za-z0-9_]*$");
    return identifier.match(name).hasMatch();
}

}  // namespace

bool CWebPage::SetDocument(QWebEnginePage* page) {
    page_ = page;
    return page != nullptr;
}

QString CWebPage::scriptFor(const QString& name, const QStringList& arguments) {
    QJsonArray values;
    for (const QString& argument : arguments)
        values.append(argument);
    // Each argument becomes a JSON string: the arguments 12.5 and x give ["12.5","x"], which
    // apply() spreads into separate function arguments.
    QString argumentText = QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
    // The script never throws: a missing function and an exception both come back as ok false with
    // a message, and undefined becomes null.
    return QStringLiteral(
               "(function(){var f=window['%1'];"
               "if(typeof f!=='function')return {ok:false,error:'%1 is not a page function'};"
               "try{var r=f.apply(window,%2);return {ok:true,value:r===undefined?null:r};}"
               "catch(e){return {ok:false,error:String(e)};}})()")
        .arg(name, argumentText);
}

bool CWebPage::CallScript(const QString& name, const QStringList& arguments, Done done) {
    if (page_.isNull()) {
        DL_TRACE("Cannot GetScript");
        return false;
    }
    if (!isScriptName(name)) return false;
    page_->runJavaScript(scriptFor(name, arguments),
                         [done, alive = std::weak_ptr<char>(alive_)](const QVariant& returned) {
                             if (!done || alive.expired()) return;
                             const QVariantMap map = returned.toMap();
                             ScriptResult result;
                             result.ok = map.value("ok").toBool();
                             result.value = map.value("value");
                             // A result without an ok key, such as the empty one the browser
                             // delivers for a destroyed page, counts as failed with "the page did
                             // not answer".
                             result.error = map.contains("ok")
                                                ? map.value("error").toString()
                                                : QStringLiteral("the page did not answer");
                             done(result);
                         });
    return true;
}

}  // namespace dl
