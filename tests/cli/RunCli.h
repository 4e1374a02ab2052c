#pragma once
// Runs the built drivlook-cli and collects its output.

#include <string>
#include <vector>

#include "common/TestSupport.h"

namespace dl::test {

using CliResult = CommandResult;

// env: "NAME=value" pairs separated by blanks, put before the command.
CliResult runCli(const std::string& env, const std::vector<std::string>& arguments);

}  // namespace dl::test
