#pragma once
// The local map server's answer to one request, in plain C++: the map page for the root
// path (with its key rewrites; "not found" when the page is missing), nothing for a clicked
// position (which is handed on), the three icons, and for the OpenStreetMap page the
// Leaflet files, the offline map's description and its tiles; everything else gets no
// bytes at all.
//
// The server answers only the viewer's own page. Before anything else, a request must name
// the server itself as its Host (127.0.0.1:PORT or localhost:PORT: a page of another site
// that rebinds its name to 127.0.0.1 carries its own name) and must carry no Origin but the
// server's own (a form or script of another site); otherwise it gets "403 Forbidden". A
// command (a position) must also carry the run's secret, which only the served page
// knows: it is written into the page's script and sent back in a request header, which no
// other site's image, form or no-cors request can set.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapcore/MbTilesFile.h"

namespace dl {

// Both socket buffers (request and page reply) hold this many bytes.
inline constexpr size_t kMapSocketBufferBytes = 16384;
inline constexpr int kFirstMapPort = 9865;
inline constexpr int kMapPortCount = 10;
// The page reply's header: bare line feeds, no status text (38 bytes).
inline constexpr std::string_view kPageReplyHeader = "HTTP/1.0 200\nContent-type: text/html\n\n";
// The answer when the map type's page could not be read: an error, never an empty page.
inline constexpr std::string_view kMissingPageReply =
    "HTTP/1.0 404 Not Found\nContent-type: text/html\n\n"
    "<html><body><p>The map page is missing from the program folder.</p></body></html>\n";
// The icons every page takes from the server's root address.
inline constexpr std::array<std::string_view, 3> kMapIconNames = {"node.png", "arrow.png",
                                                                  "camera.png"};
// A tile the offline map does not hold: an empty 404, which the page shows as no tile.
// (The replies added for the offline map are plain HTTP/1.0 with full status lines.)
inline constexpr std::string_view kNoTileReply =
    "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
// Where the OpenStreetMap page finds its tiles when an offline map is set, and the script
// that tells the page about the offline map ("var offlineMap = null;" without one).
inline constexpr std::string_view kTilePathPrefix = "/tiles/";
inline constexpr std::string_view kOfflineMapScriptPath = "/offline-map.js";

// The run's secret: written into each page after this marker (over a filler of the same
// length), and sent back by the page's script in this request header with every command.
inline constexpr std::string_view kBridgeSecretMarker = "var mapBridgeSecret = \"";
inline constexpr size_t kBridgeSecretLength = 32;
inline constexpr std::string_view kBridgeSecretHeader = "X-Drivlook-Secret";
// The answer to a request from anywhere but the viewer's own page.
inline constexpr std::string_view kForbiddenReply =
    "HTTP/1.0 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\n"
    "forbidden\n";
// The answer to a position while the viewer cannot take it (a load runs): nothing moved.
inline constexpr std::string_view kBusyReply =
    "HTTP/1.0 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
    "\r\nbusy\n";

// A new secret: 32 hexadecimal digits from the system's random source.
std::string newBridgeSecret();

// Values of the MapType setting that select a page; any other value serves the header alone.
inline constexpr int kMapTypeGoogle = 1;
inline constexpr int kMapTypeNaver = 2;
inline constexpr int kMapTypeOpenStreetMap = 5;

// The Naver map key stands in the page after this text, 32 characters long, one key per
// port. The Google page holds a 42-character filler after its marker, replaced by the
// client parameters.
inline constexpr std::string_view kNaverKeyMarker = "naverMap.naver?key=";
inline constexpr size_t kNaverKeyLength = 32;
inline constexpr std::string_view kGoogleClientMarker = "maps/api/js?v=3&sensor=false&";
inline constexpr std::string_view kGoogleClientParameters =
    "sqavgr=cwr-lfkukpxfblws&kjtegtp=hec-ipyzxa";

using NaverKeyTable = std::array<std::string, kMapPortCount>;
// The keys shipped with the program (placeholders; deployers put their own keys here).
const NaverKeyTable& defaultNaverKeys();

// Everything the server may send, as loaded from the program folder.
struct MapAssets {
    std::string googlePage;         // UTF-8 with a byte-order mark
    std::string naverPage;          // EUC-KR
    std::string openStreetMapPage;  // UTF-8
    std::string iconFolder;         // holds node.png, arrow.png, camera.png
    std::string leafletFolder;      // Leaflet's files, served for the OpenStreetMap page only
    NaverKeyTable naverKeys = defaultNaverKeys();
    // The offline tile set of the OpenStreetMap page, or none; when a chosen file could
    // not be opened, why (the page says so and uses the online tiles).
    std::shared_ptr<const MbTilesFile> offlineMap;
    std::string offlineMapError;
};

// What the viewer did with a position: moved to it, or took nothing while busy loading.
enum class PositionAnswer { Moved, Busy };

struct PositionRequest {
    double latitude = 0.0;
    double longitude = 0.0;
    int entry = 0;
    int frame = 0;
};

class MapReplyBuilder {
  public:
    using PositionHandler = std::function<PositionAnswer(const PositionRequest&)>;
    // Told of every request line served and the reply length (-1: nothing sent).
    using RequestLogger = std::function<void(std::string_view requestLine, int length)>;

