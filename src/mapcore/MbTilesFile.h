#pragma once
// An offline tile set in the MBTiles format: an SQLite file with a "tiles" table (zoom
// level, column, row in the TMS scheme with row 0 at the bottom, and the image) and a
// "metadata" table of name/value pairs. Opened read-only; every thread that asks for tiles
// gets its own connection, so the map server may serve from several threads.
//
// The file is the user's, so it is treated as untrusted: queries are bounded in work and
// a damaged file answers "no tile" rather than failing the server.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

namespace dl {

// Deepest zoom level a tile address may name.
inline constexpr int kMaxTileZoom = 24;

struct TileAddress {
    int zoom = 0;
    int64_t x = 0;  // column, from the west
    int64_t y = 0;  // row from the north (XYZ, as the page asks for it)
};

// Whether x and y lie inside the grid of the zoom level (0 <= x, y < 2^zoom).
bool tileInGrid(const TileAddress& address);

struct TileSetInfo {
    std::string name;
    std::string format;       // "png", "jpg" or "webp"
    std::string attribution;  // plain text (tags removed, entities decoded)
    int minZoom = 0;
    int maxZoom = 0;
    // West, south, east, north in degrees, when the file gives them.
    std::optional<std::array<double, 4>> bounds;
    // Longitude, latitude and zoom of a good first view, when the file gives them.
    std::optional<std::array<double, 3>> center;
};

class MbTilesFile {
  public:
    ~MbTilesFile();
    MbTilesFile(const MbTilesFile&) = delete;
    MbTilesFile& operator=(const MbTilesFile&) = delete;

    // Opens path read-only and reads its metadata; nullptr with a one-line reason in error
    // when it is not a usable raster tile set.
    static std::unique_ptr<MbTilesFile> open(const std::string& path, std::string& error);

    const std::string& path() const { return path_; }
    const TileSetInfo& info() const { return info_; }

    // The image of a tile, or nullopt when the file has none there (or cannot be read).
    std::optional<std::string> tile(const TileAddress& address) const;
    // The MIME type of a tile's bytes: from the file's format, else from the bytes.
    std::string contentTypeOf(std::string_view tileBytes) const;

    // Connections opened so far, one per thread that asked for tiles.
    size_t connectionCount() const;

  private:
    struct Connection;
    explicit MbTilesFile(std::string path);
    Connection* connectionForThisThread() const;

    std::string path_;
    TileSetInfo info_;
    mutable std::mutex connectionsLock_;  // guards connections_
    mutable std::map<std::thread::id, std::unique_ptr<Connection>> connections_;
};

// Attribution text of a tile set as plain text: markup removed, the common entities
// (&copy; &amp; &lt; &gt; &quot; &#39; &nbsp;) decoded, white space collapsed.
std::string plainAttribution(std::string_view html);

}  // namespace dl
