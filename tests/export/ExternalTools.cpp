/*
 * Runs command-line tools (ffprobe, ffmpeg, ogrinfo, pdfinfo, pdftotext, pdftoppm, python3) on
 * exported files and turns what they print into values tests can compare. Each function builds a
 * shell command from shellQuote'd arguments, runs it through runCommand, and parses the captured
 * stdout into JSON, strings, raw frames, samples or counts. The decoders have ffmpeg write into a
 * file in a TempDir local to the call and read it back before returning. Failures mostly come back
 * as null JSON, empty containers, empty strings or -1 rather than exceptions.
 */
#include "ExternalTools.h"

#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "cli/RunCli.h"
#include "common/TestSupport.h"

namespace dl::test {

nlohmann::json probeStreams(const std::string& path) {
    CommandResult result =
        runCommand("ffprobe -v error -count_frames -show_streams -of json " + shellQuote(path));
    if (result.exitCode != 0) return nullptr;
    // With allow_exceptions set to false, malformed output yields a discarded JSON value instead
    // of throwing.
    return nlohmann::json::parse(result.out, nullptr, false);
}

nlohmann::json streamOfType(const nlohmann::json& probe, const std::string& type) {
    if (!probe.is_object() || !probe.contains("streams")) return nullptr;
    // Returns the first matching stream; value() treats a stream without codec_type as "", so it
    // never matches a real type.
    for (const auto& stream : probe["streams"])
        if (stream.value("codec_type", "") == type) return stream;
    return nullptr;
}

std::string decodeVideoFrameBgr(const std::string& path, int frameIndex) {
    TempDir scratch;
    std::string raw = scratch.file("frame.bgr");
    // The comma inside the select expression is backslash-escaped so ffmpeg's filter parser keeps
    // it in the expression. The exit code is ignored, so the caller gets whatever readFile returns
    // for the scratch file.
    runCommand("ffmpeg -v error -i " + shellQuote(path) + " -vf " +
               shellQuote("select=eq(n\\," + std::to_string(frameIndex) + ")") +
               " -vframes 1 -f rawvideo -pix_fmt bgr24 " + shellQuote(raw));
    return readFile(raw);
}

std::vector<std::string> decodeVideoFramesGrey(const std::string& path, int width, int height) {
    TempDir scratch;
    std::string raw = scratch.file("frames.grey");
    CommandResult result = runCommand("ffmpeg -v error -i " + shellQuote(path) +
                                      " -f rawvideo -pix_fmt gray " + shellQuote(raw));
    std::vector<std::string> frames;
    if (result.exitCode != 0) return frames;
    std::string bytes = readFile(raw);
    size_t frameBytes = size_t(width) * size_t(height);
    // Splits the byte stream into whole frames: at 4×2 pixels, frames are 8 bytes, so 20 bytes
    // give two frames and the trailing 4 are dropped. The frameBytes > 0 test stops the loop from
    // running forever when width or height is zero.
    for (size_t at = 0; frameBytes > 0 && at + frameBytes <= bytes.size(); at += frameBytes)
        frames.push_back(bytes.substr(at, frameBytes));
    return frames;
}

nlohmann::json probeFormat(const std::string& path) {
    CommandResult result = runCommand("ffprobe -v error -show_format -of json " + shellQuote(path));
    if (result.exitCode != 0) return nullptr;
    return nlohmann::json::parse(result.out, nullptr, false)["format"];
}

std::vector<int16_t> decodeAudioSamples(const std::string& path) {
    TempDir scratch;
    std::string raw = scratch.file("audio.raw");
    runCommand("ffmpeg -v error -i " + shellQuote(path) + " -map 0:a -f s16le -ac 1 " +
               shellQuote(raw));
    std::string bytes = readFile(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return samples;
}

KmlLayerSummary readKmlLayer(const std::string& path, const std::string& layerName) {
    CommandResult result = runCommand("ogrinfo -ro -al -geom=ISO_WKT " + shellQuote(path) + " " +
                                      shellQuote(layerName));
    KmlLayerSummary summary;
    if (result.exitCode != 0) return summary;
    std::smatch match;
    if (std::regex_search(result.out, match, std::regex("Feature Count: (\\d+)"))) {
        // found is set only when ogrinfo prints a Feature Count line, not merely when it exits
        // with 0.
        summary.found = true;
        summary.featureCount = std::stoi(match[1]);
    }
    if (std::regex_search(result.out, match, std::regex("LINESTRING Z \\(([^)]*)\\)"))) {
        std::string vertices = match[1];
        // Only the first LINESTRING Z is read; vertices are separated by commas, so "1 2 3,4 5 6,7
        // 8 9" counts 3.
        summary.lineVertexCount = int(std::count(vertices.begin(), vertices.end(), ',')) + 1;
    }
    return summary;
}

std::vector<std::string> kmlLayerNames(const std::string& path) {
    CommandResult result = runCommand("ogrinfo -ro -q " + shellQuote(path));
    std::vector<std::string> names;
    if (result.exitCode != 0) return names;
    // Matches lines such as "1: Route (Line String)" and captures "Route"; the lazy group leaves
    // the optional parenthesised geometry type out of the name.
    std::regex line("^\\d+: (.*?)(?: \\([^)]*\\))?$");
    std::istringstream lines(result.out);
    std::string text;
    std::smatch match;
    while (std::getline(lines, text))
        if (std::regex_match(text, match, line)) names.push_back(match[1]);
    return names;
}

int pdfPageCount(const std::string& path) {
    CommandResult result = runCommand("pdfinfo " + shellQuote(path));
    std::smatch match;
    static const std::regex kPages("Pages:\\s+(\\d+)");
    if (result.exitCode != 0 || !std::regex_search(result.out, match, kPages)) return -1;
    return std::stoi(match[1]);
}

std::string withoutBlanks(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
    return text;
}

std::string ogrField(const std::string& path, const char* layer, int fid, const char* field) {
    CommandResult result =
        runCommand("ogrinfo -ro --config GPX_USE_EXTENSIONS YES " + shellQuote(path) + " " +
                   shellQuote(layer) + " -fid " + std::to_string(fid));
    // ogrinfo prints fields as "  name (Type) = value"; the leading spaces and " (" keep a field
    // like "ele" from matching "elevation".
    std::string key = std::string("  ") + field + " (";
    size_t at = result.out.find(key);
    if (at == std::string::npos) return {};
    size_t value = result.out.find(" = ", at) + 3;
    return result.out.substr(value, result.out.find('\n', value) - value);
}

nlohmann::json csvRows(const std::string& path) {
    CommandResult result =
        runCommand("python3 -c " +
                   shellQuote("import csv, json, sys\n"
                              "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                              "    print(json.dumps(list(csv.reader(f, strict=True))))") +
                   " " + shellQuote(path));
    if (result.exitCode != 0) return nullptr;
    return nlohmann::json::parse(result.out, nullptr, false);
}

std::string pdfText(const std::string& path) {
    return withoutBlanks(runCommand("pdftotext " + shellQuote(path) + " -").out);
}

bool renderPdfPage(const std::string& path, int page, int dpi, const std::string& pngPath) {
    // Because of -singlefile, pdftoppm does not add a page number to the output name. For example,
    // "/tmp/p1.png" becomes the stem "/tmp/p1".
    std::string stem = pngPath.substr(0, pngPath.size() - 4);  // pdftoppm adds ".png"
    std::string pageText = std::to_string(page);
    return runCommand("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " + pageText +
                      " -l " + pageText + " " + shellQuote(path) + " " + shellQuote(stem))
               .exitCode == 0;
}

}  // namespace dl::test