    // The builder makes the run's secret (newBridgeSecret()).
    explicit MapReplyBuilder(MapAssets assets);

    void setMapType(int mapType) { mapType_ = mapType; }
    void setPort(int port) { port_ = port; }
    int mapType() const { return mapType_; }
    int port() const { return port_; }
    // The secret the served pages carry and every command must send back.
    const std::string& secret() const { return secret_; }
    void setPositionHandler(PositionHandler handler) { onPositionRequest_ = std::move(handler); }
    // Replaces the offline map (none: the online tiles) and the reason shown for a file
    // that could not be opened.
    void setOfflineMap(std::shared_ptr<const MbTilesFile> offlineMap, std::string error = {});
    const MapAssets& assets() const { return assets_; }
    void setRequestLogger(RequestLogger logger) { requestLogger_ = std::move(logger); }

    // Turns one request (its request line and header lines as received; at most
    // kMapSocketBufferBytes are looked at, up to the first zero byte) into reply and returns
    // its length, or -1 when nothing is to be sent. A request that is not the viewer's page
    // gets kForbiddenReply. A position request with the secret calls the position handler
    // and returns 0 (kBusyReply when the handler was busy).
    int BuildReply(std::string_view request, std::string& reply) const;

  private:
    struct Head;
    int replyTo(const Head& head, std::string& reply) const;
    bool fromOwnPage(const Head& head) const;
    bool isOwnAuthority(std::string_view authority) const;
    bool carriesSecret(const Head& head) const;
    int buildPageReply(std::string& reply) const;
    int buildPositionReply(const std::vector<std::string_view>& tokens, std::string& reply) const;
    int buildFileReply(std::string_view requestLine, std::string& reply) const;
    int buildTileReply(std::string_view target, std::string& reply) const;
    int buildOfflineMapScriptReply(std::string& reply) const;
    const std::string* pageForMapType() const;

    MapAssets assets_;
    int mapType_ = 4;
    int port_ = kFirstMapPort;
    std::string secret_;
    PositionHandler onPositionRequest_;
    RequestLogger requestLogger_;
};

// The file below folder that a request path relative to it names, when it is one of the
// files the server may send: letters, digits, '.', '_', '-' and '/' only, no empty, "." or
// ".." segment, no hidden name, a .js, .css or .png file that exists. Nothing encoded
// (%2e) or absolute is ever accepted.
std::optional<std::string> servableFilePath(const std::string& folder, std::string_view relative);

// The tile that a request target "/tiles/Z/X/Y" names (decimal digits only, inside the
// grid of zoom Z); nothing for any other target.
std::optional<TileAddress> tileAddressOf(std::string_view target);

// The script that describes the offline map to the OpenStreetMap page.
std::string offlineMapScript(const MbTilesFile* offlineMap, const std::string& error);

}  // namespace dl
