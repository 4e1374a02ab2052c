#pragma once
// The messages of the exports (language table references), a file an export could not
// write, and the end codes the export workers report.

#include <string>

#include "app/TextRef.h"

namespace dl {

// A file an export could not write: its path and the system's reason ("No space left on
// device"). Empty when nothing failed.
struct FileError {
    std::string path;
    std::string reason;

    bool empty() const { return path.empty() && reason.empty(); }
    // "path: reason"
    std::string text() const;
    // The reason of the calling thread's errno.
    static FileError fromErrno(const std::string& path);
};

// A completion message followed by the file and the reason of a failure (the message alone
// when error is empty); a dialog puts them on a line of their own, the command line on one.
std::string messageWithError(const std::string& message, const FileError& error,
                             const char* separator = "\n");

// What an export wrote, as the status bar says it: "Saved AVI to /home/me/drive".
std::string savedLine(const LanguageTable& texts, const std::string& what, const std::string& path);

// Codes the export workers hand to WorkerHost::finished.
enum ExportCompletion { kExportFailed = 1, kExportCancelled = 2, kExportDone = 3 };

// The check of a dialog's Start: go, or stop with a message (or silently when the user
// declined to overwrite a file).
struct StartCheck {
    enum Result { kGo, kRefused, kDeclined };
    Result result = kGo;
    TextRef message;   // set when refused
    std::string path;  // the file to write, set when go
    FileError detail;  // the file or folder and the system's reason, when there is one

    static StartCheck refuse(const char* key, const char* defaultText) {
        return {kRefused, {"Message", key, defaultText}, {}, {}};
    }
};

}  // namespace dl
