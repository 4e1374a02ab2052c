// Which storage a library address names.
#include <QUrl>
#include <cstdlib>

#include "library/LibraryStorage.h"
#include "library/PostgresLibraryStorage.h"
#include "library/SqliteLibraryStorage.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

// True when text begins with prefix; a prefix longer than text never matches.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

PostgresAddress postgresAddressOf(const std::string& url) {
    QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    std::string database = parsed.path().mid(1).toStdString();
    if (!parsed.isValid() || parsed.host().isEmpty() || database.empty())
        throw LibraryError("not a library address: " + url +
                           " (postgresql://user@host:port/database)");
    PostgresAddress address;
    address.user = parsed.userName().toStdString();
    address.password = parsed.password().toStdString();
    address.host = parsed.host().toStdString();
    address.port = parsed.port(5432);
    address.database = database;
    return address;
}

}  // namespace

// XDG_DATA_HOME counts only when it is an absolute path; otherwise the folder is .local/share
// under HOME, and with neither the call throws.
std::string defaultLibraryUrl() {
    std::string folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        folder = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = joinPath(home, ".local/share");
    else
        throw LibraryError("no data folder for the library: set HOME or give --library");
    return "sqlite:" + joinPath(joinPath(folder, "drivlook"), "library.sqlite");
}

std::unique_ptr<LibraryStorage> openLibraryStorage(const std::string& url) {
    // An empty address opens the default SQLite file; the default always starts with sqlite:, so
    // this recursion stops after one step.
    if (url.empty()) return openLibraryStorage(defaultLibraryUrl());
    if (startsWith(url, "sqlite:")) {
        // Seven is the length of "sqlite:", so the rest of the address is the file path.
        std::string path = url.substr(7);
        if (path.empty()) throw LibraryError("no file in the library address " + url);
        return std::make_unique<SqliteLibraryStorage>(path);
    }
    if (startsWith(url, "postgresql://") || startsWith(url, "postgres://"))
        return std::make_unique<PostgresLibraryStorage>(postgresAddressOf(url));
    throw LibraryError("not a library address: " + url +
                       " (sqlite:PATH or postgresql://user@host:port/database)");
}

}  // namespace dl
