#include "cli/RunCli.h"

#include <sys/wait.h>

#include <cstdio>

#include "common/TestSupport.h"

namespace dl::test {

std::string shellQuote(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CliResult runCli(const std::string& env, const std::vector<std::string>& arguments) {
    TempDir scratch;
    std::string command = "env " + env + " " + shellQuote(DRIVLOOK_CLI);
    for (const auto& argument : arguments)
        command += " " + shellQuote(argument);
    command += " >" + scratch.file("out") + " 2>" + scratch.file("err") + " </dev/null";
    int status = std::system(command.c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(scratch.file("out"));
    result.err = readFile(scratch.file("err"));
    return result;
}

}  // namespace dl::test
