#pragma once
// A message of an export: the language table's section and key with the English default,
// and the end codes the export workers report.

#include <string>

namespace dl {

class LanguageTable;

struct MessageText {
    std::string section;
    std::string key;
    std::string defaultText;

    std::string in(const LanguageTable& table) const;
    friend bool operator==(const MessageText&, const MessageText&) = default;
};

// Codes the export workers hand to WorkerHost::finished.
enum ExportCompletion { kExportFailed = 1, kExportCancelled = 2, kExportDone = 3 };

// The check of a dialog's Start: go, or stop with a message (or silently when the user
// declined to overwrite a file).
struct StartCheck {
    enum Result { kGo, kRefused, kDeclined };
    Result result = kGo;
    MessageText message;  // set when refused
    std::string path;     // the file to write, set when go

    static StartCheck refuse(const char* key, const char* defaultText) {
        return {kRefused, {"Message", key, defaultText}, {}};
    }
};

}  // namespace dl
