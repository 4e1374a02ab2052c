/*
 * Runs a throwaway PostgreSQL cluster for tests: the constructor picks a free loopback port, makes
 * a cluster with initdb in its temporary folder and starts it with pg_ctl, retrying on fresh
 * ports, and the destructor stops it. initdb and pg_ctl go through tool(), which runs them as the
 * normal user when needed; createdb and psql run as the current user and reach the server over TCP
 * as the drivlook user, whom trust authentication lets in without a password.
 */
#include "PostgresServer.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "common/TestProcesses.h"

namespace dl::test {
namespace {

const char* const kBinaries = "/usr/lib/postgresql/15/bin/";
const char* const kUser = "drivlook";

// A loopback port free at this moment.
int freePort() {
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back; the
    // socket closes at once, so the port is only known free at the moment of the call.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no free loopback port");
    ::close(fd);
    return ntohs(address.sin_port);
}

void require(const CommandResult& result, const std::string& what) {
    if (result.exitCode != 0)
        throw std::runtime_error(what + " failed: " + result.out + result.err);
}

}  // namespace

PostgresServer::PostgresServer() : port_(freePort()) {
    // The cluster belongs to the user that runs the server.
    if (::geteuid() == 0)
        require(
            runCommand("chown " + std::to_string(kNormalUserId) + " " + shellQuote(dir_.path())),
            "chown");
    std::string data = dir_.file("data");
    require(runCommand(tool("initdb") + " -D " + shellQuote(data) + " -U " + kUser +
                       " --auth=trust -E UTF8 --no-sync"),
            "initdb");
    // Another program may take the port between our look and the server's start: a few
    // ports are tried.
    CommandResult start;
    // The loop ends at the first start with exit code 0 or after three tries; each retry takes a
    // fresh port.
    for (int attempt = 0; attempt < 3 && start.exitCode != 0; ++attempt) {
        if (attempt > 0) port_ = freePort();
        // -k puts the server's Unix socket in the temporary folder, and listen_addresses keeps it
        // on loopback; -w makes pg_ctl wait until the server accepts connections.
        std::string options = "-k " + dir_.path() + " -p " + std::to_string(port_) +
                              " -c listen_addresses=127.0.0.1 -c fsync=off";
        start = runCommand(tool("pg_ctl") + " -D " + shellQuote(data) + " -l " +
                           shellQuote(dir_.file("server.log")) + " -o " + shellQuote(options) +
                           " -w start");
    }
    require(start, "pg_ctl start");
    running_ = true;
}

PostgresServer::~PostgresServer() {
    // A server that never started leaves nothing to stop.
    if (!running_) return;
    CommandResult stop =
        runCommand(tool("pg_ctl") + " -D " + shellQuote(dir_.file("data")) + " -m fast -w stop");
    if (stop.exitCode == 0) return;
    // The server's process id heads its pid file; it must not outlive its folder.
    std::string pidFile = readFile(dir_.file("data/postmaster.pid"));
    // SIGQUIT makes the postmaster shut down at once, without waiting for clients.
    if (int pid = std::atoi(pidFile.c_str()); pid > 0) ::kill(pid, SIGQUIT);
}

std::string PostgresServer::tool(const std::string& name) const {
    std::string prefix = asNormalUserPrefix();
    // An empty prefix means no user switch is needed, so the tool path stands alone.
    return (prefix.empty() ? "" : prefix + " ") + kBinaries + name;
}

std::string PostgresServer::newDatabase(const std::string& name) {
    require(runCommand(std::string(kBinaries) + "createdb -h 127.0.0.1 -p " +
                       std::to_string(port_) + " -U " + kUser + " " + shellQuote(name)),
            "createdb");
    return std::string("postgresql://") + kUser + "@127.0.0.1:" + std::to_string(port_) + "/" +
           name;
}

CommandResult PostgresServer::psql(const std::string& database, const std::string& command) const {
    return runCommand("psql -X -A -t -h 127.0.0.1 -p " + std::to_string(port_) + " -U " + kUser +
                      " -d " + shellQuote(database) + " -c " + shellQuote(command));
}

}  // namespace dl::test
