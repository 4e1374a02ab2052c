/*
 * Builds the KML text in three calls that must come in order: begin writes the header, the
 * document name, the styles and, with pointers on, the opening of the pointer folder; addFix runs
 * once per record, with beginLog between logs, and returns a placemark or nothing while it adds
 * each valid fix to routeText_; end closes the folder and writes the route as one LineString.
 * Local times come from systemTimeFromLocalSeconds, and a zeroed SYSTEMTIME stands in when that
 * conversion fails. Text placed in XML goes through xmlEscaped, and the placemark's HTML table
 * goes through cdata.
 */
#include "export/KmlDocument.h"

#include "app/LanguageTable.h"
#include "platform/CFormat.h"
#include "platform/SystemTime.h"

namespace dl {

namespace {

// The opening shared by every icon style; callers append the icon address and close href, Icon,
// IconStyle and Style themselves.
const char* const kIconStyleOpen =
    "<IconStyle><color>ff00ff00</color><scale>0.8</scale><Icon><href>";

// Only whole seconds are converted, so milliseconds are dropped; a failed conversion gives
// all-zero fields, which then appear as zeros in names and tables.
SYSTEMTIME localTimeOf(int64_t timeMs) {
    return systemTimeFromLocalSeconds(timeMs / 1000).value_or(SYSTEMTIME{});
}

// CDATA cannot hold "]]>"; such a sequence is split over two sections.
std::string cdata(const std::string& text) {
    std::string out = "<![CDATA[";
    size_t start = 0;
    // Each "]]>" is cut after its "]]", so the ">" starts the next section; for "a]]>b" the result
    // is "<![CDATA[a]]]]><![CDATA[>b]]>".
    for (size_t at = text.find("]]>"); at != std::string::npos; at = text.find("]]>", start)) {
        out += text.substr(start, at + 2 - start) + "]]><![CDATA[";
        start = at + 2;
    }
    return out + text.substr(start) + "]]>";
}

}  // namespace

// Single quotes pass through unchanged; reserve covers only the unescaped length, and each escape
// grows the string beyond it.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// English fallbacks, and also the starting values that fromTable hands to the language table for
// missing keys.
KmlTexts KmlTexts::defaults() {
    return {.year = ".",
            .month = ".",
            .day = ".",
            .hour = "h",
            .minute = "m",
            .second = "s",
            .date = "Date",
            .time = "Time",
            .speed = "Speed",
            .heading = "Heading",
            .degree = "\xC2\xB0",
            .pointer = "Pointer",
            .route = "Route",
            .dayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}};
}

// Each field's default is passed as the table's fallback, so a key the table lacks keeps its
// English word; the seven day names are replaced by GetDayName for indices 0 to 6.
KmlTexts KmlTexts::fromTable(const LanguageTable& table) {
    KmlTexts texts = defaults();
    auto gui = [&table](const char* key, std::string& text) {
        text = table.text("GUI", key, text);
    };
    gui("Year", texts.year);
    gui("Month", texts.month);
    gui("Day", texts.day);
    gui("Hour", texts.hour);
    gui("Minute", texts.minute);
    gui("Second", texts.second);
    gui("DATE", texts.date);
    gui("TIME", texts.time);
    gui("Speed", texts.speed);
    gui("Heading", texts.heading);
    gui("Degree", texts.degree);
    gui("Pointer", texts.pointer);
    gui("Route", texts.route);
    for (size_t i = 0; i < texts.dayNames.size(); ++i)
        texts.dayNames[i] = GetDayName(int(i), table);
    return texts;
}

const std::string& KmlTexts::dayName(int dayOfWeek) const {
    static const std::string kUnknown = "???";
    return dayOfWeek >= 0 && dayOfWeek < 7 ? dayNames[size_t(dayOfWeek)] : kUnknown;
}

