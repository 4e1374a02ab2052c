#pragma once
// Stand-ins for the user, the rest of the viewer and the card's volume in device tests.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/RecordedDataService.h"
#include "device/UserQuestions.h"
#include "platform/BlockDevices.h"

namespace dl::test {

// Answers by language key; every message and question is recorded in order. A question
// without a scripted answer is answered No / Cancel and recorded as unexpected.
class ScriptedQuestions : public UserQuestions {
  public:
    std::map<std::string, Answer> answers;
    std::map<std::string, int> choices;  // key → chosen index
    std::vector<std::string> asked;      // keys of messages and questions, in order
    std::vector<std::string> unexpected;

    void tell(const Question& message) override { asked.push_back(message.key); }
    bool confirm(const Question& question) override { return answer(question) == Answer::Yes; }
    bool askYesNo(const Question& question) override { return answer(question) == Answer::Yes; }
    Answer askYesNoCancel(const Question& question) override { return answer(question); }
    int choose(const Question& question, const std::vector<std::string>&) override {
        asked.push_back(question.key);
        auto found = choices.find(question.key);
        if (found == choices.end()) unexpected.push_back(question.key);
        return found == choices.end() ? -1 : found->second;
    }

  private:
    Answer answer(const Question& question) {
        asked.push_back(question.key);
        auto found = answers.find(question.key);
        if (found == answers.end()) {
            unexpected.push_back(question.key);
            return Answer::Cancel;
        }
        return found->second;
    }
};

// Records the calls in order; the backup succeeds unless told otherwise.
class RecordingDataService : public RecordedDataService {
  public:
    std::vector<std::string> calls;
    bool backupSucceeds = true;

    void closeLoaded() override { calls.push_back("close"); }
    bool backupRecordings(const std::string&) override {
        calls.push_back("backup");
        return backupSucceeds;
    }
    void deleteRecordedFiles(const std::string&) override { calls.push_back("delete"); }
};

// Every path lies on the one volume given.
class FakeBlockDevices : public BlockDevices {
  public:
    std::optional<MountedVolume> volume;
    std::optional<MountedVolume> volumeOf(const std::string&) const override { return volume; }
};

}  // namespace dl::test
