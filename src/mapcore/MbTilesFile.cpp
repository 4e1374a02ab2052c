/*
 * Opens an MBTiles SQLite file read-only, reads its metadata table into TileSetInfo and refuses
 * files whose format is not a raster one. When the zoom levels are missing or inverted, it falls
 * back to MIN and MAX queries over the tiles table. Each thread that asks for a tile gets its own
 * Connection, created on first use under connectionsLock_ and kept in connections_ by thread id;
 * open stores the opening thread's connection. A Connection keeps one prepared tile statement, and
 * tile() resets it, binds the address with the row flipped from XYZ to TMS, steps once and resets
 * again. A per-connection step counter, zeroed before each prepare and each tile look-up, stops
 * any statement that runs past the budget.
 */
#include "mapcore/MbTilesFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/Trace.h"

namespace dl {

namespace {

// A query may run this many progress steps (of kProgressInterval virtual-machine
// instructions each) before it is stopped: a tile look-up takes a handful, a damaged or
// hostile file (a view that never ends) cannot stall the server.
constexpr int kProgressInterval = 1000;
// A statement is stopped on the 1001st progress callback, after about 1000 × 1000 = one million
// instructions.
constexpr int kProgressBudget = 1000;
// No tile is larger than this; longer values are refused by SQLite itself.
constexpr int kMaxValueBytes = 16 * 1024 * 1024;
constexpr const char* kTileQuery =
    "SELECT tile_data FROM tiles WHERE zoom_level=?1 AND tile_column=?2 AND tile_row=?3";

// A nonzero return makes SQLite interrupt the running statement; steps points at the progressSteps
// of the Connection being used.
int stopRunawayQuery(void* steps) {
    return ++*static_cast<int*>(steps) > kProgressBudget ? 1 : 0;
}

std::optional<double> parseNumber(std::string_view text) {
    // Only spaces are trimmed, and from_chars must consume the whole rest: "12 " gives 12, while
    // "12a", an empty string and infinities give nullopt.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "a,b,c" as exactly count numbers.
std::optional<std::vector<double>> parseNumbers(std::string_view text, size_t count) {
    std::vector<double> values;
    // "1,2" asked for three numbers stops after the second value, because there is no comma left,
    // and is refused by the size check below.
    while (values.size() < count) {
        size_t comma = text.find(',');
        auto value = parseNumber(text.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (values.size() != count || text.find(',') != std::string_view::npos) return std::nullopt;
    return values;
}

std::optional<std::array<double, 4>> parseBounds(std::string_view text) {
    auto v = parseNumbers(text, 4);
    if (!v) return std::nullopt;
    double west = (*v)[0], south = (*v)[1], east = (*v)[2], north = (*v)[3];
    // Because west must be below east, a box that crosses the antimeridian, such as
    // "170,-10,-170,10", is treated as absent.
    if (west < -180 || east > 180 || south < -90 || north > 90 || west >= east || south >= north)
        return std::nullopt;
    return std::array<double, 4>{west, south, east, north};
}

std::optional<std::array<double, 3>> parseCenter(std::string_view text) {
    auto v = parseNumbers(text, 3);
    if (!v) return std::nullopt;
    double longitude = (*v)[0], latitude = (*v)[1], zoom = (*v)[2];
    // Unlike parseZoom, a fractional zoom such as 10.5 is kept here.
    if (std::fabs(longitude) > 180 || std::fabs(latitude) > 90 || zoom < 0 || zoom > kMaxTileZoom)
        return std::nullopt;
    return std::array<double, 3>{longitude, latitude, zoom};
}

std::optional<int> parseZoom(const std::string& text) {
    auto value = parseNumber(text);
    // "5.5" and "-1" are refused and "3" gives 3; a missing key arrives as an empty string and
    // also gives nullopt.
    if (!value || *value < 0 || *value > kMaxTileZoom || *value != std::floor(*value))
        return std::nullopt;
    return static_cast<int>(*value);
}

// The tile set's format as this server names it, or empty when it cannot be served.
std::string rasterFormat(std::string format) {
    // Lowercasing first lets "PNG" and "JPEG" be accepted; "jpeg" is stored as "jpg".
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (format == "jpeg") return "jpg";
    if (format == "png" || format == "jpg" || format == "webp") return format;
    return {};
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    // A NULL column comes back as an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

void appendEntity(std::string& out, std::string_view entity) {
    static const std::pair<std::string_view, std::string_view> kEntities[] = {
        {"copy", "\xC2\xA9"}, {"amp", "&"}, {"lt", "<"},   {"gt", ">"},
        {"quot", "\""},       {"#39", "'"}, {"apos", "'"}, {"nbsp", " "},
    };
    for (const auto& [name, text] : kEntities)
        if (entity == name) {
            out += text;
            return;
        }
    // An entity not in the table is written back unchanged, with its '&' and ';'.
    out += '&';
    out += entity;
    out += ';';
}

}  // namespace

// Owns the handle and the tile statement; the statement is finalized before the handle is closed.
struct MbTilesFile::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* tileQuery = nullptr;
    int progressSteps = 0;

    ~Connection() {
        sqlite3_finalize(tileQuery);
        sqlite3_close_v2(db);
    }

    // Opens path read-only with the defensive settings; a one-line reason on failure.
    bool open(const std::string& path, std::string& error) {
        int result =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (result != SQLITE_OK) {
            // The handle can be allocated even when opening fails, so its message is preferred;
            // the destructor still closes it.
            error = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
            return false;
        }
        // Defensive mode, an untrusted schema, disabled triggers and a length cap limit what a
        // crafted file can make a query do.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        sqlite3_busy_timeout(db, 200);
        // The handler gets the address of this Connection's counter; the Connection stays at that
        // address because it is held through a unique_ptr.
        sqlite3_progress_handler(db, kProgressInterval, stopRunawayQuery, &progressSteps);
        return prepare(kTileQuery, &tileQuery, error);
    }

    bool prepare(const char* sql, sqlite3_stmt** statement, std::string& error) {
        // Each prepared statement starts with the full step budget.
        progressSteps = 0;
        if (sqlite3_prepare_v2(db, sql, -1, statement, nullptr) == SQLITE_OK) return true;
        error = sqlite3_errmsg(db);
        return false;
    }

    // Runs sql and hands every row to onRow; false with the reason when it fails.
    template <typename OnRow>
    bool query(const char* sql, std::string& error, OnRow onRow) {
        sqlite3_stmt* statement = nullptr;
        if (!prepare(sql, &statement, error)) return false;
        int result;
        // The counter is not reset between rows, so the budget covers the whole statement.
        while ((result = sqlite3_step(statement)) == SQLITE_ROW)
            onRow(statement);
        // A statement stopped by the progress handler ends here, and its message goes into error.
        if (result != SQLITE_DONE) error = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return result == SQLITE_DONE;
    }
};

bool tileInGrid(const TileAddress& address) {
    if (address.zoom < 0 || address.zoom > kMaxTileZoom) return false;
    // At zoom 2 the size is 4, so x and y must be in 0 to 3.
    const int64_t size = int64_t(1) << address.zoom;
    return address.x >= 0 && address.y >= 0 && address.x < size && address.y < size;
}

MbTilesFile::MbTilesFile(std::string path) : path_(std::move(path)) {}

MbTilesFile::~MbTilesFile() = default;

std::unique_ptr<MbTilesFile> MbTilesFile::open(const std::string& path, std::string& error) {
    // The constructor is private, which is why make_unique is not used.
    std::unique_ptr<MbTilesFile> file(new MbTilesFile(path));
    auto connection = std::make_unique<Connection>();
    std::string reason;
    if (!connection->open(path, reason)) {
        error = "not an MBTiles file: " + reason;
        return nullptr;
    }
    std::map<std::string, std::string> metadata;
    // A file without a metadata table is still usable; everything is then found out.
    connection->query("SELECT name, value FROM metadata", reason, [&](sqlite3_stmt* row) {
        metadata[columnText(row, 0)] = columnText(row, 1);
    });
    TileSetInfo& info = file->info_;
    info.name = metadata["name"];
    info.attribution = plainAttribution(metadata["attribution"]);
    const std::string& format = metadata["format"];
    info.format = rasterFormat(format);
    // An empty format is let through; info.format then stays empty, and contentTypeOf looks at the
    // bytes.
    if (!format.empty() && info.format.empty()) {
        error = format == "pbf" ? "vector tiles (pbf) are not supported, only PNG, JPEG or WebP"
                                : "unknown tile format \"" + format + "\"";
        return nullptr;
    }
    std::optional<int> minZoom = parseZoom(metadata["minzoom"]);
    std::optional<int> maxZoom = parseZoom(metadata["maxzoom"]);
    if (!minZoom || !maxZoom || *minZoom > *maxZoom) {
        // One query each: SQLite answers a lone MIN or MAX from the tile index in a few
        // steps, while both in one query scan the whole table.
        bool haveTiles = false;
        auto zoomOf = [&](const char* sql, std::optional<int>& zoom) {
            return connection->query(sql, reason, [&](sqlite3_stmt* row) {
                // On an empty table, MIN and MAX give one NULL row, so haveTiles is false. A
                // stored level of 30 is clamped to 24.
                haveTiles = sqlite3_column_type(row, 0) == SQLITE_INTEGER;
                zoom = std::clamp(sqlite3_column_int(row, 0), 0, kMaxTileZoom);
            });
        };
        // Because && short-circuits, MAX is not queried when MIN fails.
        bool ok = zoomOf("SELECT MIN(zoom_level) FROM tiles", minZoom) &&
                  zoomOf("SELECT MAX(zoom_level) FROM tiles", maxZoom);
        if (!ok || !haveTiles) {
            error = ok ? "the file holds no tiles" : "not an MBTiles file: " + reason;
            return nullptr;
        }
    }
    info.minZoom = *minZoom;
    info.maxZoom = *maxZoom;
    info.bounds = parseBounds(metadata["bounds"]);
    info.center = parseCenter(metadata["center"]);
    // No lock is needed because the file is not yet shared with other threads.
    file->connections_[std::this_thread::get_id()] = std::move(connection);
    return file;
}

MbTilesFile::Connection* MbTilesFile::connectionForThisThread() const {
    std::lock_guard lock(connectionsLock_);
    // operator[] inserts an empty slot; erasing it on failure lets a later call try again and
    // keeps connectionCount to opened connections.
    auto& connection = connections_[std::this_thread::get_id()];
    if (!connection) {
        auto opened = std::make_unique<Connection>();
        std::string error;
        if (!opened->open(path_, error)) {
            DL_TRACE("Offline map %s: %s", path_.c_str(), error.c_str());
            connections_.erase(std::this_thread::get_id());
            return nullptr;
        }
        connection = std::move(opened);
    }
    return connection.get();
}

std::optional<std::string> MbTilesFile::tile(const TileAddress& address) const {
    if (!tileInGrid(address)) return std::nullopt;
    Connection* connection = connectionForThisThread();
    if (!connection) return std::nullopt;
    sqlite3_stmt* query = connection->tileQuery;
    // At zoom 3, XYZ row 0 becomes TMS row 7, and row 7 becomes row 0.
    const int64_t tmsRow = (int64_t(1) << address.zoom) - 1 - address.y;
    // Resetting before binding clears any state a previous step left behind.
    sqlite3_reset(query);
    sqlite3_bind_int(query, 1, address.zoom);
    sqlite3_bind_int64(query, 2, address.x);
    sqlite3_bind_int64(query, 3, tmsRow);
    // tile() does not go through prepare, so the budget is restarted here.
    connection->progressSteps = 0;
    std::optional<std::string> bytes;
    if (sqlite3_step(query) == SQLITE_ROW) {
        const void* data = sqlite3_column_blob(query, 0);
        const int size = sqlite3_column_bytes(query, 0);
        // The blob is copied before the reset below, since SQLite's pointer is valid only until
        // then; a NULL or empty blob counts as no tile.
        if (data && size > 0) bytes.emplace(static_cast<const char*>(data), size_t(size));
    }
    sqlite3_reset(query);
    return bytes;
}

std::string MbTilesFile::contentTypeOf(std::string_view bytes) const {
    std::string format = info_.format;
    if (format.empty()) {
        // When several signatures are checked, a later match would override an earlier one; the
        // WebP check needs at least 12 bytes.
        if (bytes.starts_with("\x89PNG")) format = "png";
        if (bytes.starts_with("\xFF\xD8\xFF")) format = "jpg";
        if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
            format = "webp";
    }
    if (format == "png") return "image/png";
    if (format == "jpg") return "image/jpeg";
    if (format == "webp") return "image/webp";
    return "application/octet-stream";
}

size_t MbTilesFile::connectionCount() const {
    std::lock_guard lock(connectionsLock_);
    return connections_.size();
}

std::string plainAttribution(std::string_view html) {
    std::string text;
    bool inTag = false;
    for (size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        if (c == '<') {
            inTag = true;
            continue;
        }
        if (c == '&') {
            size_t end = html.find(';', i);
            // An entity is decoded only when its ';' is at most 6 characters after the '&':
            // "&copy;" has it 5 later, while a lone "&" is copied as text.
            if (end != std::string_view::npos && end - i <= 6) {
                appendEntity(text, html.substr(i + 1, end - i - 1));
                i = end;
                continue;
            }
        }
        bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        // Runs of blanks become one space and leading blanks are dropped: "<b>A</b>  &amp;  B"
        // gives "A & B".
        if (blank && (text.empty() || text.back() == ' ')) continue;
        text += blank ? ' ' : c;
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace dl
