#pragma once
// The library on a PostgreSQL server (a fleet's shared library), through Qt's QPSQL
// driver. Writers serialise on one advisory lock held for their transaction; waypoints are
// indexed by place with a GiST index over their points.

#include <string>

#include "library/SqlLibraryStorage.h"

namespace dl {

struct PostgresAddress {
    std::string user;
    std::string password;
    std::string host;
    int port = 5432;
    std::string database;
};

class PostgresLibraryStorage : public SqlLibraryStorage {
  public:
    explicit PostgresLibraryStorage(const PostgresAddress& address);

    void beginWrite() override;

  protected:
    QString idColumnType() const override;
    QString blobColumnType() const override;
    std::vector<QString> placeIndexStatements() const override;
    QString waypointsInBoxQuery() const override;
};

}  // namespace dl
