/*
 * Builds the export status and error texts: the "saved" line from language-table texts with
 * English defaults, and file errors as path and reason.
 */
#include "export/ExportMessages.h"

#include <cerrno>
#include <cstring>

#include "app/LanguageTable.h"

namespace dl {

std::string savedLine(const LanguageTable& texts, const std::string& what,
                      const std::string& path) {
    return texts.text("GUI", "StatusSaved", "Saved") + " " + what + " " +
           texts.text("GUI", "StatusSavedTo", "to") + " " + path;
}

std::string FileError::text() const {
    if (path.empty()) return reason;
    // With both parts present they are joined as "path: reason"; with only one, that part alone is
    // returned.
    return reason.empty() ? path : path + ": " + reason;
}

FileError FileError::fromErrno(const std::string& path) {
    // errno is copied first, before other calls can change it. An errno of zero gives a generic
    // reason.
    int error = errno;
    return {path, error != 0 ? std::strerror(error) : "write failed"};
}

std::string messageWithError(const std::string& message, const FileError& error,
                             const char* separator) {
    return error.empty() ? message : message + separator + error.text();
}

}  // namespace dl
