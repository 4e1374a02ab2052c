#include "mapctrl/CWebPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QWebEnginePage>

#include "platform/Trace.h"

namespace dl {

namespace {

bool isScriptName(const QString& name) {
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
    QString argumentText = QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
    return QStringLiteral(
               "(function(){var f=window['%1'];if(typeof f!=='function')return false;"
               "try{f.apply(window,%2);return true;}catch(e){return false;}})()")
        .arg(name, argumentText);
}

bool CWebPage::CallScript(const QString& name, const QStringList& arguments, Done done) {
    if (page_.isNull()) {
        DL_TRACE("Cannot GetScript");
        return false;
    }
    if (!isScriptName(name)) return false;
    page_->runJavaScript(scriptFor(name, arguments), [done](const QVariant& result) {
        if (done) done(result.toBool());
    });
    return true;
}

}  // namespace dl
