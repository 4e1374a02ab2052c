#pragma once
// The KML document of the log export, built piece by piece: header and styles, one
// pointer placemark every N seconds of each log, and the route of every valid fix as one
// line in the chosen colour, width and opacity.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "app/DisplayFormat.h"

namespace dl {

class LanguageTable;

// What the export takes of one log record.
struct KmlFix {
    int64_t timeMs = 0;  // local-time milliseconds since 1970
    bool valid = false;  // the record has a GPS fix
    double latitude = 0;
    double longitude = 0;
    float speedKmh = 0;
    float course = 0;  // degrees clockwise from north
};

struct KmlStyle {
    bool pointer = true;
    int pointerIntervalSec = 10;
    bool route = true;
    int lineWidth = 5;
    int lineOpacity = 100;  // 0..255
    int lineColor = 255;    // red + 256 × green + 65536 × blue
    // Icons are iconServer + "/icon/arrow_r_1.png" and "_2.png"; when it is empty they are
    // "icon/arrow_r_1.png" relative to the document, copied beside it by the export.
    std::string iconServer;
    // The document's description (the source files and their digests); none when empty.
    std::string description{};
    // The unit of the speeds in the pointers' descriptions (the fixes keep km/h).
    SpeedUnit speedUnit = SpeedUnit::Kmh;
};

// The icons' folder (relative to the icon server, or to the document) and file names.
inline constexpr const char* kKmlIconFolder = "icon";
std::string kmlIconName(int number);  // "arrow_r_1.png" for 1

// The words of the document, from the language table's "GUI" section.
struct KmlTexts {
    std::string year, month, day, hour, minute, second;
    std::string date, time, speed, heading, degree;
    std::string pointer, route;
    std::array<std::string, 7> dayNames;

    static KmlTexts fromTable(const LanguageTable& table);
    static KmlTexts defaults();
    const std::string& dayName(int dayOfWeek) const;
};

// The placemark heading of a course: truncated to whole degrees, and courses above 180
// up to 360 turned into -180..0.
int kmlHeading(float course);
// The line colour in KML's aabbggrr order from an opacity and a red + 256 × green +
// 65536 × blue value.
std::string kmlLineColor(int opacity, int rgb);

class KmlDocumentBuilder {
  public:
    // isEventSecond tells whether the G-sensor samples flag the whole second (local-time
    // seconds since 1970) as an event; such pointers get the second icon.
    using EventSecondTest = std::function<bool(int64_t second)>;

    KmlDocumentBuilder(KmlStyle style, KmlTexts texts, EventSecondTest isEventSecond = {});

    // XML declaration, document name (the date of firstFix, when there is one), styles and
    // the opening of the pointer folder.
    std::string begin(const KmlFix* firstFix) const;
    // Starts a log: the pointer interval counts from the log's first valid fix again.
    void beginLog() { lastPointerMs_ = 0; }
    // Adds a record: the route takes every valid fix; the pointer placemark is returned
    // when the record becomes one (else the result is empty).
    std::string addFix(const KmlFix& fix);
    // Closes the pointer folder, writes the route folder and ends the document.
    std::string end() const;

    int pointerCount() const { return pointerCount_; }
    size_t routeVertexCount() const { return routeVertices_; }

  private:
    std::string placemark(const KmlFix& fix) const;
    std::string iconAddress(int number) const;

    KmlStyle style_;
    KmlTexts texts_;
    EventSecondTest isEventSecond_;
    int64_t lastPointerMs_ = 0;
    std::string routeText_;
    size_t routeVertices_ = 0;
    int pointerCount_ = 0;
};

// Escapes &, <, > and quotes for element content and attribute values.
std::string xmlEscaped(const std::string& text);

}  // namespace dl
