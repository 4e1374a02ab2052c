#pragma once
// Answers the device flows' questions from command-line flags: a question without an
// answer stops the command where the dialog would ask, with its text.

#include <iostream>
#include <map>

#include "cli/CliCommon.h"
#include "device/UserQuestions.h"

namespace dl::cli {

class CliQuestions : public UserQuestions {
  public:
    std::map<std::string, Answer> answers;  // by language key
    std::map<std::string, int> choices;     // by language key
    std::vector<std::string> messages;      // texts told, in order
    bool holdMessages = false;              // keep them for the caller instead of printing

    void tell(const Question& message) override {
        messages.push_back(message.text);
        if (!holdMessages) std::cerr << message.text << "\n";
    }
    bool confirm(const Question& question) override { return answer(question) == Answer::Yes; }
    bool askYesNo(const Question& question) override { return answer(question) == Answer::Yes; }
    Answer askYesNoCancel(const Question& question) override { return answer(question); }
    int choose(const Question& question, const std::vector<std::string>&) override {
        auto found = choices.find(question.key);
        if (found == choices.end()) stop(question);
        return found->second;
    }

  private:
    Answer answer(const Question& question) {
        auto found = answers.find(question.key);
        if (found == answers.end()) stop(question);
        return found->second;
    }
    [[noreturn]] static void stop(const Question& question) {
        throw UserError("stopped at the question \"" + question.text + "\" (" + question.key +
                        "): answer it with a flag");
    }
};

}  // namespace dl::cli
