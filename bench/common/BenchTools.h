#pragma once
// Small helpers the benchmark programs share: ffmpeg's own processor time for a command, and
// the command-line program and card folder a program benchmark works on.

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

namespace dl::bench {

// Processor seconds ffmpeg reports with -benchmark ("bench: utime=U stime=S") for a shell
// command that runs it with its messages on standard output; -1 when it reports none.
inline double ffmpegCpuSeconds(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        pclose(pipe);
    }
    std::smatch match;
    const std::regex times("utime=([0-9.]+)s stime=([0-9.]+)s");
    if (!std::regex_search(output, match, times)) return -1;
    return std::stod(match[1]) + std::stod(match[2]);
}

// The program and card folder of a benchmark run as PROGRAM [CLI [CARD]]: by default
// ../program/drivlook-cli beside the benchmark and a card folder of the given name in the
// temporary folder.
struct CliAndCard {
    std::string cli;
    std::string card;
};

inline CliAndCard cliAndCard(int argc, char** argv, const std::string& defaultCardName) {
    namespace fs = std::filesystem;
    const fs::path self = fs::absolute(argv[0]).lexically_normal().parent_path();
    return {argc > 1 ? argv[1] : (self.parent_path() / "program" / "drivlook-cli").string(),
            argc > 2 ? argv[2] : (fs::temp_directory_path() / defaultCardName).string()};
}

}  // namespace dl::bench
