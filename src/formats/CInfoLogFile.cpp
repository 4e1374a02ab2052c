/*
 * Turns a recorder's NMEA text into one LogRecord per second. LoadBytes sizes records_ from the
 * count of "$TQ" markers. walkLines then reads each separator-delimited line, drops unknown or
 * damaged sentences, and lets the GPS sentences fill the slot at recordCount_. A "$TQDRL" sentence
 * completes that slot and decides whether recordCount_ advances. Progress and the final code go to
 * the WorkerHost, and StartLoad runs the same Load on its own thread, which WaitLoad and the
 * destructor join.
 */
#include "formats/CInfoLogFile.h"

#include <algorithm>
#include <cfloat>
#include <optional>

#include "formats/NmeaFields.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"

namespace dl {
namespace {

constexpr double kKmhPerKnot = 1.852;
constexpr std::string_view kSlotMarker = "$TQ";
constexpr size_t kUncountedTailBytes = 6;

// Lines are separated by blanks, CR LF and, in a card's zero-filled tail, NUL bytes.
bool isLineSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\0';
}

// Clamps before narrowing, so a huge parsed value becomes ±FLT_MAX instead of an out-of-range
// float conversion. NaN passes the clamp unchanged.
float toFloat(double value) {
    return float(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)));
}

float fieldFloat(std::string_view sentence, int n) {
    return toFloat(fieldDouble(NmeaField(sentence, n)));
}

// Map types 2 and 3 allow only latitudes 32.1 to 43.51 and longitudes 118.1 to 135.24. Any other
// type allows the whole globe, so 50.0, 10.0 is valid for type 0 but not for type 2.
bool positionInArea(double latitude, double longitude, int mapType) {
    if (mapType == 2 || mapType == 3)
        return latitude >= 32.1 && latitude <= 43.51 && longitude >= 118.1 && longitude <= 135.24;
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

void takeRmcSentence(LogRecord& record, std::string_view sentence, int mapType) {
    record.gpsTime = ParseRmcTime(sentence);
    record.valid = NmeaField(sentence, 2) == "A";
    record.latitude = ParseLatitude(sentence);
    record.longitude = ParseLongitude(sentence);
    // Field 7 is in knots: 10 knots gives 18.52 km/h.
    record.speed = toFloat(fieldDouble(NmeaField(sentence, 7)) * kKmhPerKnot);
    record.course = fieldFloat(sentence, 8);
    // The area check runs after the status is read, so an out-of-area fix is invalid even with
    // status "A".
    if (!positionInArea(record.latitude, record.longitude, mapType)) record.valid = 0;
}

void takeGgaSentence(LogRecord& record, std::string_view sentence) {
    record.satellitesUsed = uint8_t(fieldInt(NmeaField(sentence, 7)));
    record.hdop = fieldFloat(sentence, 8);
    record.altitude = fieldFloat(sentence, 9);
}

void takeGsvSentence(LogRecord& record, std::string_view sentence) {
    record.satellitesInView = uint8_t(fieldInt(NmeaField(sentence, 3)));
}

// Walks the blank-separated lines of a log text.
class LineReader {
  public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}

    // The next line, or nullopt at the end of the text.
    std::optional<std::string_view> next() {
        while (pos_ < bytes_.size() && isLineSeparator(bytes_[pos_]))
            ++pos_;
        if (pos_ >= bytes_.size()) return std::nullopt;
        size_t start = pos_;
        while (pos_ < bytes_.size() && !isLineSeparator(bytes_[pos_]))
            ++pos_;
        // Runs of separators are skipped first, so blank lines and a zero-filled tail never yield
        // an empty line.
        return bytes_.substr(start, pos_ - start);
    }

  private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

}  // namespace

int countLogRecordSlots(std::string_view bytes) {
    // Example: in a 20-byte text with "$TQ" at 0 and 15, lastStart is 14, so only the first marker
    // counts and the result is 1. The loop ends when find returns npos, which is never below
    // lastStart.
    if (bytes.size() <= kUncountedTailBytes) return 0;
    size_t lastStart = bytes.size() - kUncountedTailBytes;  // starts from here are not counted
    int count = 0;
    for (size_t pos = bytes.find(kSlotMarker); pos < lastStart && count < CInfoLogFile::kMaxRecords;
         pos = bytes.find(kSlotMarker, pos + 1))
        ++count;
    return count;
}

CInfoLogFile::~CInfoLogFile() {
    WaitLoad();
}

void CInfoLogFile::StartLoad(const std::string& path, WorkerHost& host, int mapType) {
    WaitLoad();
    // path is copied into the thread, while host is captured by reference. Joining the previous
    // loader first keeps at most one loader per object.
    loader_ = std::thread([this, path, &host, mapType] { Load(path, host, mapType); });
}

void CInfoLogFile::WaitLoad() {
    if (loader_.joinable()) loader_.join();
}

int CInfoLogFile::Load(const std::string& path, WorkerHost& host, int mapType) {
    Reset();
    // Set before reading, so the failure trace and walkLines' line counts name this file.
    // LoadBytes called on its own keeps the previous path.
    path_ = path;
    std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        DL_TRACE("Fail to read log file %s", path.c_str());
        return fail(host);
    }
    return LoadBytes(*bytes, host, mapType);
}

