/*
 * Puts the Prompts interface on Qt dialogs. Each public method builds its dialog inside a lambda
 * passed to onGuiThread. That runs the lambda at once on this object's thread, or from any other
 * thread queues it there and blocks until it returns. The helpers map the interface's tones,
 * button sets and answers to QMessageBox values, and turn an empty dialog result into no choice.
 */
#include "control/WindowPrompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>
#include <QThread>

namespace dl {
namespace {

QMessageBox::Icon iconOf(Tone tone) {
    switch (tone) {
        case Tone::Warning:
            return QMessageBox::Warning;
        case Tone::Error:
            return QMessageBox::Critical;
        case Tone::Information:
            break;
    }
    return QMessageBox::Information;
}

// YesNoCancel, and any value the switch does not list, gets all three buttons.
QMessageBox::StandardButtons buttonsOf(Buttons buttons) {
    switch (buttons) {
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::YesNoCancel:
            break;
    }
    return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
}

// Cancel, a closed box or any other result maps to the box's way out: No for a Yes/No box, which
// has no Cancel, and Cancel otherwise.
Answer answerOf(QMessageBox::StandardButton button, Buttons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            break;
    }
    // A box closed without a button: its way out.
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

// The filter of a file dialog: the one given, else the kind of file the suggested name has.
QString filterFor(const std::string& filter, const QString& start) {
    if (!filter.empty()) return QString::fromStdString(filter);
    QString suffix = QFileInfo(start).suffix().toLower();
    // E.g. a suggested name of clip.MP4 gives the filter "MP4 (*.mp4)", and a name with no suffix
    // gives no filter.
    return suffix.isEmpty() ? QString() : suffix.toUpper() + " (*." + suffix + ")";
}

std::optional<std::string> chosen(const QString& path) {
    // The file dialogs return an empty string when cancelled, which becomes no choice.
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

}  // namespace

WindowPrompts::WindowPrompts(QWidget* parent, const LanguageTable& texts)
    : QObject(parent), Prompts(texts), parent_(parent) {}

QString WindowPrompts::text(const PromptText& text) const {
    return QString::fromStdString(text.in(texts()));
}

void WindowPrompts::onGuiThread(const std::function<void()>& show) {
    // On the object's own thread the lambda runs directly, because a blocking queued call to that
    // thread would wait on itself forever.
    if (QThread::currentThread() == thread()) {
        show();
        return;
    }
    // The lambdas capture the caller's locals by reference. That holds only because this call
    // returns after show has run.
    QMetaObject::invokeMethod(this, show, Qt::BlockingQueuedConnection);
}

void WindowPrompts::tell(Tone tone, const PromptText& caption, const PromptText& message) {
    onGuiThread([&] {
        QMessageBox box(iconOf(tone), text(caption), text(message), QMessageBox::Ok, parent_);
        box.setObjectName(QString::fromStdString(message.key()));
        box.exec();
    });
}

Answer WindowPrompts::ask(Buttons buttons, const PromptText& caption, const PromptText& question) {
    Answer answer = Answer::Cancel;
    onGuiThread([&] {
        QMessageBox box(QMessageBox::Question, text(caption), text(question), buttonsOf(buttons),
                        parent_);
        box.setObjectName(QString::fromStdString(question.key()));
        // Enter picks Ok or Yes.
        box.setDefaultButton(buttons == Buttons::OkCancel ? QMessageBox::Ok : QMessageBox::Yes);
        answer = answerOf(static_cast<QMessageBox::StandardButton>(box.exec()), buttons);
    });
    return answer;
}

int WindowPrompts::choose(const PromptText& caption, const PromptText& question,
                          const std::vector<std::string>& choices) {
    int picked = -1;
    onGuiThread([&] {
        QStringList items;
        for (const std::string& choice : choices)
            items << QString::fromStdString(choice);
        QInputDialog dialog(parent_);
        dialog.setObjectName(QString::fromStdString(question.key()));
        dialog.setWindowTitle(text(caption));
        dialog.setLabelText(text(question));
        dialog.setComboBoxItems(items);
        dialog.setComboBoxEditable(false);
        // The index is found from the chosen text, so with repeated choices the first match is
        // returned. A cancelled dialog leaves -1.
        if (dialog.exec() == QDialog::Accepted) picked = int(items.indexOf(dialog.textValue()));
    });
    return picked;
}

std::optional<std::string> WindowPrompts::chooseFolder(const PromptText& caption,
                                                       const std::string& start) {
    QString folder;
    onGuiThread([&] {
        folder = QFileDialog::getExistingDirectory(parent_, text(caption),
                                                   QString::fromStdString(start));
    });
    return chosen(folder);
}

std::optional<std::string> WindowPrompts::chooseFile(FileChoice choice, const PromptText& caption,
                                                     const std::string& start,
                                                     const std::string& filter) {
    QString file;
    onGuiThread([&] {
        const QString from = QString::fromStdString(start);
        // Save builds its filter from the suffix of start. Open passes an empty name to filterFor,
        // so it gets only the filter given.
        file = choice == FileChoice::Save
                   ? QFileDialog::getSaveFileName(parent_, text(caption), from,
                                                  filterFor(filter, from))
                   : QFileDialog::getOpenFileName(parent_, text(caption), from,
                                                  filterFor(filter, QString()));
    });
    return chosen(file);
}

}  // namespace dl
