// Opening a large offline map file whose metadata leaves the zoom levels out: 200,000
// tiles written by the sample writer's schema, the zoom range found from the tile index.
// Goal: the file opens in under a second (the median of five opens, each on a new
// connection) and serves a tile.
//
// Usage: drivlook-bench-offline-map  (writes its file into the temporary folder)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "mapcore/MbTilesFile.h"
#include "samplecard/SampleTiles.h"

namespace {

constexpr int kTiles = 200000;
constexpr double kGoalSeconds = 1.0;

bool writeLargeFile(const std::string& path) {
    std::string error;
    if (!dl::samplecard::writeSampleTiles(path, {}, error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "DELETE FROM metadata WHERE name LIKE '%zoom'; BEGIN;", nullptr,
                           nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (12, ?1, ?2, x'00')", -1, &insert,
                                  nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < kTiles; ++i) {
        sqlite3_bind_int(insert, 1, i / 500);
        sqlite3_bind_int(insert, 2, i % 500);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) std::fprintf(stderr, "cannot fill %s\n", path.c_str());
    return ok;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "drivlook-bench-offline-map";
    fs::create_directories(folder);
    const std::string path = (folder / "large.mbtiles").string();
    if (!writeLargeFile(path)) return 1;
    std::vector<double> seconds;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        auto file = dl::MbTilesFile::open(path, error);
        const auto end = std::chrono::steady_clock::now();
        if (!file || !file->tile({2, 1, 3}) || file->info().maxZoom != 12) {
            std::fprintf(stderr, "the file did not open or serve: %s\n", error.c_str());
            return 1;
        }
        seconds.push_back(std::chrono::duration<double>(end - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    std::printf(
        "offline map of %d tiles without zoom levels: opens in %.4f s (goal: under %.1f s)\n",
        kTiles, median, kGoalSeconds);
    fs::remove_all(folder);
    return median < kGoalSeconds ? 0 : 1;
}
