#pragma once
// A small offline map in the MBTiles format for tests and the demo: every tile a solid
// colour that tells its address, at a few zoom levels, with one tile left out.
//
//   SampleTilesOptions options;            // zoom 1 and 2, PNG, tile (2, 3, 0) missing
//   writeSampleTiles("/tmp/map.mbtiles", options, error);
//   sampleTileColour(2, 1, 3)              // what the tile at zoom 2, x 1, y 3 shows

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dl::samplecard {

using TileColour = std::array<uint8_t, 3>;  // red, green, blue

// The colour of the sample tile at zoom, x and y (y counted from the north, as the page
// asks for tiles): red from x, green from y, blue from zoom, so that no two tiles of zoom
// levels 0 to 2 agree.
TileColour sampleTileColour(int zoom, int x, int y);

// The image stored for the sample tile at zoom, x and y: a solid tile of its colour.
std::string sampleTileImage(int zoom, int x, int y, const std::string& format = "png");

struct SampleTilesOptions {
    std::vector<int> zoomLevels{1, 2};
    std::string format = "png";  // "png" or "jpg" images; any other name: PNG images under it
    bool writeFormat = true;     // false: the metadata leaves the format out
    // Tiles not written, as {zoom, x, y}.
    std::vector<std::array<int, 3>> missing{{2, 3, 0}};
    std::string name = "Drivlook sample tiles";
    std::string attribution = "<a href=\"https://example.org/\">Sample tiles</a> &copy; Drivlook";
};

// Writes the tile set to path (replacing a file there); false with the reason in error.
bool writeSampleTiles(const std::string& path, const SampleTilesOptions& options,
                      std::string& error);

}  // namespace dl::samplecard