// Truncates toward zero and folds only (180, 360]: 270.5 gives 270 and then -90, 360 gives 0, 180
// stays 180, and 361 or negative courses are passed through after truncation.
int kmlHeading(float course) {
    int heading = int(course);
    if (course > 180.0f && course <= 360.0f) heading -= 360;
    return heading;
}

// rgb holds red in its low byte, so printing the bytes from high to low gives bb gg rr after the
// alpha; opacity 100 with rgb 255 gives "640000FF". Every part is masked to one byte, so an
// opacity of 256 prints as 00.
std::string kmlLineColor(int opacity, int rgb) {
    return formatC("%.2X%.2X%.2X%.2X", unsigned(opacity) & 0xFF, unsigned(rgb >> 16) & 0xFF,
                   unsigned(rgb >> 8) & 0xFF, unsigned(rgb) & 0xFF);
}

KmlDocumentBuilder::KmlDocumentBuilder(KmlStyle style, KmlTexts texts,
                                       EventSecondTest isEventSecond)
    : style_(std::move(style)),
      texts_(std::move(texts)),
      isEventSecond_(std::move(isEventSecond)) {}

std::string kmlIconName(int number) {
    return "arrow_r_" + std::to_string(number) + ".png";
}

// With a server the address is the escaped server, "/", then "icon/arrow_r_N.png"; without one it
// is the relative part alone, which holds only fixed text and digits.
std::string KmlDocumentBuilder::iconAddress(int number) const {
    std::string relative = std::string(kKmlIconFolder) + "/" + kmlIconName(number);
    if (style_.iconServer.empty()) return relative;
    return xmlEscaped(style_.iconServer) + "/" + relative;
}

std::string KmlDocumentBuilder::begin(const KmlFix* firstFix) const {
    std::string out = "\xEF\xBB\xBF";
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    out += "<kml xmlns=\"http://earth.google.com/kml/2.1\">\n";
    std::string name;
    // Without a first fix the name element is written empty.
    if (firstFix != nullptr) {
        SYSTEMTIME local = localTimeOf(firstFix->timeMs);
        // With the default texts the name is the year, month and day, each followed by a dot, then
        // the day name in parentheses.
        name = formatC("%d%s %d%s %d%s (%s)", local.wYear, texts_.year.c_str(), local.wMonth,
                       texts_.month.c_str(), local.wDay, texts_.day.c_str(),
                       texts_.dayName(local.wDayOfWeek).c_str());
    }
    out += "<Document><name>" + xmlEscaped(name) + "</name>\n";
    if (!style_.description.empty())
        out += "<description>" + xmlEscaped(style_.description) + "</description>\n";
    out += "<Style id=\"point_style\">\n";
    out += kIconStyleOpen + iconAddress(1) + "</href></Icon></IconStyle></Style>\n";
    out += "<Style id=\"pointRec_style\">\n";
    out += kIconStyleOpen + iconAddress(2) + "</href></Icon></IconStyle></Style>\n";
    // end() refers to this style through the route placemark's styleUrl "#line_style".
    out += "<Style id=\"line_style\">\n";
    out += formatC("<LineStyle><color>%s</color><width>%d</width></LineStyle></Style>\n",
                   kmlLineColor(style_.lineOpacity, style_.lineColor).c_str(), style_.lineWidth);
    // end() closes this folder under the same test, so the pointer placemarks from addFix fall
    // inside it.
    if (style_.pointer) out += "<Folder><name>" + xmlEscaped(texts_.pointer) + "</name>\n";
    return out;
}

// Invalid records feed neither pointers nor the route. After beginLog, lastPointerMs_ is 0, so a
// log's first valid fix with a time of at least one interval becomes a pointer. With a 10 s
// interval, fixes at t, t+5 s and t+10 s give pointers at t and at t+10 s. An interval of 0 or
// less makes every valid fix a pointer.
std::string KmlDocumentBuilder::addFix(const KmlFix& fix) {
    if (!fix.valid) return {};
    std::string out;
    if (style_.pointer &&
        fix.timeMs - lastPointerMs_ >= int64_t(style_.pointerIntervalSec) * 1000) {
        lastPointerMs_ = fix.timeMs;
        out = placemark(fix);
        ++pointerCount_;
    }
    // The route collects every valid fix even when style_.route is off; only end() decides whether
    // it is written. Longitude comes first, as KML's coordinate order requires, and a space
    // follows each vertex.
    routeText_ += formatC("%f,%f,0 ", fix.longitude, fix.latitude);
    ++routeVertices_;
    return out;
}

