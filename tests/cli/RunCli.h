#pragma once
// Runs the built drivlook-cli and collects its output.

#include <string>
#include <vector>

namespace dl::test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// env: "NAME=value" pairs separated by blanks, put before the command.
CliResult runCli(const std::string& env, const std::vector<std::string>& arguments);

// Quotes one argument for the shell.
std::string shellQuote(const std::string& argument);

}  // namespace dl::test
