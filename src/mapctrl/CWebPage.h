#pragma once
// Calls the map page's script functions with string arguments. The browser runs scripts
// asynchronously: CallScript reports at once whether the call could be issued, and the
// optional done callback learns later whether the function existed and returned without
// an exception, what it returned, or the exception's text.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QWebEnginePage;

namespace dl {

struct ScriptResult {
    bool ok = false;
    QVariant value;  // what the function returned
    QString error;   // why it failed
};

class CWebPage {
  public:
    using Done = std::function<void(const ScriptResult& result)>;

    // Keeps the page whose document was loaded; fails for a missing page.
    bool SetDocument(QWebEnginePage* page);
    void ClearDocument() { page_.clear(); }
    bool HasDocument() const { return !page_.isNull(); }

    // Calls the page function name with the arguments as strings, in the order given
    // (the pages use forms with 0, 1, 4 and 5 arguments). Without a document it writes
    // "Cannot GetScript" and fails.
    bool CallScript(const QString& name, const QStringList& arguments = {}, Done done = {});

    // The script text that calls name with arguments (exposed for tests).
    static QString scriptFor(const QString& name, const QStringList& arguments);

  private:
    QPointer<QWebEnginePage> page_;
    // Answers that arrive after this object is gone are dropped: the browser calls pending
    // callbacks, with no result, when its page is destroyed, which may be after the owner
    // of the callbacks.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace dl
