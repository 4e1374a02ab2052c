#include "GdalCsv.h"

#include <cstdio>

namespace dl::test {
namespace {

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::vector<std::map<std::string, std::string>> csvRowsByGdal(const std::string& path) {
    std::string command = "ogrinfo -q -al -oo AUTODETECT_TYPE=NO " + shellQuoted(path);
    std::vector<std::map<std::string, std::string>> rows;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return rows;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (text.rfind("OGRFeature", 0) == 0) rows.emplace_back();
        size_t type = text.find(" (String) = ");
        if (rows.empty() || text.rfind("  ", 0) != 0 || type == std::string::npos) continue;
        std::string value = text.substr(type + 12);
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
        rows.back()[text.substr(2, type - 2)] = value;
    }
    pclose(pipe);
    return rows;
}

}  // namespace dl::test