int CInfoLogFile::LoadBytes(std::string_view bytes, WorkerHost& host, int mapType) {
    Reset();
    int capacity = countLogRecordSlots(bytes);
    // A text with no countable "$TQ" marker fails with an empty record list.
    if (capacity == 0) return fail(host);
    // Every slot starts zeroed. Each sentence writes into records_[recordCount_] until a "$TQDRL"
    // advances the count.
    records_.assign(size_t(capacity), LogRecord{});
    host.setProgressRange(0, capacity);
    host.setProgressPos(1);
    bool cancelled = walkLines(bytes, host, mapType);
    int code = cancelled ? kLoadCancelled : kLoadDone;
    host.finished(code);
    return code;
}

void CInfoLogFile::Reset() {
    records_.clear();
    recordCount_ = 0;
    baseSeconds_ = 0;
}

int CInfoLogFile::fail(WorkerHost& host) {
    Reset();
    host.finished(kLoadFailed);
    return kLoadFailed;
}

// Returns true when the walk stopped on a cancel request.
bool CInfoLogFile::walkLines(std::string_view bytes, WorkerHost& host, int mapType) {
    LineReader reader(bytes);
    int damagedLines = 0;
    int otherChecksumLines = 0;
    // The slot count bounds the walk, so recordCount_ is a valid index for every write below.
    // Lines after the last slot fills are never read.
    while (recordCount_ < int(records_.size())) {
        // Cancel is polled once per line. A cancelled walk keeps the records taken so far until
        // the owner calls Reset.
        if (host.cancelRequested()) return true;
        std::optional<std::string_view> line = reader.next();
        if (!line) break;
        // The first six characters name the sentence. A shorter line gives a shorter name, which
        // matches none of the four.
        std::string_view name = line->substr(0, 6);
        bool known = name == "$TQDRL" || name == "$GPRMC" || name == "$GPGGA" || name == "$GPGSV";
        if (!known) continue;
        // A line must be complete up to its checksum. The recorder's own sentence is taken
        // even when its checksum differs: a recorder that computes it another way would
        // otherwise lose every record of its logs.
        const bool complete = line->size() <= kMaxLineChars && endsWithChecksumField(*line);
        const bool checked = complete && hasValidChecksum(*line);
        // Only a complete "$TQDRL" line with a differing checksum is kept. Any other unchecked
        // line, including every over-long or truncated one, counts as damaged.
        if (!checked && complete && name == "$TQDRL") {
            ++otherChecksumLines;
        } else if (!checked) {
            ++damagedLines;
            continue;
        }
        LogRecord& record = records_[size_t(recordCount_)];
        // GPS sentences write into the slot that the next "$TQDRL" closes.
        if (name == "$TQDRL") takeDrlSentence(*line, host);
        if (name == "$GPRMC") takeRmcSentence(record, *line, mapType);
        if (name == "$GPGGA") takeGgaSentence(record, *line);
        if (name == "$GPGSV") takeGsvSentence(record, *line);
    }
    if (damagedLines > 0) DL_TRACE("Log %s: %d damaged lines skipped", path_.c_str(), damagedLines);
    if (otherChecksumLines > 0)
        DL_TRACE("Log %s: %d $TQDRL lines accepted with a checksum that differs", path_.c_str(),
                 otherChecksumLines);
    return false;
}

// Completes the current record; it is kept when its time is positive and lies within
// kMaxSpanSeconds after the first kept record, else the next second overwrites it.
void CInfoLogFile::takeDrlSentence(std::string_view sentence, WorkerHost& host) {
    LogRecord& record = records_[size_t(recordCount_)];
    record.recordKind = uint8_t(fieldInt(NmeaField(sentence, 2)));
    // Fields 3 to 5 are thousandths of g, so 1500 gives 1.5.
    record.accelX = toFloat(fieldDouble(NmeaField(sentence, 3)) / 1000.0);
    record.accelY = toFloat(fieldDouble(NmeaField(sentence, 4)) / 1000.0);
    record.accelZ = toFloat(fieldDouble(NmeaField(sentence, 5)) / 1000.0);
    record.time = ParseDrlTime(sentence);
    record.drl8 = uint8_t(fieldInt(NmeaField(sentence, 8)));
    record.drl9 = uint16_t(fieldInt(NmeaField(sentence, 9)));
    // Returns before the span check, so a record with a zero or negative time never becomes the
    // base.
    if (record.time <= 0) return;
    int64_t seconds = record.time / 1000;
    // The first kept record sets the base. With a base of 1,000 s, a record at 4,700 s lies 3,700
    // s later, beyond 3,610, and is not kept; neither is one at 900 s.
    if (recordCount_ == 0) {
        baseSeconds_ = seconds;
    } else if (seconds - baseSeconds_ < 0 || seconds - baseSeconds_ > kMaxSpanSeconds) {
        return;
    }
    ++recordCount_;
    // The progress position equals the number of kept records.
    host.setProgressPos(recordCount_);
}

}  // namespace dl
