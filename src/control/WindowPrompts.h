#pragma once
// The prompts of the window: message boxes, questions, a list to choose from and the file
// dialogs, over a parent window. Callable from a worker thread too: the box is then shown
// on the window's thread while the worker waits for the answer. Each box is named after
// the key of its text (its object name), so that a test can find it.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/Prompts.h"

namespace dl {

class WindowPrompts : public QObject, public Prompts {
    Q_OBJECT
  public:
    WindowPrompts(QWidget* parent, const LanguageTable& texts);

    void tell(Tone tone, const PromptText& caption, const PromptText& message) override;
    Answer ask(Buttons buttons, const PromptText& caption, const PromptText& question) override;
    int choose(const PromptText& caption, const PromptText& question,
               const std::vector<std::string>& choices) override;
    std::optional<std::string> chooseFolder(const PromptText& caption,
                                            const std::string& start) override;
    std::optional<std::string> chooseFile(FileChoice choice, const PromptText& caption,
                                          const std::string& start,
                                          const std::string& filter) override;

  private:
    // Runs show on the window's thread, waiting for it when called from another thread.
    void onGuiThread(const std::function<void()>& show);
    QString text(const PromptText& text) const;

    QPointer<QWidget> parent_;
};

}  // namespace dl
