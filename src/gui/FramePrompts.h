#pragma once
// The window's prompts as every part of the viewer reaches them: each goes on to the
// message boxes (or to what a scripted run or a test put in their place), and what was told
// or reported also stays in the status bar, so that the window says what just happened
// after the box is closed.

#include <functional>

#include "app/Prompts.h"

class QString;

namespace dl {

class FramePrompts : public Prompts {
  public:
    FramePrompts(const LanguageTable& texts, Prompts& boxes,
                 std::function<void(const QString&)> showStatus);

    // Where the prompts go (none: back to the boxes); the frame does not own them.
    void setTarget(Prompts* target) { target_ = target ? target : &boxes_; }
    Prompts& target() const { return *target_; }

    void tell(Tone tone, const PromptText& caption, const PromptText& message) override;
    Answer ask(Buttons buttons, const PromptText& caption, const PromptText& question) override {
        return target_->ask(buttons, caption, question);
    }
    int choose(const PromptText& caption, const PromptText& question,
               const std::vector<std::string>& choices) override {
        return target_->choose(caption, question, choices);
    }
    std::optional<std::string> chooseFolder(const PromptText& caption,
                                            const std::string& start) override {
        return target_->chooseFolder(caption, start);
    }
    std::optional<std::string> chooseFile(FileChoice choice, const PromptText& caption,
                                          const std::string& start,
                                          const std::string& filter) override {
        return target_->chooseFile(choice, caption, start, filter);
    }
    void report(const std::string& line) override;

  private:
    Prompts& boxes_;
    Prompts* target_;
    std::function<void(const QString&)> showStatus_;
};

// "caption: message" on one line (line breaks become spaces), as the status bar shows it.
std::string statusLine(const std::string& caption, const std::string& message);

}  // namespace dl
