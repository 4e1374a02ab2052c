#pragma once
// CSV files read back by GDAL's CSV reader (ogrinfo), as a spreadsheet or GIS would.

#include <map>
#include <string>
#include <vector>

namespace dl::test {

// One map of field name to text per line after the header; empty when ogrinfo cannot read
// the file.
std::vector<std::map<std::string, std::string>> csvRowsByGdal(const std::string& path);

}  // namespace dl::test
