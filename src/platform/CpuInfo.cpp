/*
 * Turns /proc/cpuinfo text into one rounded MHz value per processor entry: each "processor" line
 * opens a new entry at 0, and a following "cpu MHz" line fills it.
 */
#include "platform/CpuInfo.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dl {

namespace {

std::string keyOf(const std::string& line) {
    auto colon = line.find(':');
    std::string key = line.substr(0, colon);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.pop_back();
    return key;
}

int rateOf(const std::string& line) {
    auto colon = line.find(':');
    if (colon == std::string::npos) return 0;
    double mhz = std::strtod(line.c_str() + colon + 1, nullptr);
    // Rounds to the nearest MHz, 2399.6 giving 2400; no number, or a value outside 0..1e6, gives
    // 0.
    return mhz > 0 && mhz < 1e6 ? static_cast<int>(mhz + 0.5) : 0;
}

}  // namespace

std::vector<int> parseCpuClockRatesMhz(const std::string& cpuinfoText) {
    std::vector<int> rates;
    std::istringstream lines(cpuinfoText);
    std::string line;
    while (std::getline(lines, line)) {
        std::string key = keyOf(line);
        if (key == "processor")
            rates.push_back(0);
        else if (key == "cpu MHz" && !rates.empty())
            rates.back() = rateOf(line);
    }
    return rates;
}

std::vector<int> readCpuClockRatesMhz() {
    std::ifstream in("/proc/cpuinfo");
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return parseCpuClockRatesMhz(text.str());
}

}  // namespace dl
