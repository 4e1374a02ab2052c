/*
 * Answers prompts from maps filled in beforehand, each keyed by a text's language key. Every text
 * told, and every question that falls back, is recorded through keep, which also echoes it. ask
 * and choose use a given answer first, then otherwise, and call unanswered when neither applies.
 * Folder and file choices come only from paths, looked up by the caption's key.
 */
#include "app/ConsolePrompts.h"

#include <stdexcept>

namespace dl {

namespace {

// The answer that stands for an accepted question with the buttons given.
Answer asAsked(Buttons buttons, Answer answer) {
    // With OK/Cancel, any accepted answer becomes Ok and anything else becomes Cancel. Otherwise
    // Ok turns into Yes, and with Yes/No a Cancel turns into No.
    if (buttons == Buttons::OkCancel) return accepted(answer) ? Answer::Ok : Answer::Cancel;
    if (answer == Answer::Ok) return Answer::Yes;
    if (buttons == Buttons::YesNo && answer == Answer::Cancel) return Answer::No;
    return answer;
}

}  // namespace

void ConsolePrompts::keep(const PromptText& caption, const PromptText& text) {
    // Both texts are resolved in the current language at this point, so the record holds what a
    // user would have read.
    Told kept{caption.in(Prompts::texts()), text.in(Prompts::texts()), text.key()};
    if (echo) {
        *echo << echoPrefix;
        if (echoCaption) *echo << kept.caption << ": ";
        *echo << kept.text << "\n";
        echo->flush();
    }
    told.push_back(std::move(kept));
}

void ConsolePrompts::tell(Tone, const PromptText& caption, const PromptText& message) {
    keep(caption, message);
}

Answer ConsolePrompts::ask(Buttons buttons, const PromptText& caption, const PromptText& question) {
    auto found = answers.find(question.key());
    // A given answer is returned without being kept or echoed.
    if (found != answers.end()) return asAsked(buttons, found->second);
    // unanswered does not return, so *otherwise below is only read when it holds a value.
    if (!otherwise)
        unanswered({caption.in(Prompts::texts()), question.in(Prompts::texts()), question.key()});
    keep(caption, question);
    return asAsked(buttons, *otherwise);
}

int ConsolePrompts::choose(const PromptText& caption, const PromptText& question,
                           const std::vector<std::string>& offered) {
    auto found = choices.find(question.key());
    // A stored choice outside the range of offered counts as no choice at all.
    if (found != choices.end() && found->second >= 0 && size_t(found->second) < offered.size())
        return found->second;
    // An accepted fallback cannot pick an entry, so it stops the run like a missing one. A
    // declining fallback keeps the question and returns -1.
    if (!otherwise || accepted(*otherwise))
        unanswered({caption.in(Prompts::texts()), question.in(Prompts::texts()), question.key()});
    keep(caption, question);
    return -1;
}

std::optional<std::string> ConsolePrompts::path(const PromptText& caption) {
    auto found = paths.find(caption.key());
    if (found == paths.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> ConsolePrompts::chooseFolder(const PromptText& caption,
                                                        const std::string&) {
    return path(caption);
}

std::optional<std::string> ConsolePrompts::chooseFile(FileChoice, const PromptText& caption,
                                                      const std::string&, const std::string&) {
    return path(caption);
}

std::vector<std::string> ConsolePrompts::toldTexts() const {
    std::vector<std::string> shown;
    for (const Told& one : told)
        shown.push_back(one.text);
    return shown;
}

void ConsolePrompts::unanswered(const Told& question) {
    throw std::runtime_error("stopped at the question \"" + question.text + "\" (" + question.key +
                             ")");
}

}  // namespace dl