std::string KmlDocumentBuilder::placemark(const KmlFix& fix) const {
    SYSTEMTIME local = localTimeOf(fix.timeMs);
    int heading = kmlHeading(fix.course);
    // The test is asked about the fix's whole second, so every fix within a flagged second gets
    // icon 2; without a test every pointer gets icon 1.
    bool event = isEventSecond_ && isEventSecond_(fix.timeMs / 1000);
    const KmlTexts& t = texts_;
    // The speed is shown through a default DisplayFormat whose only changed field is the unit; the
    // fix itself keeps km/h.
    DisplayFormat speedShown;
    speedShown.speedUnit = style_.speedUnit;
    std::string table = formatC(
        "<table><tr><td>%s</td><td>%d%s%d%s%d%s(%s)</td></tr>"
        "<tr><td>%s</td><td>%d%s%d%s%d%s</td></tr>"
        "<tr><td>%s</td><td>%.1f%s</td></tr>"
        "<tr><td>%s</td><td>%.1f%s</td></tr></table>",
        t.date.c_str(), local.wYear, t.year.c_str(), local.wMonth, t.month.c_str(), local.wDay,
        t.day.c_str(), t.dayName(local.wDayOfWeek).c_str(), t.time.c_str(), local.wHour,
        t.hour.c_str(), local.wMinute, t.minute.c_str(), local.wSecond, t.second.c_str(),
        t.speed.c_str(), speedShown.speedOf(fix.speedKmh), speedShown.speedUnitText(),
        t.heading.c_str(), double(fix.course), t.degree.c_str());
    // The name is the zero-padded local time, for example 9:05:03 giving "09:05:03".
    std::string out = formatC("<Placemark><name>%.2d:%.2d:%.2d</name><Snippet/>\n", local.wHour,
                              local.wMinute, local.wSecond);
    out += "<Style>";
    out += kIconStyleOpen + iconAddress(event ? 2 : 1);
    out += formatC("</href></Icon><heading>%d</heading></IconStyle></Style>\n", heading);
    out +=
        formatC("<Point><coordinates>%f,%f,0</coordinates></Point>\n", fix.longitude, fix.latitude);
    // The table sits in CDATA so that its HTML tags reach the viewer as markup rather than being
    // escaped.
    out += "<description>" + cdata(table) + "</description>\n";
    // The camera view uses a fixed tilt of 50 and range of 400, and faces the same heading as the
    // icon.
    out += formatC(
        "<LookAt><longitude>%f</longitude><latitude>%f</latitude><tilt>50</tilt>"
        "<range>400</range><heading>%d</heading></LookAt>\n",
        fix.longitude, fix.latitude, heading);
    out += "</Placemark>\n";
    return out;
}

std::string KmlDocumentBuilder::end() const {
    std::string out;
    if (style_.pointer) out += "</Folder>\n";
    // With no valid fixes, the route is still written, with an empty coordinates element.
    if (style_.route) {
        out += "<Folder><name>" + xmlEscaped(texts_.route) + "</name>\n";
        out += "<Placemark><name></name>\n";
        out += "<styleUrl>#line_style</styleUrl>\n";
        out += "<LineString id=\"CarRoute\"><tessellate>1</tessellate>\n";
        out += "<coordinates>" + routeText_ + "</coordinates>";
        out += "</LineString>\n";
        out += "</Placemark>\n";
        out += "</Folder>\n";
    }
    out += "</Document>\n</kml>\n";
    return out;
}

}  // namespace dl
