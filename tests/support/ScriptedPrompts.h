#pragma once
// The user as a test scripts them: questions are answered by their language key (or, for
// keys not scripted, from the answers queued in order), folders and files come from the
// queues in order, and every text told or asked is recorded. A question nothing answers
// fails the test and is answered Cancel.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Prompts.h"

namespace dl::test {

class ScriptedPrompts : public Prompts {
  public:
    explicit ScriptedPrompts(const LanguageTable& texts = noTexts()) : Prompts(texts) {}

    enum class Kind { Told, Asked, Chosen, Folder, File };
    struct Prompt {
        Kind kind;
        Tone tone;
        std::string caption;
        std::string text;
        std::string key;
    };

    std::map<std::string, Answer> answers;  // by language key
    std::deque<Answer> queued;              // for questions whose key is not scripted
    std::map<std::string, int> choices;     // by language key, 0-based
    std::deque<std::optional<std::string>> folders, files;  // in order; none: cancelled
    bool cancelChoosers = false;          // a chooser beyond the queues is cancelled, not a failure
    std::vector<Prompt> prompts;          // every text told or asked, in order
    std::vector<std::string> reports;     // the lines of report(), in order
    std::vector<std::string> unexpected;  // keys of questions nothing answered

    void tell(Tone tone, const PromptText& caption, const PromptText& message) override;
    Answer ask(Buttons buttons, const PromptText& caption, const PromptText& question) override;
    int choose(const PromptText& caption, const PromptText& question,
               const std::vector<std::string>& offered) override;
    std::optional<std::string> chooseFolder(const PromptText& caption,
                                            const std::string& start) override;
    std::optional<std::string> chooseFile(FileChoice choice, const PromptText& caption,
                                          const std::string& start,
                                          const std::string& filter) override;
    void report(const std::string& line) override { reports.push_back(line); }

    // The messages and questions (folder and file choosers left out), in order.
    std::vector<Prompt> shown() const;
    // The keys, the texts, or "caption: text" of what was told and asked, in order.
    std::vector<std::string> keys() const;
    std::vector<std::string> allTexts() const;
    std::vector<std::string> lines() const;
    // How many prompts of a kind there were.
    size_t countOf(Kind kind) const;
    // The texts of the messages told (questions left out).
    std::vector<std::string> toldTexts() const;
    // The last text told or asked; empty when none.
    std::string lastText() const { return prompts.empty() ? std::string() : prompts.back().text; }

  private:
    static const LanguageTable& noTexts();
    void record(Kind kind, Tone tone, const PromptText& caption, const PromptText& text);
    std::optional<std::string> next(std::deque<std::optional<std::string>>& queue,
                                    const char* what);
};

}  // namespace dl::test
