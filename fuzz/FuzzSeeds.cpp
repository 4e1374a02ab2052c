// Writes seed inputs for the fuzz targets from what the sample-card writer makes: short
// video and audio pairs (through the index and without it), a few seconds of NMEA log, a
// marker, file names, a JPEG frame record, settings files, the search cache and map
// requests, each in its target's input layout (see each fuzzer's comment).
//
//   fuzz_seeds DIR   (DIR/<target>/<seed> for every target but fuzz_frame_record, whose
//                     seeds fuzz_frame_record_seeds writes)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cardsearch/TelemetryCache.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/NmeaLogWriter.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleCard.h"

namespace {

namespace fs = std::filesystem;
namespace sc = dl::samplecard;

// Cleared by any failed seed or sample-card write. Writing goes on after a failure, and main
// reports it at the end.
bool ok = true;

void seed(const fs::path& dir, const std::string& target, const std::string& name,
          const std::string& bytes) {
    fs::create_directories(dir / target);
    std::ofstream out(dir / target / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // good() after the write catches both a failed open and a short write.
    ok = ok && out.good();
}

// The pair input of FuzzFiles.h: mode byte, index length (16 bits), index, data.
std::string pairInput(uint8_t mode, const std::string& index, const std::string& data) {
    // The header's length field has two bytes, so the index is cut to 65535 bytes; the data is
    // appended whole.
    const size_t length = index.size() > 0xFFFF ? 0xFFFF : index.size();
    // The order is mode byte, low length byte, high length byte, which is how writePairFiles reads
    // them.
    std::string input{char(mode), char(length & 0xFF), char(length >> 8)};
    return input + index.substr(0, length) + data;
}

// Gives an empty string when the file cannot be opened, because nothing is inserted from an
// unopened buffer.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void videoSeeds(const fs::path& dir) {
    for (uint8_t codecKind : {uint8_t(1), uint8_t(2)}) {
        sc::VideoPairPlan plan;
        plan.entryNumber = 3;
        plan.start = sc::makeLocalTime(2012, 5, 1, 10, 20, 30);
        plan.frameCount = 4;
        plan.keyFrameInterval = 2;
        plan.codecKind = codecKind;
        const sc::VideoPair pair = sc::buildVideoPair(plan);
        const std::string kind = codecKind == 1 ? "jpeg" : "mpeg4";
        // Mode 0 writes the index into ch1/event. Mode 1 leaves out the index file, so the loader
        // meets the data alone.
        seed(dir, "fuzz_vdx_loader", kind, pairInput(0, pair.index, pair.data));
        seed(dir, "fuzz_vdx_loader", kind + "-scan", pairInput(1, pair.index, pair.data));
        seed(dir, "fuzz_vdx_loader", kind + "-short-index",
             pairInput(4 | 8, pair.index.substr(0, pair.index.size() / 2), pair.data));
        // The marker is the index's 26-byte trailer; byte 0 picks the camera.
        seed(dir, "fuzz_edx_marker", kind,
             std::string(1, char(codecKind == 1 ? 0 : 9)) +
                 pair.index.substr(pair.index.size() - 26));
        // A frame record as the JPEG segment walk meets it.
        const size_t first = pair.entries.empty() ? 0 : pair.entries.front().offset;
        // A pair without entries gives an empty record seed.
        const size_t size = pair.entries.empty() ? 0 : pair.entries.front().size;
        seed(dir, "fuzz_jpeg_segments", kind, pair.data.substr(first, size));
        // Two names joined by a NUL byte, which the name fuzzer splits at. The second name has the
        // next number and starts one minute after the first.
        seed(dir, "fuzz_entry_name", kind,
             sc::entryTitle(3, plan.start) + ".vdx" + std::string(1, '\0') +
                 sc::entryTitle(4, sc::makeLocalTime(2012, 5, 1, 10, 21, 30)));
    }
}

void audioSeeds(const fs::path& dir) {
    sc::AudioPairPlan plan;
    plan.start = sc::makeLocalTime(2012, 5, 1, 10, 20, 30);
    plan.blockCount = 3;
    const sc::AudioPair pair = sc::buildAudioPair(plan);
    for (const char* target : {"fuzz_adx_loader", "fuzz_audio_blocks"}) {
        seed(dir, target, "pair", pairInput(0, pair.index, pair.data));
        // Mode 1 leaves out the index, as with the video seeds.
        seed(dir, target, "scan", pairInput(1, pair.index, pair.data));
    }
}

void logSeeds(const fs::path& dir) {
    const std::string text =
        sc::nmeaLogText(sc::makeDriveSamples(sc::makeLocalTime(2012, 5, 1, 10, 20, 30), 3));
    // The log fuzzer takes byte 0 modulo 5 as the map type, so these seeds pick types 0 and 2.
    seed(dir, "fuzz_log_loader", "drive", std::string(1, '\0') + text);
    seed(dir, "fuzz_log_loader", "drive-korea", std::string(1, '\2') + text);
}

void settingsSeeds(const fs::path& dir, const fs::path& sourceDir) {
    const fs::path card = fs::temp_directory_path() / "drivlook-fuzz-seeds-card";
    // The card folder is cleared before writing so that files from an earlier run do not mix in,
    // and it is removed again once set.ini has been read.
    fs::remove_all(card);
    sc::SampleCardOptions options;
    options.logWriter = {};
    ok = ok && sc::writeCard(card.string(), sc::CardPlan{}, options);
    // The leading byte is the profile fuzzer's mode byte, and the rest is the file's text.
    seed(dir, "fuzz_profile_file", "set-ini",
         std::string(1, '\0') + readFile(card / "config" / "set.ini"));
    seed(dir, "fuzz_profile_file", "set-ini-utf16",
         std::string(1, '\4') + readFile(card / "config" / "set.ini").substr(0, 400));
    fs::remove_all(card);
    seed(dir, "fuzz_profile_file", "viewer",
         std::string(1, '\1') + readFile(sourceDir / "src" / "res" / "rovududo.ini"));
    seed(dir, "fuzz_profile_file", "language",
         std::string(1, '\2') +
             readFile(sourceDir / "src" / "res" / "rovududolang_en.ini").substr(0, 3000));
}

void cacheSeeds(const fs::path& dir) {
    const dl::CacheContext context = dl::CacheContext::current(4);
    // A cache encoded for the current context with nothing in it.
    seed(dir, "fuzz_telemetry_cache", "empty", dl::TelemetryCache::encode(context, {}, {}));
}

void mapSeeds(const fs::path& dir) {
    // Byte 0 picks the map type (and the port); "{secret}" stands for the run's secret.
    const std::string host = "Host: 127.0.0.1:9865\r\n";
    // In the map fuzzer, byte 4 picks kMapTypes[4] (OpenStreetMap) and port 9869, and byte 1 picks
    // Google and port 9866. The "foreign" seed names another host and sends no secret.
    const std::vector<std::pair<std::string, std::string>> requests = {
        {"page", std::string(1, '\4') + "GET / HTTP/1.1\r\n" + host + "\r\n"},
        {"position", std::string(1, '\4') +
                         "GET /POSITION/35.170000/136.880000/3/120/ HTTP/1.1\r\n" + host +
                         "Origin: http://127.0.0.1:9865\r\nX-Drivlook-Secret: {secret}\r\n\r\n"},
        {"tile", std::string(1, '\4') + "GET /tiles/2/1/3 HTTP/1.1\r\n" + host + "\r\n"},
        {"leaflet", std::string(1, '\4') + "GET /leaflet/leaflet.js HTTP/1.1\r\n" + host + "\r\n"},
        {"icon", std::string(1, '\1') + "GET /node.png HTTP/1.0\n" + host + "\n"},
        {"offline-map", std::string(1, '\4') + "GET /offline-map.js HTTP/1.1\r\n" + host + "\r\n"},
        {"foreign",
         std::string(1, '\4') + "GET /POSITION/1/2/3/4/ HTTP/1.1\r\nHost: evil.example\r\n\r\n"},
    };
    for (const auto& [name, bytes] : requests)
        seed(dir, "fuzz_map_request", name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    // Takes the seed folder and the source folder; any other argument count exits with 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR SOURCE_DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    // Every group is written even after a failure; ok gathers the failures into exit status 1.
    videoSeeds(dir);
    audioSeeds(dir);
    logSeeds(dir);
    settingsSeeds(dir, argv[2]);
    cacheSeeds(dir);
    mapSeeds(dir);
    if (!ok) std::fprintf(stderr, "fuzz_seeds: a seed could not be written\n");
    return ok ? 0 : 1;
}
