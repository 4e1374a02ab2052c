/*
 * Answers the device flows' messages and questions with modal Qt boxes parented to the given
 * window. Every public method builds its box inside a lambda handed to onGuiThread. That lambda
 * runs directly on the object's own thread; from any other thread the caller blocks until the GUI
 * thread has run it. Either way the answer written through a captured reference is set before the
 * method returns. Each box takes the question's key as its object name.
 */
#include "control/device/MessageBoxQuestions.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>
#include <QThread>

#include "control/device/DialogParts.h"

namespace dl {
namespace {

// Shared by confirm, askYesNo and askYesNoCancel; the given default is the button that Enter
// presses.
QMessageBox::StandardButton ask(QWidget* parent, const Question& question,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
    QMessageBox box(QMessageBox::Question, qs(question.caption), qs(question.text), buttons,
                    parent);
    box.setObjectName(qs(question.key));
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

MessageBoxQuestions::MessageBoxQuestions(QWidget* parent) : QObject(parent), parent_(parent) {}

void MessageBoxQuestions::onGuiThread(const std::function<void()>& ask) {
    if (QThread::currentThread() == thread()) {
        ask();
        return;
    }
    // BlockingQueuedConnection waits for the call to finish, which lets the lambdas capture locals
    // by reference; used from the GUI thread itself it would deadlock, hence the thread check
    // above.
    QMetaObject::invokeMethod(this, ask, Qt::BlockingQueuedConnection);
}

void MessageBoxQuestions::tell(const Question& message) {
    onGuiThread([&] {
        QMessageBox box(QMessageBox::Information, qs(message.caption), qs(message.text),
                        QMessageBox::Ok, parent_);
        box.setObjectName(qs(message.key));
        box.exec();
    });
}

bool MessageBoxQuestions::confirm(const Question& question) {
    bool ok = false;
    onGuiThread([&] {
        ok = ask(parent_, question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
             QMessageBox::Ok;
    });
    return ok;
}

bool MessageBoxQuestions::askYesNo(const Question& question) {
    bool yes = false;
    onGuiThread([&] {
        yes = ask(parent_, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
              QMessageBox::Yes;
    });
    return yes;
}

Answer MessageBoxQuestions::askYesNoCancel(const Question& question) {
    // Any button other than Yes or No counts as Cancel.
    Answer answer = Answer::Cancel;
    onGuiThread([&] {
        auto button =
            ask(parent_, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                QMessageBox::Yes);
        answer = button == QMessageBox::Yes  ? Answer::Yes
                 : button == QMessageBox::No ? Answer::No
                                             : Answer::Cancel;
    });
    return answer;
}

int MessageBoxQuestions::choose(const Question& question, const std::vector<std::string>& choices) {
    // -1 means nothing was chosen: the dialog was cancelled, or its text was not found among the
    // items.
    int chosen = -1;
    onGuiThread([&] {
        QStringList items;
        for (const std::string& choice : choices)
            items << qs(choice);
        QInputDialog dialog(parent_);
        dialog.setObjectName(qs(question.key));
        dialog.setWindowTitle(qs(question.caption));
        dialog.setLabelText(qs(question.text));
        dialog.setComboBoxItems(items);
        dialog.setComboBoxEditable(false);
        // The chosen text is mapped back with indexOf, so with duplicate choices the first
        // matching index is returned.
        if (dialog.exec() == QDialog::Accepted) chosen = int(items.indexOf(dialog.textValue()));
    });
    return chosen;
}

}  // namespace dl
