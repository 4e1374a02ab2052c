/*
 * Runs the CLI through env with the unquoted assignments first, then the quoted program path and
 * each quoted argument.
 */
#include "cli/RunCli.h"

namespace dl::test {

CliResult runCli(const std::string& env, const std::vector<std::string>& arguments) {
    std::string command = "env " + env + " " + shellQuote(DRIVLOOK_CLI);
    for (const auto& argument : arguments)
        command += " " + shellQuote(argument);
    return runCommand(command);
}

}  // namespace dl::test
