#pragma once
// Runs the external readers the export tests check their files with: ffprobe and ffmpeg
// for AVI files, GDAL's ogrinfo for KML documents, poppler's pdfinfo, pdftotext and
// pdftoppm for printed PDF files.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/TestSupport.h"

namespace dl::test {

// ffprobe -show_streams -count_frames of a file; null when ffprobe fails.
nlohmann::json probeStreams(const std::string& path);
// The stream of a probe with the given codec_type ("video", "audio"); null when absent.
nlohmann::json streamOfType(const nlohmann::json& probe, const std::string& type);

// Frame frameIndex (0-based) of a video decoded to BGR24 rows; empty when it fails.
std::string decodeVideoFrameBgr(const std::string& path, int frameIndex);
// Every frame of a video decoded to 8-bit grey (luma) rows, width × height bytes each;
// empty when it fails.
std::vector<std::string> decodeVideoFramesGrey(const std::string& path, int width, int height);
// ffprobe -show_format of a file (duration, tags); null when ffprobe fails.
nlohmann::json probeFormat(const std::string& path);

// The audio of a file decoded to signed 16-bit mono samples.
std::vector<int16_t> decodeAudioSamples(const std::string& path);

// ogrinfo's summary of one layer of a KML document: its feature count, and the number
// of vertices of its first line string (0 when it has none).
struct KmlLayerSummary {
    bool found = false;
    int featureCount = 0;
    int lineVertexCount = 0;
};
KmlLayerSummary readKmlLayer(const std::string& path, const std::string& layerName);
// Names of the layers (KML folders) ogrinfo lists; empty when it cannot read the file.
std::vector<std::string> kmlLayerNames(const std::string& path);

// One field of one feature of a layer as ogrinfo prints it ("name (Type) = value"); empty
// when it has none.
std::string ogrField(const std::string& path, const char* layer, int fid, const char* field);

// The rows of a CSV file as Python's csv module reads them (null when it cannot).
nlohmann::json csvRows(const std::string& path);

// The number of pages pdfinfo reports; -1 when it cannot read the file.
int pdfPageCount(const std::string& path);
// The text of a PDF as pdftotext extracts it, without any blanks or line breaks (the
// extraction does not keep the spacing of the page).
std::string pdfText(const std::string& path);
// text without blanks and line breaks, to compare with pdfText.
std::string withoutBlanks(std::string text);
// One page rendered by pdftoppm into a PNG at pngPath; false when it fails.
bool renderPdfPage(const std::string& path, int page, int dpi, const std::string& pngPath);

}  // namespace dl::test
