#pragma once
// A GPS/sensor log (".log"): the recorder's NMEA text, one group of sentences per second
// closed by its own "$TQDRL" sentence, loaded into one fixed-size record per second.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/SystemTime.h"
#include "platform/WorkerHost.h"

namespace dl {

// One second of a log. Zeroed when the record array is allocated.
struct LogRecord {
    int64_t time = 0;              // "$TQDRL" date and time, local milliseconds since 1970
    uint8_t valid = 0;             // "$GPRMC" status "A" and a position inside the map's area
    double latitude = 0;           // decimal degrees, negative = south
    double longitude = 0;          // decimal degrees, negative = west
    float altitude = 0;            // "$GPGGA", metres
    float speed = 0;               // km/h ("$GPRMC" knots × 1.852)
    float course = 0;              // degrees
    uint8_t satellitesUsed = 0;    // "$GPGGA"
    float hdop = 0;                // "$GPGGA"
    uint8_t satellitesInView = 0;  // "$GPGSV"
    SYSTEMTIME gpsTime;            // "$GPRMC" date and time (the receiver's UTC)
    uint8_t recordKind = 0;        // "$TQDRL" field 2
    float accelX = 0;              // g
    float accelY = 0;
    float accelZ = 0;
    uint8_t drl8 = 0;   // "$TQDRL" field 8
    uint16_t drl9 = 0;  // "$TQDRL" field 9
};

class CInfoLogFile {
  public:
    // At most this many records per log (about one hour), and the span in seconds after
    // the first record's time that later records must lie within.
    static constexpr int kMaxRecords = 3610;
    static constexpr int64_t kMaxSpanSeconds = 3610;
    // Codes handed to WorkerHost::finished, the same as the loading dialog's results.
    static constexpr int kLoadDone = 1;
    static constexpr int kLoadCancelled = 2;
    static constexpr int kLoadFailed = 3;
    // Longest sentence taken; longer lines are damaged and skipped.
    static constexpr size_t kMaxLineChars = 255;

    CInfoLogFile() = default;
    ~CInfoLogFile();  // waits for a loader still running
    CInfoLogFile(const CInfoLogFile&) = delete;
    CInfoLogFile& operator=(const CInfoLogFile&) = delete;

    // Starts the loader on its own thread and returns at once. The host receives progress
    // and, in every outcome, finished(code) from that thread; it must outlive the load and
    // stops the load through its cancel flag. The records may be read after finished().
    void StartLoad(const std::string& path, WorkerHost& host, int mapType);
    // Waits for a loader started by StartLoad.
    void WaitLoad();

    // The loader itself on the calling thread; reports to host like StartLoad and returns
    // the code it handed to finished(). mapType is the viewer's MapType setting: 2 and 3
    // limit valid positions to the map's area.
    int Load(const std::string& path, WorkerHost& host, int mapType);
    int LoadBytes(std::string_view bytes, WorkerHost& host, int mapType);

    // Forgets the records (a cancelled or failed load is discarded this way).
    void Reset();

    int recordCount() const { return recordCount_; }
    std::span<const LogRecord> records() const { return {records_.data(), size_t(recordCount_)}; }
    const std::string& path() const { return path_; }

  private:
    int fail(WorkerHost& host);
    bool walkLines(std::string_view bytes, WorkerHost& host, int mapType);
    void takeDrlSentence(std::string_view sentence, WorkerHost& host);

    // Written only by the loader (its thread while a load runs); read by the owner only
    // after finished() or WaitLoad().
    std::string path_;
    std::vector<LogRecord> records_;
    int recordCount_ = 0;
    int64_t baseSeconds_ = 0;
    std::thread loader_;  // owner's thread only
};

// Number of record slots of a log text: its "$TQ" sentences not starting in the final
// 6 bytes, at most CInfoLogFile::kMaxRecords.
int countLogRecordSlots(std::string_view bytes);

}  // namespace dl
