#pragma once
// The device flows' questions as message boxes. Callable from a worker thread too: the
// box is then shown on the GUI thread and the worker waits for the answer.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "device/UserQuestions.h"

namespace dl {

class MessageBoxQuestions : public QObject, public UserQuestions {
    Q_OBJECT
  public:
    explicit MessageBoxQuestions(QWidget* parent);

    void tell(const Question& message) override;
    bool confirm(const Question& question) override;
    bool askYesNo(const Question& question) override;
    Answer askYesNoCancel(const Question& question) override;
    int choose(const Question& question, const std::vector<std::string>& choices) override;

  private:
    // Runs ask on the GUI thread, waiting for it when called from another thread.
    void onGuiThread(const std::function<void()>& ask);

    QPointer<QWidget> parent_;
};

}  // namespace dl
