#pragma once
// The prompts of a run without a screen (the command line, the scripted viewer). Every text
// told is kept in order and, with an echo stream, written there at once. A question takes
// the answer given for its language key, else the fallback answer (and is then kept like a
// text told, so the user sees what was answered for them); without either the run stops
// at the question (unanswered()). Nothing blocks on a terminal; no folder or file is chosen
// unless one was given for the key.

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Prompts.h"

namespace dl {

class ConsolePrompts : public Prompts {
  public:
    using Prompts::Prompts;

    struct Told {
        std::string caption;
        std::string text;
        std::string key;
    };

    std::map<std::string, Answer> answers;     // by language key
    std::map<std::string, int> choices;        // by language key, 0-based
    std::map<std::string, std::string> paths;  // folders and files chosen, by key
    std::optional<Answer> otherwise;           // for a question without an answer
    std::ostream* echo = nullptr;              // where texts told go at once
    std::string echoPrefix;                    // before each echoed line ("drivlook: ")
    bool echoCaption = false;                  // "caption: text" instead of the text
    std::vector<Told> told;                    // in order
    std::vector<std::string> reports;          // the lines of report(), in order

    void tell(Tone tone, const PromptText& caption, const PromptText& message) override;
    Answer ask(Buttons buttons, const PromptText& caption, const PromptText& question) override;
    int choose(const PromptText& caption, const PromptText& question,
               const std::vector<std::string>& choices) override;
    std::optional<std::string> chooseFolder(const PromptText& caption,
                                            const std::string& start) override;
    std::optional<std::string> chooseFile(FileChoice choice, const PromptText& caption,
                                          const std::string& start,
                                          const std::string& filter) override;
    void report(const std::string& line) override { reports.push_back(line); }

    // The texts told, in order.
    std::vector<std::string> toldTexts() const;
    std::string lastText() const { return told.empty() ? std::string() : told.back().text; }

  protected:
    // A question nobody answered: throws std::runtime_error with its text and key.
    [[noreturn]] virtual void unanswered(const Told& question);

  private:
    void keep(const PromptText& caption, const PromptText& text);
    std::optional<std::string> path(const PromptText& caption);
};

}  // namespace dl
