/*
 * Turns one raw HTTP request from the viewer's map page into reply bytes. BuildReply parses the
 * request head once, then replyTo gates it: Host and any Origin must name this server and port,
 * and a position command must also carry the run's secret. Past that, the second slash-separated
 * token of the request line picks the page, a position or a file; files are the icons and, for the
 * OpenStreetMap type only, Leaflet's files, the offline map script and tiles. Each build method
 * returns the reply length, 0 for a handled position with nothing to send, or -1 for no bytes.
 */
#include "mapcore/MapReplyBuilder.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <vector>

#include "platform/FileSearch.h"

namespace dl {

namespace {

// Leaflet's script is larger than the page buffer; files up to this size are sent whole.
constexpr long long kMaxServedFileBytes = 4 * 1024 * 1024;
constexpr std::string_view kLeafletPrefix = "/leaflet/";

// A trailing carriage return is stripped too, so header lines ending in CRLF yield bare names and
// values.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// ASCII-only folding, which is all header names and "localhost" need.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Compares in a time that does not tell how much of a guess was right.
bool equalsInConstantTime(std::string_view a, std::string_view b) {
    // Differences are OR-ed into one byte so the loop always runs to the end; only a length
    // mismatch returns early.
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Tokens of the request line between '/' characters; empty tokens are skipped.
std::vector<std::string_view> splitAtSlashes(std::string_view line) {
    // For "GET / HTTP/1.0" the tokens are "GET ", " HTTP" and "1.0"; the blank kept in the second
    // token marks the root path.
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    while (pos < line.size()) {
        size_t end = line.find('/', pos);
        if (end == std::string_view::npos) end = line.size();
        if (end > pos) tokens.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return tokens;
}

std::optional<double> parseDegrees(std::string_view text) {
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars refuses trailing text, and NaN or infinity is refused here, so the handler only
    // sees finite numbers.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> parseIndex(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value outside int gives an error, so an overlong index yields none rather than a wrapped
    // number.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Overwrites the length characters after the first marker in text, when they are there.
void overwriteAfter(std::string& text, std::string_view marker, std::string_view value,
                    size_t length) {
    // Only the first marker counts and the text keeps its length: a short value or a marker too
    // near the end leaves it untouched. The secret's 32 digits replace the 32 filler characters
    // after its marker this way.
    size_t pos = text.find(marker);
    if (pos == std::string::npos) return;
    pos += marker.size();
    if (pos + length > text.size() || value.size() < length) return;
    text.replace(pos, length, value.substr(0, length));
}

std::string_view contentTypeOf(std::string_view name) {
    // Anything not .png or .css is sent as JavaScript; servableFilePath admits only these three
    // endings.
    if (name.ends_with(".png")) return "image/png";
    if (name.ends_with(".css")) return "text/css";
    return "application/javascript";
}

bool isSafePathCharacter(char c) {
    // Leaves out '%', backslashes, blanks, '?' and every non-ASCII byte.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '/';
}

bool isSafeSegment(std::string_view segment) {
    // A leading dot refuses "." and ".." as well as hidden names.
    return !segment.empty() && segment.front() != '.';
}

// A tile coordinate: 1 to 8 decimal digits, nothing else.
std::optional<int64_t> parseTileNumber(std::string_view text) {
    // At most eight digits keeps the value at or below 99,999,999, far from int64 overflow.
    if (text.empty() || text.size() > 8) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The request target: the text after "GET " up to the next blank.
std::string_view requestTarget(std::string_view requestLine) {
    // Relies on the caller having checked the "GET " prefix; with no blank after the target the
    // rest of the line is taken.
    std::string_view target = requestLine.substr(4);
    return target.substr(0, target.find(' '));
}

std::string httpReply(std::string_view contentType, std::string_view body) {
    // Unlike the page and file replies, these use CRLF line ends and a Content-Length.
    std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: " + std::string(contentType) +
                        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    reply += body;
    return reply;
}

}  // namespace

// The request line and the header fields after it, up to the first empty line.
struct MapReplyBuilder::Head {
    std::string_view line;
    std::vector<std::pair<std::string_view, std::string_view>> fields;

    // Every field of that name, in order and ignoring case; callers count them to refuse
    // duplicates.
    std::vector<std::string_view> values(std::string_view name) const {
        std::vector<std::string_view> found;
        for (const auto& [fieldName, value] : fields)
            if (equalsIgnoringCase(fieldName, name)) found.push_back(value);
        return found;
    }

    // Only the first kMapSocketBufferBytes, up to a zero byte, are read; leading line
    // feeds are skipped.
    static Head parse(std::string_view request) {
        // The views point into the caller's request, so a Head must not outlive it.
        Head head;
        request = request.substr(0, kMapSocketBufferBytes);
        request = request.substr(0, request.find('\0'));
        size_t start = request.find_first_not_of('\n');
        if (start == std::string_view::npos) return head;
        request.remove_prefix(start);
        size_t end = request.find('\n');
        head.line = request.substr(0, end);
        while (end != std::string_view::npos) {
            request.remove_prefix(end + 1);
            end = request.find('\n');
            std::string_view field = trimmed(request.substr(0, end));
            // A blank line ends the head; a line without a colon is skipped rather than refused.
            if (field.empty()) break;
            size_t colon = field.find(':');
            if (colon == std::string_view::npos) continue;
            head.fields.emplace_back(trimmed(field.substr(0, colon)),
                                     trimmed(field.substr(colon + 1)));
        }
        return head;
    }
};

std::string newBridgeSecret() {
    std::random_device random;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string secret;
    while (secret.size() < kBridgeSecretLength) {
        // Each 32-bit draw gives eight hex digits, lowest nibble first, so four draws fill the 32
        // characters.
        uint32_t bits = random();
        for (int i = 0; i < 8 && secret.size() < kBridgeSecretLength; ++i, bits >>= 4)
            secret += kDigits[bits & 0xF];
    }
    return secret;
}

// Each builder gets its own secret, so pages served by an earlier builder cannot send commands to
// this one.
MapReplyBuilder::MapReplyBuilder(MapAssets assets)
    : assets_(std::move(assets)), secret_(newBridgeSecret()) {}

const NaverKeyTable& defaultNaverKeys() {
    // One key per map port, indexed by port minus kFirstMapPort.
    static const NaverKeyTable keys = {
        "00000000000000000000000000009865", "00000000000000000000000000009866",
        "00000000000000000000000000009867", "00000000000000000000000000009868",
        "00000000000000000000000000009869", "00000000000000000000000000009870",
        "00000000000000000000000000009871", "00000000000000000000000000009872",
        "00000000000000000000000000009873", "00000000000000000000000000009874",
    };
    return keys;
}

void MapReplyBuilder::setOfflineMap(std::shared_ptr<const MbTilesFile> offlineMap,
                                    std::string error) {
    // Pages and keys stay as loaded; only later tile and script requests see the new map.
    assets_.offlineMap = std::move(offlineMap);
    assets_.offlineMapError = std::move(error);
}

int MapReplyBuilder::BuildReply(std::string_view request, std::string& reply) const {
    // Cleared first so a -1 result never leaves an earlier reply's bytes behind; the logger gets
    // at most 200 characters of the line.
    reply.clear();
    const Head head = Head::parse(request);
    int length = replyTo(head, reply);
    if (requestLogger_) requestLogger_(head.line.substr(0, 200), length);
    return length;
}

int MapReplyBuilder::replyTo(const Head& head, std::string& reply) const {
    const std::string_view line = head.line;
    // A request with no line (empty, only line feeds, or a leading zero byte) gets nothing, before
    // any Host check.
    if (line.empty()) return -1;
    // The Host check comes before routing, so even the page is refused to a request with a foreign
    // or missing Host.
    if (!fromOwnPage(head)) {
        reply.assign(kForbiddenReply);
        return static_cast<int>(reply.size());
    }
    std::vector<std::string_view> tokens = splitAtSlashes(line);
    // tokens[0] is "GET " with its blank, hence starts_with instead of equality.
    if (tokens.size() < 2 || !tokens[0].starts_with("GET")) return -1;
    if (tokens[1].front() == ' ') return buildPageReply(reply);
    // Any path whose first segment begins with POSITION lands here.
    if (tokens[1].starts_with("POSITION")) {
        if (!carriesSecret(head)) {
            reply.assign(kForbiddenReply);
            return static_cast<int>(reply.size());
        }
        return buildPositionReply(tokens, reply);
    }
    // Files are looked up from the whole request line, not the tokens.
    return buildFileReply(line, reply);
}

// Exactly one Host, naming this server; every Origin this server's own.
bool MapReplyBuilder::fromOwnPage(const Head& head) const {
    const std::vector<std::string_view> hosts = head.values("Host");
    // Two Host fields are refused even when both name this server.
    if (hosts.size() != 1 || !isOwnAuthority(hosts.front())) return false;
    constexpr std::string_view kScheme = "http://";
    for (std::string_view origin : head.values("Origin"))
        if (!origin.starts_with(kScheme) || !isOwnAuthority(origin.substr(kScheme.size())))
            return false;
    return true;
}

bool MapReplyBuilder::isOwnAuthority(std::string_view authority) const {
    const std::string port = ":" + std::to_string(port_);
    if (!authority.ends_with(port)) return false;
    authority.remove_suffix(port.size());
    return authority == "127.0.0.1" || equalsIgnoringCase(authority, "localhost");
}

bool MapReplyBuilder::carriesSecret(const Head& head) const {
    const std::vector<std::string_view> sent = head.values(kBridgeSecretHeader);
    // A second copy of the header refuses the command even if one copy is right.
    return sent.size() == 1 && equalsInConstantTime(sent.front(), secret_);
}

const std::string* MapReplyBuilder::pageForMapType() const {
    switch (mapType_) {
        case kMapTypeGoogle:
            return &assets_.googlePage;
        case kMapTypeNaver:
            return &assets_.naverPage;
        case kMapTypeOpenStreetMap:
            return &assets_.openStreetMapPage;
        default:
            return nullptr;
    }
}

int MapReplyBuilder::buildPageReply(std::string& reply) const {
    const std::string* stored = pageForMapType();
    // Only an expected page read as empty gets the 404; a map type without a page still gets the
    // bare header.
    if (stored && stored->empty()) {
        reply.assign(kMissingPageReply);
        return static_cast<int>(reply.size());
    }
    reply.assign(kPageReplyHeader);
    if (stored) {
        std::string_view page(*stored);
        // The page is cut at its first zero byte and dropped whole unless it fits with the 38-byte
        // header in 16384 bytes, i.e. at most 16346 bytes.
        page = page.substr(0, page.find('\0'));
        if (page.size() <= kMapSocketBufferBytes - reply.size()) reply.append(page);
    }
    // Keys exist only for the ten map ports; on any other port the page's key filler is sent as it
    // stands.
    bool portHasKey = port_ >= kFirstMapPort && port_ < kFirstMapPort + kMapPortCount;
    if (mapType_ == kMapTypeNaver && portHasKey)
        overwriteAfter(reply, kNaverKeyMarker, assets_.naverKeys[port_ - kFirstMapPort],
                       kNaverKeyLength);
    // The parameters cover the same number of filler characters, so the reply length does not
    // change.
    if (mapType_ == kMapTypeGoogle)
        overwriteAfter(reply, kGoogleClientMarker, kGoogleClientParameters,
                       kGoogleClientParameters.size());
    // Applied for every map type; a reply without the marker, such as the bare header, is sent
    // unchanged.
    overwriteAfter(reply, kBridgeSecretMarker, secret_, kBridgeSecretLength);
    return static_cast<int>(reply.size());
}

int MapReplyBuilder::buildPositionReply(const std::vector<std::string_view>& tokens,
                                        std::string& reply) const {
    // Tokens 2 to 5 are latitude, longitude, entry and frame; each must parse whole, or nothing is
    // sent.
    if (tokens.size() < 6) return -1;
    auto latitude = parseDegrees(tokens[2]);
    auto longitude = parseDegrees(tokens[3]);
    auto entry = parseIndex(tokens[4]);
    auto frame = parseIndex(tokens[5]);
    if (!latitude || !longitude || !entry || !frame) return -1;
    // Without a handler, or when it moved, 0 is returned with an empty reply; only Busy produces
    // bytes.
    if (onPositionRequest_ &&
        onPositionRequest_({*latitude, *longitude, *entry, *frame}) == PositionAnswer::Busy) {
        reply.assign(kBusyReply);
        return static_cast<int>(reply.size());
    }
    return 0;
}

// The icons for every page; Leaflet's files, the offline map's description and its tiles
// for the OpenStreetMap page.
int MapReplyBuilder::buildFileReply(std::string_view requestLine, std::string& reply) const {
    if (!requestLine.starts_with("GET /")) return -1;
    std::string_view target = requestTarget(requestLine);
    // For other map types these paths fall through, match no icon or Leaflet file, and send
    // nothing.
    if (mapType_ == kMapTypeOpenStreetMap && target.starts_with(kTilePathPrefix))
        return buildTileReply(target, reply);
    if (mapType_ == kMapTypeOpenStreetMap && target == kOfflineMapScriptPath)
        return buildOfflineMapScriptReply(reply);
    std::optional<std::string> path;
    // substr(1) drops the leading '/', so "/node.png" matches; the icon must still exist as a
    // regular file.
    for (std::string_view icon : kMapIconNames)
        if (target.substr(1) == icon) path = servableFilePath(assets_.iconFolder, icon);
    // A Leaflet path wins over an icon match; the rest after "/leaflet/" is checked against the
    // Leaflet folder.
    if (mapType_ == kMapTypeOpenStreetMap && target.starts_with(kLeafletPrefix))
        path = servableFilePath(assets_.leafletFolder, target.substr(kLeafletPrefix.size()));
    // Files over 4 MiB are refused before being read.
    if (!path || fileSize(*path) > kMaxServedFileBytes) return -1;
    std::optional<std::string> bytes = readFileBytes(*path);
    if (!bytes) return -1;
    // Same bare-line-feed header style as the page, with no Content-Length.
    reply = "HTTP/1.0 200\nContent-type: " + std::string(contentTypeOf(*path)) + "\n\n";
    reply += *bytes;
    return static_cast<int>(reply.size());
}

// A tile of the offline map, an empty 404 for a tile it does not hold; no bytes for an
// address outside the grid or without an offline map.
int MapReplyBuilder::buildTileReply(std::string_view target, std::string& reply) const {
    std::optional<TileAddress> address = tileAddressOf(target);
    // A malformed or out-of-grid address, or no offline map, sends nothing; only a valid address
    // the file lacks gets the empty 404.
    if (!address || !assets_.offlineMap) return -1;
    std::optional<std::string> tile = assets_.offlineMap->tile(*address);
    if (!tile) {
        reply.assign(kNoTileReply);
        return static_cast<int>(reply.size());
    }
    reply = httpReply(assets_.offlineMap->contentTypeOf(*tile), *tile);
    return static_cast<int>(reply.size());
}

int MapReplyBuilder::buildOfflineMapScriptReply(std::string& reply) const {
    // Served even without an offline map: the script then holds null or the reason the file could
    // not be used.
    reply = httpReply("application/javascript",
                      offlineMapScript(assets_.offlineMap.get(), assets_.offlineMapError));
    return static_cast<int>(reply.size());
}

std::optional<TileAddress> tileAddressOf(std::string_view target) {
    if (!target.starts_with(kTilePathPrefix)) return std::nullopt;
    target.remove_prefix(kTilePathPrefix.size());
    std::optional<int64_t> numbers[3];
    for (int i = 0; i < 3; ++i) {
        size_t slash = target.find('/');
        // The first two numbers must end at a slash and the last must not: "/tiles/3/5/2" gives
        // zoom 3, x 5, y 2, while "/tiles/3/5" and "/tiles/3/5/2/" give none.
        if ((i < 2) != (slash != std::string_view::npos)) return std::nullopt;
        numbers[i] = parseTileNumber(target.substr(0, slash));
        if (!numbers[i]) return std::nullopt;
        target.remove_prefix(i < 2 ? slash + 1 : target.size());
    }
    // The zoom is bounded before narrowing to int; X and Y stay 64-bit for tileInGrid.
    if (*numbers[0] > kMaxTileZoom) return std::nullopt;
    TileAddress address{static_cast<int>(*numbers[0]), *numbers[1], *numbers[2]};
    if (!tileInGrid(address)) return std::nullopt;
    return address;
}

std::string offlineMapScript(const MbTilesFile* offlineMap, const std::string& error) {
    nlohmann::json description;
    // Three outcomes: the tile set's description, {"error": reason}, or null when there is
    // neither.
    if (offlineMap) {
        const TileSetInfo& info = offlineMap->info();
        description = {{"url", std::string(kTilePathPrefix) + "{z}/{x}/{y}"},
                       {"name", info.name},
                       {"attribution", info.attribution},
                       {"minZoom", info.minZoom},
                       {"maxZoom", info.maxZoom}};
        if (info.bounds) description["bounds"] = *info.bounds;
        if (info.center) description["center"] = *info.center;
    } else if (!error.empty()) {
        description = {{"error", error}};
    }
    // The replace handler turns invalid UTF-8 in a name or attribution into replacement characters
    // instead of throwing.
    return "var offlineMap = " +
           description.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ";\n";
}

std::optional<std::string> servableFilePath(const std::string& folder, std::string_view relative) {
    // Relative paths over 200 characters are refused outright.
    if (folder.empty() || relative.empty() || relative.size() > 200) return std::nullopt;
    for (char c : relative)
        if (!isSafePathCharacter(c)) return std::nullopt;
    for (std::string_view segment : splitAtSlashes(relative))
        if (!isSafeSegment(segment)) return std::nullopt;
    // splitAtSlashes skips empty segments, so leading, trailing and doubled slashes are caught
    // here instead.
    if (relative.front() == '/' || relative.back() == '/' ||
        relative.find("//") != std::string_view::npos)
        return std::nullopt;
    if (!relative.ends_with(".js") && !relative.ends_with(".css") && !relative.ends_with(".png"))
        return std::nullopt;
    std::string path = joinPath(folder, std::string(relative));
    // A folder or a missing file gives none.
    if (!isRegularFile(path)) return std::nullopt;
    return path;
}

}  // namespace dl
