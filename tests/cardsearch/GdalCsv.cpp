/*
 * Runs ogrinfo on a CSV file with type detection off, so every field is listed as (String), and
 * parses its text output. Each OGRFeature line starts a new row, and each indented "name (String)
 * = value" line after it adds one entry. The 12 skipped characters are the separator, and trailing
 * carriage returns are dropped.
 */
#include "GdalCsv.h"

#include <sstream>

#include "common/TestSupport.h"

namespace dl::test {

std::vector<std::map<std::string, std::string>> csvRowsByGdal(const std::string& path) {
    const CommandResult result =
        runCommand("ogrinfo -q -al -oo AUTODETECT_TYPE=NO " + shellQuote(path));
    std::vector<std::map<std::string, std::string>> rows;
    std::istringstream lines(result.out);
    std::string text;
    while (std::getline(lines, text)) {
        if (text.rfind("OGRFeature", 0) == 0) rows.emplace_back();
        size_t type = text.find(" (String) = ");
        if (rows.empty() || text.rfind("  ", 0) != 0 || type == std::string::npos) continue;
        std::string value = text.substr(type + 12);
        while (!value.empty() && value.back() == '\r')
            value.pop_back();
        rows.back()[text.substr(2, type - 2)] = value;
    }
    return rows;
}

}  // namespace dl::test
