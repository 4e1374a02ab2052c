// The offline map as the map server answers the OpenStreetMap page: tiles of an MBTiles
// file written by the sample writer, with the TMS row flip, empty 404s for tiles it does
// not hold, no bytes for addresses outside the grid, the page's description of the file,
// and files that cannot be used.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "common/MapRequests.h"
#include "common/TestSupport.h"
#include "mapcore/MapPageFiles.h"
#include "mapcore/MapReplyBuilder.h"
#include "samplecard/SampleTiles.h"

namespace dl {
namespace {

// Writes a sample MBTiles file into dir and returns its path; a failed write is reported through
// the test, and the path is returned anyway.
std::string writeTiles(const test::TempDir& dir, const samplecard::SampleTilesOptions& options,
                       const std::string& name = "map.mbtiles") {
    std::string path = dir.file(name);
    std::string error;
    EXPECT_TRUE(samplecard::writeSampleTiles(path, options, error)) << error;
    return path;
}

// Tile requests carry a Host line for kFirstMapPort but no secret header.
std::string tileRequest(int zoom, int x, int y) {
    return "GET /tiles/" + std::to_string(zoom) + "/" + std::to_string(x) + "/" +
           std::to_string(y) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(kFirstMapPort) +
           "\r\n\r\n";
}

// Tile replies use CRLF headers with a Content-Length line, unlike the LF-only icon and leaflet
// replies.
std::string tileReply(const std::string& contentType, const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class MapTilesTest : public ::testing::Test {
  protected:
    // A builder for the OpenStreetMap page with the offline map at path.
    MapReplyBuilder builderFor(const std::string& path) {
        // Assets come from DRIVLOOK_PROGRAM_DIR and kDebianLeafletFolder, with the offline map at
        // path; the empty path used below leaves the builder with no offline map.
        MapReplyBuilder builder(loadMapAssets(DRIVLOOK_PROGRAM_DIR, kDebianLeafletFolder, path));
        builder.setMapType(kMapTypeOpenStreetMap);
        return builder;
    }

    test::TempDir dir_;
    std::string reply_;
};

// One row holds the tile format written, whether the format goes into the metadata, and the
// Content-Type expected; PrintTo names the row in failure output.
struct FormatCase {
    const char* name;
    std::string format;
    bool writeFormat;
    std::string contentType;
    friend void PrintTo(const FormatCase& row, std::ostream* out) { *out << row.name; }
};

class MapTileFormatTest : public MapTilesTest, public ::testing::WithParamInterface<FormatCase> {};

// Rows of the file count from the south, the page's from the north: tile (2, 1, 3) of
// the page is row 0 of the file.
TEST_P(MapTileFormatTest, TilesAreServedWithTheirTypeFromTheFlippedRow) {
    samplecard::SampleTilesOptions options;
    options.format = GetParam().format;
    // With writeFormat false the metadata has no format, yet the expected type is unchanged, so
    // the builder must find the type without it.
    options.writeFormat = GetParam().writeFormat;
    MapReplyBuilder builder = builderFor(writeTiles(dir_, options));
    // At zoom 2 the flip maps page row y to file row 3 - y, so (2,1,3) reads row 0 and (2,1,0)
    // reads row 3; at zoom 1 it is 1 - y.
    for (auto [zoom, x, y] : {std::array{2, 1, 3}, std::array{2, 1, 0}, std::array{1, 0, 1}}) {
        const int length = builder.BuildReply(tileRequest(zoom, x, y), reply_);
        EXPECT_EQ(length, int(reply_.size()));
        EXPECT_EQ(reply_, tileReply(GetParam().contentType,
                                    samplecard::sampleTileImage(zoom, x, y, GetParam().format)))
            << zoom << "/" << x << "/" << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MapTileFormatTest,
    ::testing::Values(FormatCase{"Png", "png", true, "image/png"},
                      FormatCase{"Jpeg", "jpg", true, "image/jpeg"},
                      FormatCase{"PngWithoutFormat", "png", false, "image/png"},
                      FormatCase{"JpegWithoutFormat", "jpg", false, "image/jpeg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapTilesTest, TileTheFileDoesNotHoldIsAnEmpty404) {
    MapReplyBuilder builder = builderFor(writeTiles(dir_, {}));
    // (2,3,0) is absent from the file, zoom 0 is below its minimum of 1 and zoom 9 is above its
    // maximum of 2; all three get kNoTileReply rather than no bytes.
    for (auto [zoom, x, y] : {std::array{2, 3, 0}, std::array{0, 0, 0}, std::array{9, 300, 17}}) {
        EXPECT_EQ(builder.BuildReply(tileRequest(zoom, x, y), reply_), int(kNoTileReply.size()));
        EXPECT_EQ(reply_, kNoTileReply);
    }
}

TEST_F(MapTilesTest, AddressesOutsideTheGridGetNoBytes) {
    MapReplyBuilder builder = builderFor(writeTiles(dir_, {}));
    // Columns and rows run 0 to 3 at zoom 2 and 0 to 1 at zoom 1, so 4 and 2 fall outside. The
    // rest are zoom 25, negatives, a missing or extra part, suffixes, a sign, a query, letters,
    // overflow, an empty part, an encoded slash and a parent step.
    for (const char* target :
         {"/tiles/2/4/0", "/tiles/2/0/4", "/tiles/1/2/0", "/tiles/25/0/0", "/tiles/-1/0/0",
          "/tiles/2/-1/0", "/tiles/2/1", "/tiles/2/1/3/", "/tiles/2/1/3.png", "/tiles/2/+1/3",
          "/tiles/2/1/3?x=1", "/tiles/a/b/c", "/tiles/999999999/0/0", "/tiles//1/3",
          "/tiles/2/1/3/4", "/tiles/", "/tiles/2/01%2f/3", "/tiles/../2/1/3"}) {
        std::string request =
            test::fromOwnPage(std::string("GET ") + target + " HTTP/1.1\r\n\r\n", kFirstMapPort);
        EXPECT_EQ(builder.BuildReply(request, reply_), -1) << target;
    }
}

TEST_F(MapTilesTest, TilesOnlyWithAnOfflineMapAndOnlyForTheOpenStreetMapPage) {
    // With no file the tile path is unknown and gets -1, and so does a file under the Google page.
    MapReplyBuilder withoutFile = builderFor("");
    EXPECT_EQ(withoutFile.BuildReply(tileRequest(1, 0, 0), reply_), -1);
    MapReplyBuilder google = builderFor(writeTiles(dir_, {}));
    google.setMapType(kMapTypeGoogle);
    EXPECT_EQ(google.BuildReply(tileRequest(1, 0, 0), reply_), -1);
}

TEST_F(MapTilesTest, ThePageLearnsTheFilesZoomRangeAndPlainAttribution) {
    const std::string path = writeTiles(dir_, {});
    MapReplyBuilder builder = builderFor(path);
    ASSERT_GT(builder.BuildReply(
                  test::fromOwnPage("GET /offline-map.js HTTP/1.1\r\n", kFirstMapPort), reply_),
              0);
    EXPECT_TRUE(reply_.starts_with("HTTP/1.0 200 OK\r\nContent-Type: application/javascript\r\n"));
    // Keys come out in alphabetical order, the © in the attribution is UTF-8, and zooms 1 and 2
    // come from the file.
    const std::string expected =
        "var offlineMap = {\"attribution\":\"Sample tiles \xC2\xA9 Drivlook\","
        "\"bounds\":[-180.0,-85.0511,180.0,85.0511],\"center\":[0.0,0.0,1.0],\"maxZoom\":2,"
        "\"minZoom\":1,\"name\":\"Drivlook sample tiles\",\"url\":\"/tiles/{z}/{x}/{y}\"};\n";
    EXPECT_TRUE(reply_.ends_with("\r\n\r\n" + expected)) << reply_;

    // Without a file the script sets offlineMap to null.
    MapReplyBuilder none = builderFor("");
    none.BuildReply(test::fromOwnPage("GET /offline-map.js HTTP/1.1\r\n", kFirstMapPort), reply_);
    EXPECT_TRUE(reply_.ends_with("\r\n\r\nvar offlineMap = null;\n")) << reply_;
}

// One row holds how to make the unusable file in the temporary folder and the reason expected
// after "cannot use <path>: ".
struct UnusableCase {
    const char* name;
    std::function<std::string(const test::TempDir&)> make;
    std::string reason;
    friend void PrintTo(const UnusableCase& row, std::ostream* out) { *out << row.name; }
};

class UnusableOfflineMapTest : public MapTilesTest,
                               public ::testing::WithParamInterface<UnusableCase> {};

// A file that cannot be used leaves the online tiles, and the page says why.
TEST_P(UnusableOfflineMapTest, IsRefusedWithAReasonThePageShows) {
    const std::string path = GetParam().make(dir_);
    // openOfflineMap gives a null file and the error text; under a builder the same file gives an
    // error object in offline-map.js and -1 for tiles.
    OfflineMapChoice choice = openOfflineMap(path);
    EXPECT_EQ(choice.file, nullptr);
    EXPECT_EQ(choice.error, "cannot use " + path + ": " + GetParam().reason);
    MapReplyBuilder builder = builderFor(path);
    builder.BuildReply(test::fromOwnPage("GET /offline-map.js HTTP/1.1\r\n", kFirstMapPort),
                       reply_);
    EXPECT_NE(reply_.find("var offlineMap = {\"error\":\"cannot use "), std::string::npos);
    EXPECT_EQ(builder.BuildReply(tileRequest(1, 0, 0), reply_), -1);
}

// Each file fails at a different stage: a missing path, a folder, something that is not a
// database, no tiles table, a vector format, and a database with neither tiles nor zooms.
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableOfflineMapTest,
    ::testing::Values(
        UnusableCase{"Missing", [](const test::TempDir& d) { return d.file("none.mbtiles"); },
                     "no such file"},
        UnusableCase{"Folder", [](const test::TempDir& d) { return d.path(); }, "no such file"},
        UnusableCase{"TextFile",
                     [](const test::TempDir& d) {
                         // 600 bytes of text are not an SQLite database.
                         test::writeFile(d.file("notes.mbtiles"), std::string(600, 'x'));
                         return d.file("notes.mbtiles");
                     },
                     "not an MBTiles file: file is not a database"},
        UnusableCase{"EmptyFile",
                     [](const test::TempDir& d) {
                         // SQLite opens an empty file as an empty database, so the failure is the
                         // missing tiles table.
                         test::writeFile(d.file("empty.mbtiles"), "");
                         return d.file("empty.mbtiles");
                     },
                     "not an MBTiles file: no such table: tiles"},
        UnusableCase{"VectorTiles",
                     [](const test::TempDir& d) {
                         samplecard::SampleTilesOptions options;
                         options.format = "pbf";
                         return writeTiles(d, options);
                     },
                     "vector tiles (pbf) are not supported, only PNG, JPEG or WebP"},
        UnusableCase{"NoTiles",
                     [](const test::TempDir& d) {
                         // Only zoom 1 is written, with all four of its tiles left out and no
                         // format row; deleting the zoom rows below leaves nothing to learn zooms
                         // from.
                         samplecard::SampleTilesOptions options;
                         options.zoomLevels = {1};
                         options.missing = {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
                         options.writeFormat = false;
                         std::string path = writeTiles(d, options);
                         sqlite3* db = nullptr;
                         sqlite3_open(path.c_str(), &db);
                         sqlite3_exec(db, "DELETE FROM metadata WHERE name LIKE '%zoom'", nullptr,
                                      nullptr, nullptr);
                         sqlite3_close(db);
                         return path;
                     },
                     "the file holds no tiles"}),
    [](const auto& info) { return std::string(info.param.name); });

// A large file whose metadata leaves the zoom levels out: they are found from the tile
// index without running into the query budget, and its tiles are served.
TEST_F(MapTilesTest, ALargeFileWithoutZoomLevelsOpensAndServes) {
    // Only the minzoom and maxzoom rows match LIKE '%zoom', and BEGIN wraps every insert in one
    // transaction.
    samplecard::SampleTilesOptions options;
    const std::string path = writeTiles(dir_, options);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM metadata WHERE name LIKE '%zoom'; BEGIN;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (12, ?1, ?2, x'00')", -1, &insert,
                                 nullptr),
              SQLITE_OK);
    // 200000 rows at zoom 12: column i / 500 runs 0 to 399 and row i % 500 runs 0 to 499, each
    // with a one-byte tile.
    constexpr int kTiles = 200000;
    for (int i = 0; i < kTiles; ++i) {
        sqlite3_bind_int(insert, 1, i / 500);
        sqlite3_bind_int(insert, 2, i % 500);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    std::string error;
    auto file = MbTilesFile::open(path, error);
    ASSERT_TRUE(file) << error;
    // The zooms come from the tiles themselves: 1 from the sample and 12 from the added rows.
    EXPECT_EQ(file->info().minZoom, 1);
    EXPECT_EQ(file->info().maxZoom, 12);
    MapReplyBuilder builder = builderFor(path);
    ASSERT_GT(builder.BuildReply(tileRequest(2, 1, 3), reply_), 0);
    // A sample tile at zoom 2 is still served as before.
    EXPECT_EQ(reply_, tileReply("image/png", samplecard::sampleTileImage(2, 1, 3)));
}

// Each thread that serves tiles reads through its own connection.
TEST_F(MapTilesTest, ThreadsServeTilesThroughConnectionsOfTheirOwn) {
    std::string error;
    auto file = MbTilesFile::open(writeTiles(dir_, {}), error);
    ASSERT_TRUE(file) << error;
    // Four threads make 60 lookups each at zoom 2 and count every tile that differs from the
    // sample.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&file, &wrong, t] {
            for (int i = 0; i < 60; ++i) {
                // t shifts the column, so the threads ask for different tiles at the same moment.
                const int x = (i + t) % 4, y = i % 4;
                auto tile = file->tile({2, x, y});
                // (2, 3, 0) is the tile the sample leaves out, so it must come back empty.
                bool missing = x == 3 && y == 0;
                if (missing ? tile.has_value() : tile != samplecard::sampleTileImage(2, x, y))
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    // Five connections: one for each of the four threads and one more.
    EXPECT_EQ(file->connectionCount(), 5u);
}

// A tile table that never ends (a recursive view) cannot stall the server.
TEST_F(MapTilesTest, ARunawayQueryIsStoppedAndAnsweredAsNoTile) {
    const std::string path = dir_.file("endless.mbtiles");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The view's recursion never stops and WHERE i < 0 never matches, so a lookup would run
    // without end; the metadata is valid, so the file still opens.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE metadata (name text, value text);"
                           "INSERT INTO metadata VALUES ('minzoom', '0'), ('maxzoom', '2'),"
                           " ('format', 'png');"
                           "CREATE VIEW tiles AS WITH RECURSIVE n(i) AS"
                           " (SELECT 1 UNION ALL SELECT i + 1 FROM n)"
                           " SELECT 1 AS zoom_level, 0 AS tile_column, 0 AS tile_row,"
                           " i AS tile_data FROM n WHERE i < 0;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    MapReplyBuilder builder = builderFor(path);
    // The file must be accepted as the offline map, or the tile request would get -1 and show
    // nothing.
    ASSERT_TRUE(builder.assets().offlineMap) << builder.assets().offlineMapError;
    // The stopped lookup is answered as a missing tile.
    EXPECT_EQ(builder.BuildReply(tileRequest(1, 0, 1), reply_), int(kNoTileReply.size()));
}

TEST(PlainAttribution, KeepsTheTextOfMarkup) {
    // Tags are dropped, &copy; and &nbsp; become © and a space, and runs of spaces shrink to one.
    EXPECT_EQ(plainAttribution("<a href=\"https://openmaptiles.org/\">&copy; OpenMapTiles</a> "
                               "<a href='x'>&copy;&nbsp;OpenStreetMap   contributors</a>"),
              "\xC2\xA9 OpenMapTiles \xC2\xA9 OpenStreetMap contributors");
    // An unknown entity is kept as written, &amp; becomes &, and the text inside a script element
    // stays while its tags are dropped.
    EXPECT_EQ(plainAttribution("a &unknown; b &amp; <script>c</script>"), "a &unknown; b & c");
}

}  // namespace
}  // namespace dl
