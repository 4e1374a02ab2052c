// The map server's request handling on arbitrary bytes: BuildReply for every map type with
// a sample offline map, and the served-path check on a folder with a few files. No crash,
// no undefined behaviour, no read outside the input, and no reply that names a file outside
// the folders it serves, and no position handed on for a request the guard refuses. The
// first byte chooses the map type and the port; the rest is the request (and the relative
// path for the path check), in which "{secret}" stands for the run's secret.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "mapcore/MapPageFiles.h"
#include "mapcore/MapReplyBuilder.h"
#include "samplecard/SampleTiles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMapTypes[] = {0, dl::kMapTypeGoogle, dl::kMapTypeNaver, 4,
                             dl::kMapTypeOpenStreetMap};

// A private folder with icons, a Leaflet stand-in and a sample offline map; removed when
// the fuzzer exits.
struct Served {
    std::string root;
    std::string leaflet;

    Served() {
        root = (fs::temp_directory_path() /
                ("drivlook-fuzz-map-" + std::to_string(std::random_device{}())))
                   .string();
        leaflet = root + "/leaflet";
        fs::create_directories(leaflet + "/images");
        for (const char* name : {"/node.png", "/arrow.png", "/camera.png", "/secret.js"})
            std::ofstream(root + name) << name;
        for (const char* name : {"/leaflet.js", "/leaflet.css", "/images/layers.png"})
            std::ofstream(leaflet + name) << name;
        std::string error;
        if (!dl::samplecard::writeSampleTiles(root + "/map.mbtiles", {}, error)) std::abort();
    }
    ~Served() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

const Served& served() {
    static Served folder;
    return folder;
}

dl::MapReplyBuilder& builder() {
    static dl::MapReplyBuilder instance = [] {
        dl::MapAssets assets =
            dl::loadMapAssets(served().root, served().leaflet, served().root + "/map.mbtiles");
        assets.openStreetMapPage = "<html>osm</html>";
        assets.googlePage = "maps/api/js?v=3&sensor=false&short";
        assets.naverPage = "naverMap.naver?key=short";
        if (!assets.offlineMap) std::abort();
        return dl::MapReplyBuilder(std::move(assets));
    }();
    return instance;
}

bool inside(const std::string& path, const std::string& folder) {
    const std::string canonical = fs::weakly_canonical(path).string();
    return canonical.starts_with(fs::weakly_canonical(folder).string() + "/");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    dl::MapReplyBuilder& replies = builder();
    replies.setMapType(kMapTypes[data[0] % std::size(kMapTypes)]);
    replies.setPort(9865 + data[0] % 12);
    std::string request(bytes);
    constexpr std::string_view kPlaceholder = "{secret}";
    for (size_t at = request.find(kPlaceholder); at != std::string::npos;
         at = request.find(kPlaceholder, at))
        request.replace(at, kPlaceholder.size(), replies.secret());
    bool handedOn = false;
    replies.setPositionHandler([&handedOn](const dl::PositionRequest&) {
        handedOn = true;
        return dl::PositionAnswer::Moved;
    });
    std::string reply;
    const int length = replies.BuildReply(request, reply);
    if (length < -1 || (length >= 0 && size_t(length) != reply.size())) std::abort();
    // Whatever the guard refused was handed on to nobody.
    if (handedOn && reply == dl::kForbiddenReply) std::abort();
    if (handedOn && request.find(replies.secret()) == std::string::npos) std::abort();

    for (const std::string& folder : {served().leaflet, served().root}) {
        std::optional<std::string> path = dl::servableFilePath(folder, bytes);
        if (path && !inside(*path, folder)) std::abort();
    }
    if (auto address = dl::tileAddressOf(bytes); address && !dl::tileInGrid(*address)) std::abort();
    return 0;
}
