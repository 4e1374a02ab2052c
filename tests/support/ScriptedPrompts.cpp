/*
 * Implements Prompts for tests by replaying a script. ask looks up an answer by the question's
 * language key and otherwise takes the next queued answer; choose uses choices by key; the folder
 * and file choosers pop their queues in order. Every call first appends a Prompt with its caption
 * rendered through Prompts::texts(), so the query methods can list what the user would have seen.
 * Anything unscripted is added to unexpected and marks the running gtest as failed without
 * stopping it, then a cancelling value is returned.
 */
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace dl::test {

const LanguageTable& ScriptedPrompts::noTexts() {
    // The function-local static gives the default argument an empty table that outlives every
    // instance built with it.
    static const LanguageTable none;
    return none;
}

void ScriptedPrompts::record(Kind kind, Tone tone, const PromptText& caption,
                             const PromptText& text) {
    // Caption and text are stored as rendered, while the key comes from the text alone; answers
    // and choices are looked up by that key.
    prompts.push_back(
        {kind, tone, caption.in(Prompts::texts()), text.in(Prompts::texts()), text.key()});
}

void ScriptedPrompts::tell(Tone tone, const PromptText& caption, const PromptText& message) {
    record(Kind::Told, tone, caption, message);
}

Answer ScriptedPrompts::ask(Buttons buttons, const PromptText& caption,
                            const PromptText& question) {
    record(Kind::Asked, Tone::Information, caption, question);
    std::optional<Answer> answer;
    // A keyed answer wins and leaves the queue untouched, so queued answers go only to questions
    // not scripted by key.
    if (auto found = answers.find(question.key()); found != answers.end()) {
        answer = found->second;
    } else if (!queued.empty()) {
        answer = queued.front();
        queued.pop_front();
    }
    if (!answer) {
        unexpected.push_back(question.key());
        ADD_FAILURE() << "unexpected question \"" << prompts.back().text << "\" (" << question.key()
                      << ")";
        // The refusing button of the offered set is returned: No for Yes/No, and Cancel for
        // anything else.
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    // A script's Yes stands for OK and the other way round.
    if (buttons == Buttons::OkCancel) return accepted(*answer) ? Answer::Ok : Answer::Cancel;
    if (*answer == Answer::Ok) return Answer::Yes;
    return *answer;
}

int ScriptedPrompts::choose(const PromptText& caption, const PromptText& question,
                            const std::vector<std::string>&) {
    record(Kind::Chosen, Tone::Information, caption, question);
    // The offered items are ignored, and the scripted index is returned as it stands. -1 means
    // nothing scripted it.
    auto found = choices.find(question.key());
    if (found != choices.end()) return found->second;
    unexpected.push_back(question.key());
    ADD_FAILURE() << "unexpected choice \"" << prompts.back().text << "\" (" << question.key()
                  << ")";
    return -1;
}

std::optional<std::string> ScriptedPrompts::next(std::deque<std::optional<std::string>>& queue,
                                                 const char* what) {
    // prompts.back() is the chooser's own entry, pushed just before this call.
    if (queue.empty() && cancelChoosers) return std::nullopt;
    if (queue.empty()) {
        unexpected.push_back(prompts.back().key);
        ADD_FAILURE() << "unexpected " << what << " chooser \"" << prompts.back().caption << "\"";
        return std::nullopt;
    }
    // A queued nullopt stands for the user cancelling and is returned like a path.
    std::optional<std::string> chosen = queue.front();
    queue.pop_front();
    return chosen;
}

std::optional<std::string> ScriptedPrompts::chooseFolder(const PromptText& caption,
                                                         const std::string& start) {
    // A chooser stores its start folder in place of a text, and the caption's key serves as its
    // key.
    prompts.push_back(
        {Kind::Folder, Tone::Information, caption.in(Prompts::texts()), start, caption.key()});
    return next(folders, "folder");
}

std::optional<std::string> ScriptedPrompts::chooseFile(FileChoice, const PromptText& caption,
                                                       const std::string& start,
                                                       const std::string&) {
    prompts.push_back(
        {Kind::File, Tone::Information, caption.in(Prompts::texts()), start, caption.key()});
    return next(files, "file");
}

std::vector<ScriptedPrompts::Prompt> ScriptedPrompts::shown() const {
    std::vector<Prompt> picked;
    for (const Prompt& prompt : prompts)
        if (prompt.kind != Kind::Folder && prompt.kind != Kind::File) picked.push_back(prompt);
    return picked;
}

std::vector<std::string> ScriptedPrompts::keys() const {
    std::vector<std::string> picked;
    for (const Prompt& prompt : shown())
        picked.push_back(prompt.key);
    return picked;
}

std::vector<std::string> ScriptedPrompts::allTexts() const {
    std::vector<std::string> picked;
    for (const Prompt& prompt : shown())
        picked.push_back(prompt.text);
    return picked;
}

std::vector<std::string> ScriptedPrompts::lines() const {
    std::vector<std::string> picked;
    for (const Prompt& prompt : shown())
        picked.push_back(prompt.caption + ": " + prompt.text);
    return picked;
}

size_t ScriptedPrompts::countOf(Kind kind) const {
    size_t count = 0;
    for (const Prompt& prompt : prompts)
        count += prompt.kind == kind ? 1 : 0;
    return count;
}

std::vector<std::string> ScriptedPrompts::toldTexts() const {
    std::vector<std::string> told;
    for (const Prompt& prompt : prompts)
        if (prompt.kind == Kind::Told) told.push_back(prompt.text);
    return told;
}

}  // namespace dl::test
