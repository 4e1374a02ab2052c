#pragma once
// How the device flows talk to the user: messages and questions with the caption, the
// language key and the text, answered by the GUI's message boxes, the CLI's flags or a
// test's script.

#include <string>
#include <vector>

namespace dl {

enum class Answer { Yes, No, Cancel };

struct Question {
    std::string caption;
    std::string key;  // the language key in section "Message" (or "GUI")
    std::string text;
};

class UserQuestions {
  public:
    virtual ~UserQuestions() = default;
    // A message with an OK button.
    virtual void tell(const Question& message) = 0;
    // OK / Cancel: true for OK.
    virtual bool confirm(const Question& question) = 0;
    // Yes / No: true for Yes.
    virtual bool askYesNo(const Question& question) = 0;
    virtual Answer askYesNoCancel(const Question& question) = 0;
    // One of the choices (0-based), or -1 when the user cancels.
    virtual int choose(const Question& question, const std::vector<std::string>& choices) = 0;
};

}  // namespace dl
