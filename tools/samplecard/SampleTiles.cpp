/*
 * Writes an MBTiles map as an SQLite file. writeSampleTiles deletes any existing file, opens a new
 * database and, inside one transaction, creates the metadata and tiles tables and the unique tile
 * index. It then runs insertMetadata and insertTiles and commits. The && chain stops at the first
 * failure, with the reason left in error. Each tile is a 256-pixel square of the solid colour from
 * sampleTileColour, encoded as PNG or JPEG.
 */
#include "samplecard/SampleTiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "codec/CCodecJpg.h"
#include "codec/PictureFile.h"

namespace dl::samplecard {

namespace {

constexpr int kTilePixels = 256;

// Owns the connection and closes it on every return path, including when sqlite3_open fails but
// still hands back a handle.
struct Database {
    sqlite3* db = nullptr;
    ~Database() { sqlite3_close_v2(db); }
    bool run(const std::string& sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
        // sqlite3_exec may leave message null, hence the generic fallback text.
        error = message ? message : "SQLite error";
        sqlite3_free(message);
        return false;
    }
};

std::string tileImage(const TileColour& colour, const std::string& format) {
    // Three bytes per pixel in blue, green, red order, so the red, green, blue colour is written
    // reversed.
    std::vector<uint8_t> bgr(size_t(kTilePixels) * kTilePixels * 3);
    for (size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = colour[2];
        bgr[i + 1] = colour[1];
        bgr[i + 2] = colour[0];
    }
    // Any format name other than "jpg" gets PNG data.
    if (format != "jpg") return encodePng(bgr.data(), kTilePixels, kTilePixels, kTilePixels * 3);
    CCodecJpg jpeg;
    // Quality 95. An empty string on failure makes insertTiles stop.
    if (!jpeg.EncodeWithSegments(nullptr, 0, kTilePixels, kTilePixels, bgr.data(), 95)) return {};
    return std::string(reinterpret_cast<const char*>(jpeg.encodedData()), jpeg.encodedLength());
}

bool insertMetadata(Database& database, const SampleTilesOptions& options, std::string& error) {
    // Needs a non-empty zoomLevels, which writeSampleTiles checks before calling.
    const auto [minZoom, maxZoom] =
        std::minmax_element(options.zoomLevels.begin(), options.zoomLevels.end());
    std::vector<std::pair<std::string, std::string>> values = {
        {"name", options.name},
        {"attribution", options.attribution},
        {"minzoom", std::to_string(*minZoom)},
        {"maxzoom", std::to_string(*maxZoom)},
        {"bounds", "-180,-85.0511,180,85.0511"},
        {"center", "0,0," + std::to_string(*minZoom)},
        {"type", "baselayer"},
    };
    if (options.writeFormat) values.push_back({"format", options.format});
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(database.db, "INSERT INTO metadata VALUES (?1, ?2)", -1, &insert,
                           nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(database.db);
        return false;
    }
    bool ok = true;
    for (const auto& [name, value] : values) {
        // SQLITE_TRANSIENT makes SQLite copy the strings before the loop moves on.
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        // Once one row fails, the short circuit skips step for the remaining rows, so nothing more
        // is inserted.
        ok = ok && sqlite3_step(insert) == SQLITE_DONE;
        // The reset lets the same prepared statement take the next row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (!ok) error = sqlite3_errmsg(database.db);
    return ok;
}

bool insertTiles(Database& database, const SampleTilesOptions& options, std::string& error) {
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(database.db, "INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)", -1, &insert,
                           nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(database.db);
        return false;
    }
    bool ok = true;
    for (int zoom : options.zoomLevels) {
        // 2^zoom tiles per side. For example, zoom 2 has 4×4 = 16 tiles, and the default missing
        // entry {2, 3, 0} leaves 15.
        const int size = 1 << zoom;
        for (int x = 0; x < size && ok; ++x)
            for (int y = 0; y < size && ok; ++y) {
                const std::array<int, 3> address{zoom, x, y};
                // Missing addresses count y from the north, as sampleTileColour does; the flip
                // happens only when the row is bound.
                if (std::find(options.missing.begin(), options.missing.end(), address) !=
                    options.missing.end())
                    continue;
                const std::string image = sampleTileImage(zoom, x, y, options.format);
                sqlite3_bind_int(insert, 1, zoom);
                sqlite3_bind_int(insert, 2, x);
                // MBTiles stores rows from the south. For example, at zoom 2, y 0 is stored as row
                // 3.
                sqlite3_bind_int(insert, 3, size - 1 - y);  // rows count from the south
                sqlite3_bind_blob(insert, 4, image.data(), int(image.size()), SQLITE_TRANSIENT);
                // An empty image skips the step and ends both loops through their ok conditions.
                ok = !image.empty() && sqlite3_step(insert) == SQLITE_DONE;
                sqlite3_reset(insert);
            }
    }
    sqlite3_finalize(insert);
    if (!ok) error = "cannot write a tile: " + std::string(sqlite3_errmsg(database.db));
    return ok;
}

}  // namespace

TileColour sampleTileColour(int zoom, int x, int y) {
    // Red is 30, 90, 150 or 210 by x mod 4 and green likewise by y mod 4; blue is 60 at zoom 1 and
    // 200 otherwise. For example, (2, 1, 3) gives {90, 210, 200}.
    return {uint8_t(30 + 60 * (x % 4)), uint8_t(30 + 60 * (y % 4)), uint8_t(zoom == 1 ? 60 : 200)};
}

std::string sampleTileImage(int zoom, int x, int y, const std::string& format) {
    return tileImage(sampleTileColour(zoom, x, y), format);
}

bool writeSampleTiles(const std::string& path, const SampleTilesOptions& options,
                      std::string& error) {
    if (options.zoomLevels.empty()) {
        error = "no zoom levels";
        return false;
    }
    // The file is deleted so that CREATE TABLE starts from an empty database; if there was no
    // file, the failed remove is ignored.
    std::remove(path.c_str());
    Database database;
    if (sqlite3_open(path.c_str(), &database.db) != SQLITE_OK) {
        error = database.db ? sqlite3_errmsg(database.db) : "cannot open " + path;
        return false;
    }
    // All tables and rows go in one transaction. If any step fails, COMMIT is never reached, and
    // closing the connection drops the open transaction.
    return database.run(
               "BEGIN; CREATE TABLE metadata (name text, value text);"
               "CREATE TABLE tiles (zoom_level integer, tile_column integer,"
               " tile_row integer, tile_data blob);"
               "CREATE UNIQUE INDEX tile_index ON tiles"
               " (zoom_level, tile_column, tile_row);",
               error) &&
           insertMetadata(database, options, error) && insertTiles(database, options, error) &&
           database.run("COMMIT;", error);
}

}  // namespace dl::samplecard
