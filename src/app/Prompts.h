#pragma once
// How the program tells and asks the user: messages, questions, and the choice of a folder
// or a file. The window answers with message boxes and file dialogs, the command line with
// its options, the tests with a script. Every part below the window talks to the user
// through this one interface.
//
//   prompts.tell(Tone::Information, caption, TextRef{"Message", "BackupOK", "Backup OK"});
//   if (prompts.ask(Buttons::YesNo, caption, question) == Answer::Yes) ...

#include <optional>
#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "app/TextRef.h"

namespace dl {

enum class Tone { Information, Warning, Error };
enum class Buttons { OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// True for the answers that go ahead (OK, Yes).
inline bool accepted(Answer answer) {
    return answer == Answer::Ok || answer == Answer::Yes;
}

// A text shown to the user: a language table reference looked up when it is shown, or a
// text already formatted. The key names it either way (for scripted answers and the
// message box's object name); a formatted text may have none.
class PromptText {
  public:
    PromptText(TextRef text) : ref_(std::move(text)) {}  // NOLINT: a reference is a text
    PromptText(std::string formatted) : formatted_(std::move(formatted)) {}  // NOLINT
    PromptText(const char* formatted) : formatted_(formatted) {}             // NOLINT
    // A formatted text that keeps the key of the message it was made from.
    static PromptText formatted(std::string key, std::string text);

    const std::string& key() const { return ref_ ? ref_->key : key_; }
    std::string in(const LanguageTable& texts) const;

  private:
    PromptText() = default;
    std::optional<TextRef> ref_;
    std::string key_;
    std::string formatted_;
};

enum class FileChoice { Open, Save };

class Prompts {
  public:
    explicit Prompts(const LanguageTable& texts) : texts_(&texts) {}
    virtual ~Prompts() = default;

    // A message with an OK button.
    virtual void tell(Tone tone, const PromptText& caption, const PromptText& message) = 0;
    // A question with the buttons given; Cancel (or No without Cancel) when it is closed.
    virtual Answer ask(Buttons buttons, const PromptText& caption, const PromptText& question) = 0;
    // One of the choices (0-based), or -1 when the user cancels.
    virtual int choose(const PromptText& caption, const PromptText& question,
                       const std::vector<std::string>& choices) = 0;
    // A folder, starting at start; none when the user cancels.
    virtual std::optional<std::string> chooseFolder(const PromptText& caption,
                                                    const std::string& start) = 0;
    // A file to open or to save, starting at start (a folder or a suggested file), shown
    // through filter ("KML (*.kml)"; empty: every file); none when the user cancels.
    virtual std::optional<std::string> chooseFile(FileChoice choice, const PromptText& caption,
                                                  const std::string& start,
                                                  const std::string& filter) = 0;

    // Says in one line what a command has just done ("Saved AVI to /home/me/drive.avi");
    // the window shows it in its status bar. Nothing by default.
    virtual void report(const std::string& /*line*/) {}

    // The texts the prompts are looked up in.
    const LanguageTable& texts() const { return *texts_; }

  private:
    const LanguageTable* texts_;
};

}  // namespace dl
