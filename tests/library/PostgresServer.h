#pragma once
// A PostgreSQL server of the tests' own: a cluster made by initdb in a temporary folder and
// run by pg_ctl on a loopback port, as the normal user when the tests run as root (the
// server refuses root). No system service is touched; the server stops with the object.

#include <string>

#include "common/TestSupport.h"

namespace dl::test {

class PostgresServer {
  public:
    // Throws std::runtime_error with the tools' output when the server does not start.
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // A new empty database; its library address "postgresql://user@127.0.0.1:port/name".
    std::string newDatabase(const std::string& name);
    // Runs psql on a database with one command; its output (unaligned, tuples only).
    CommandResult psql(const std::string& database, const std::string& command) const;

  private:
    std::string tool(const std::string& name) const;

    TempDir dir_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace dl::test
