#pragma once
// The library in one SQLite file (a desk's library): writers take the file's write lock
// and wait for each other; readers go on while one writes (write-ahead log). Waypoints are
// indexed by place in an R*Tree.

#include <string>

#include "library/SqlLibraryStorage.h"

namespace dl {

class SqliteLibraryStorage : public SqlLibraryStorage {
  public:
    // Opens or creates the file (and its folder).
    explicit SqliteLibraryStorage(const std::string& path);

    void beginWrite() override;

  protected:
    QString idColumnType() const override;
    QString blobColumnType() const override;
    std::vector<QString> placeIndexStatements() const override;
    QString waypointsInBoxQuery() const override;
};

}  // namespace dl
