// Loading GPS/sensor logs: records, the one-hour window, damaged lines, failures, progress
// and cancel.
#include "formats/CInfoLogFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <mutex>
#include <vector>

#include "common/TestSupport.h"
#include "formats/NmeaFields.h"
#include "samplecard/NmeaLogWriter.h"

namespace dl {
namespace {

using samplecard::LogSample;

// This is the map type Load uses unless a test gives another. The area table below shows that type
// 4 accepts southern latitudes and (0, 0). Types 2 and 3 reject some of those positions.
constexpr int kDefaultMapType = 4;

// Records what the loader reports; optionally asks for cancel at a progress position.
class RecordingHost : public WorkerHost {
  public:
    // setProgressPos calls requestCancel when a reported position equals this value. The positions
    // reported in these tests start at 1, so -1 never triggers a cancel.
    int cancelAtPos = -1;

    void setProgressRange(int low, int high) override {
        // A lock guards every update because StartLoad runs the loader on another thread. The test
        // reads these members only after WaitLoad.
        std::lock_guard lock(mutex_);
        range = {low, high};
    }
    void setProgressPos(int pos) override {
        std::lock_guard lock(mutex_);
        positions.push_back(pos);
        // Cancel is requested from inside the progress callback, so the walk stops with the
        // records read so far.
        if (pos == cancelAtPos) requestCancel();
    }
    void setStatusText(const std::string&) override {}
    // Each load must report exactly one code here, whether it ends done, failed or cancelled.
    void finished(int code) override {
        std::lock_guard lock(mutex_);
        codes.push_back(code);
    }

    std::pair<int, int> range{-1, -1};
    std::vector<int> positions;
    std::vector<int> codes;

  private:
    std::mutex mutex_;
};

class LogFileTest : public ::testing::Test {
  protected:
    // POSIX "KST-9" is UTC+9, which gives the nine-hour gap checked against the receiver's time.
    void SetUp() override { test::setTimeZone("KST-9"); }

    // The fields are year, month, day of week and day, so this is 2012-05-01 10:20:30, matching
    // the log's file name.
    static SYSTEMTIME start() { return {2012, 5, 2, 1, 10, 20, 30, 0}; }

    static std::vector<LogSample> drive(int seconds) {
        return samplecard::makeDriveSamples(start(), seconds);
    }

    static int64_t localMillis(const SYSTEMTIME& time) {
        // The optional from the conversion is dereferenced, so the time must convert.
        return *localSecondsFromSystemTime(time) * 1000 + time.wMilliseconds;
    }

    // Loads text through a file on disk, as the viewer does.
    int load(const std::string& text, int mapType = kDefaultMapType) {
        // Every load rewrites the same file, so a test's later load replaces the text of its
        // earlier one.
        std::string path = dir.file("0001,2012.05.01.10.20.30.log");
        test::writeFile(path, text);
        return log.Load(path, host, mapType);
    }

    test::TempDir dir;
    RecordingHost host;
    CInfoLogFile log;
};

TEST_F(LogFileTest, LoadsEverySecondOfAWrittenLog) {
    std::vector<LogSample> samples = drive(60);
    ASSERT_EQ(load(samplecard::nmeaLogText(samples)), CInfoLogFile::kLoadDone);
    ASSERT_EQ(log.recordCount(), 60);
    // Records 0, 17 and 59 are spot-checked: the first, one inside, and the last.
    for (int i : {0, 17, 59}) {
        const LogRecord& r = log.records()[size_t(i)];
        const LogSample& s = samples[size_t(i)];
        EXPECT_EQ(r.time, localMillis(s.time)) << i;
        EXPECT_EQ(r.valid, 1);
        EXPECT_NEAR(r.latitude, s.latitude, 1e-5);
        EXPECT_NEAR(r.longitude, s.longitude, 1e-5);
        EXPECT_NEAR(r.speed, s.speedKmh, 0.01);
        EXPECT_NEAR(r.course, s.courseDeg, 0.05);
        EXPECT_NEAR(r.altitude, s.altitudeM, 0.05);
        EXPECT_EQ(r.satellitesUsed, s.satellitesUsed);
        EXPECT_EQ(r.satellitesInView, s.satellitesInView);
        EXPECT_NEAR(r.hdop, s.hdop, 0.05);
        // The sample's accelerations are thousandths, and the record holds them divided by 1000 as
        // floats.
        EXPECT_FLOAT_EQ(r.accelX, float(s.accelX / 1000.0));
        EXPECT_FLOAT_EQ(r.accelZ, float(s.accelZ / 1000.0));
        EXPECT_EQ(r.drl9, s.drl9);
        // The receiver's time is UTC: nine hours behind the recorder's KST clock.
        EXPECT_EQ(localMillis(r.gpsTime), r.time - 9 * 3600 * 1000) << i;
    }
    EXPECT_EQ(log.path(), dir.file("0001,2012.05.01.10.20.30.log"));
}

TEST_F(LogFileTest, ReportsProgressAndFinishesOnce) {
    ASSERT_EQ(load(samplecard::nmeaLogText(drive(5))), CInfoLogFile::kLoadDone);
    EXPECT_EQ(host.range, std::make_pair(0, 5));
    // Five records give a range of 0..5, but position 1 is reported twice: 1, 1, 2, 3, 4, 5.
    EXPECT_EQ(host.positions, (std::vector<int>{1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(host.codes, std::vector<int>{CInfoLogFile::kLoadDone});
}

// --- the one-hour window ------------------------------------------------------------------

struct WindowRow {
    int secondOffset;  // of the second record after the first
    int expectedRecords;
};

class LogWindowTable : public LogFileTest, public ::testing::WithParamInterface<WindowRow> {};

// The second record is kept if it lies 0 to 3610 seconds after the first. The offsets 1, 3610 and
// 0 are kept, while 3611 and -1 drop it.
TEST_P(LogWindowTable, LaterRecordsMustLieWithin3610Seconds) {
    std::vector<LogSample> samples = drive(2);
    samples[1].time =
        *systemTimeFromLocalSeconds(*localSecondsFromSystemTime(start()) + GetParam().secondOffset);
    load(samplecard::nmeaLogText(samples));
    EXPECT_EQ(log.recordCount(), GetParam().expectedRecords);
}

INSTANTIATE_TEST_SUITE_P(Window, LogWindowTable,
                         ::testing::Values(WindowRow{1, 2}, WindowRow{3610, 2}, WindowRow{3611, 1},
                                           WindowRow{0, 2}, WindowRow{-1, 1}));

// A 3615-second drive is cut to kMaxRecords, and the progress range uses that cap rather than the
// line count.
TEST_F(LogFileTest, AtMost3610RecordsPerLog) {
    load(samplecard::nmeaLogText(drive(3615)));
    EXPECT_EQ(log.recordCount(), CInfoLogFile::kMaxRecords);
    EXPECT_EQ(host.range, std::make_pair(0, CInfoLogFile::kMaxRecords));
}

// The zeroed second takes no slot. The third second is stored at index 1, so only two records
// remain.
TEST_F(LogFileTest, ZeroTimeIsNotKeptAndTheNextSecondOverwritesIt) {
    std::vector<LogSample> samples = drive(3);
    samples[1].time = SYSTEMTIME{};  // written as time "000000", date "000000"
    load(samplecard::nmeaLogText(samples));
    ASSERT_EQ(log.recordCount(), 2);
    EXPECT_EQ(log.records()[1].time, localMillis(samples[2].time));
    EXPECT_NEAR(log.records()[1].latitude, samples[2].latitude, 1e-5);
}

// --- receiver values ----------------------------------------------------------------------

TEST_F(LogFileTest, KnotsBecomeKilometresPerHour) {
    std::vector<LogSample> samples = drive(1);
    // 18.52 km/h is 10 knots × 1.852, and the writer is checked to emit ",10.00," before loading.
    samples[0].speedKmh = 18.52;  // written as 10.00 knots
    ASSERT_NE(samplecard::nmeaLogText(samples).find(",10.00,"), std::string::npos);
    load(samplecard::nmeaLogText(samples));
    ASSERT_EQ(log.recordCount(), 1);
    EXPECT_FLOAT_EQ(log.records()[0].speed, 18.52f);
}

struct AreaRow {
    double latitude;
    double longitude;
    int mapType;
    double expectedLatitude;
    int expectedValid;
};

class LogAreaTable : public LogFileTest, public ::testing::WithParamInterface<AreaRow> {};

// The latitude comes through unchanged either way. Only the valid flag depends on whether the map
// type accepts the position.
TEST_P(LogAreaTable, PositionOutsideTheMapAreaIsNotValid) {
    std::vector<LogSample> samples = drive(1);
    samples[0].latitude = GetParam().latitude;
    samples[0].longitude = GetParam().longitude;
    load(samplecard::nmeaLogText(samples), GetParam().mapType);
    ASSERT_EQ(log.recordCount(), 1);
    EXPECT_NEAR(log.records()[0].latitude, GetParam().expectedLatitude, 1e-9);
    EXPECT_EQ(log.records()[0].valid, GetParam().expectedValid);
}

// 35.20576° is 35°12.3456′ in NMEA form. A southern latitude is valid under type 4 but not type 2.
// Type 3 rejects 37.5, 140 and also (0, 0), while type 4 keeps (0, 0) valid.
INSTANTIATE_TEST_SUITE_P(Areas, LogAreaTable,
                         ::testing::Values(AreaRow{35.20576, 126.978, 2, 35.20576,
                                                   1},  // 3512.3456 N
                                           AreaRow{-35.20576, 126.978, 4, -35.20576, 1},  // S
                                           AreaRow{-35.20576, 126.978, 2, -35.20576, 0},
                                           AreaRow{37.5, 140.0, 3, 37.5, 0},
                                           AreaRow{0, 0, 4, 0, 1},  // no zero test for logs
                                           AreaRow{0, 0, 3, 0, 0}));

// A second without a fix still gives a record, but with valid 0 and latitude 0.
TEST_F(LogFileTest, ReceiverWithoutFixGivesInvalidRecords) {
    std::vector<LogSample> samples = drive(2);
    samples[1].gpsValid = false;
    load(samplecard::nmeaLogText(samples));
    ASSERT_EQ(log.recordCount(), 2);
    EXPECT_EQ(log.records()[0].valid, 1);
    EXPECT_EQ(log.records()[1].valid, 0);
    EXPECT_EQ(log.records()[1].latitude, 0);
}

// --- damaged text -------------------------------------------------------------------------

// The text with the n-th occurrence of a sentence name's line passed through change.
std::string changeLine(std::string text, const std::string& name, int n,
                       const std::function<std::string(std::string)>& change) {
    // Each later search starts one past the previous hit, so n = 1 selects the second occurrence.
    // The name must occur at least n + 1 times.
    size_t pos = 0;
    for (int i = 0; i <= n; ++i)
        pos = text.find(name, i == 0 ? 0 : pos + 1);
    // The changed line runs up to, but not including, its "\r\n", so the change function never
    // sees the line ending.
    size_t end = text.find("\r\n", pos);
    return text.replace(pos, end - pos, change(text.substr(pos, end - pos)));
}

struct DamageRow {
    const char* name;
    std::string (*change)(std::string);
    // The existing comment describes the fourth field but not this one.
    int expectedRecords;  // of a 4-second log whose second second is damaged
    bool secondValid;
};

class LogDamageTable : public LogFileTest, public ::testing::WithParamInterface<DamageRow> {};

TEST_P(LogDamageTable, DamagedLinesAreSkipped) {
    std::string text =
        changeLine(samplecard::nmeaLogText(drive(4)), GetParam().name, 1, GetParam().change);
    ASSERT_EQ(load(text), CInfoLogFile::kLoadDone);
    ASSERT_EQ(log.recordCount(), GetParam().expectedRecords);
    // The bool expectation is compared with the record's int flag, so true stands for 1.
    EXPECT_EQ(log.records()[1].valid, GetParam().secondValid);
}

std::string wrongChecksum(std::string line) {
    // Flipping the last checksum digit between '0' and '1' always changes it, whatever it was.
    line.back() = line.back() == '0' ? '1' : '0';
    return line;
}
std::string cutInHalf(std::string line) {
    return line.substr(0, line.size() / 2);
}
std::string tooLong(std::string line) {
    // 300 zeros are inserted before '*', making the line far longer than a normal sentence.
    return line.insert(line.find('*'), std::string(300, '0'));
}
std::string binaryGarbage(std::string line) {
    // Eight bytes from offset 10 become control and high bytes that include a "$TQ" inside the
    // line.
    return line.replace(10, 8, "\x01\xff\x7f$TQ\x80\x90");
}
std::string statusVoid(std::string line) {
    // The body between '$' and '*' gets status V and is rebuilt with a correct checksum, so only
    // the status is wrong.
    std::string body = line.substr(1, line.find('*') - 1);
    body.replace(body.find(",A,"), 3, ",V,");
    return samplecard::nmeaSentence(body);
}
std::string lowerCaseChecksum(std::string line) {
    // Only the two hex checksum digits are lowercased, and the loader still accepts the line.
    for (size_t i = line.size() - 2; i < line.size(); ++i)
        line[i] = char(std::tolower(static_cast<unsigned char>(line[i])));
    return line;
}

// A $TQDRL line with a wrong or lowercase checksum still yields all four records, while cut, long
// or garbled ones lose that second. A bad $GPRMC line keeps four records but leaves the second
// invalid.
INSTANTIATE_TEST_SUITE_P(
    Damage, LogDamageTable,
    ::testing::Values(  // The recorder's own sentence counts when complete.
        DamageRow{"$TQDRL", wrongChecksum, 4, true}, DamageRow{"$TQDRL", cutInHalf, 3, true},
        DamageRow{"$TQDRL", tooLong, 3, true}, DamageRow{"$TQDRL", binaryGarbage, 3, true},
        DamageRow{"$TQDRL", lowerCaseChecksum, 4, true},
        // A second without a usable "$GPRMC" keeps no position.
        DamageRow{"$GPRMC", statusVoid, 4, false}, DamageRow{"$GPRMC", wrongChecksum, 4, false},
        DamageRow{"$GPRMC", cutInHalf, 4, false}));

TEST_F(LogFileTest, LineFeedOnlyAndBlankLinesLoadTheSame) {
    // lf drops every '\r'. blank adds an empty line and a whitespace line after each '\n'. Both
    // must still load all five records.
    std::string crlf = samplecard::nmeaLogText(drive(5));
    std::string lf, blank;
    for (char c : crlf) {
        if (c != '\r') lf += c;
        blank += c;
        if (c == '\n') blank += "\r\n  \r\n";
    }
    for (const std::string& text : {lf, blank}) {
        load(text);
        EXPECT_EQ(log.recordCount(), 5);
    }
}

TEST_F(LogFileTest, ZeroFilledTailIsIgnored) {
    // 4096 NUL bytes after the text add no record.
    load(samplecard::nmeaLogText(drive(3)) + std::string(4096, '\0'));
    EXPECT_EQ(log.recordCount(), 3);
}

class LogTruncationTable : public LogFileTest, public ::testing::WithParamInterface<double> {};

TEST_P(LogTruncationTable, TruncatedCopyLoadsAPrefix) {
    std::string text = samplecard::nmeaLogText(drive(20));
    load(text);
    std::vector<LogRecord> full(log.records().begin(), log.records().end());
    // The cut is at least one byte, so the 0.0 case loads a one-byte file rather than an empty
    // one.
    size_t cut = std::max<size_t>(1, size_t(double(text.size()) * GetParam()));
    load(text.substr(0, cut));
    ASSERT_LE(log.recordCount(), 20);
    // Every record kept from the prefix must match the full load's record at the same index.
    for (int i = 0; i < log.recordCount(); ++i)
        EXPECT_EQ(log.records()[size_t(i)].time, full[size_t(i)].time);
    if (GetParam() >= 0.5) {
        EXPECT_GE(log.recordCount(), 9);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, LogTruncationTable,
                         ::testing::Values(0.0, 0.01, 0.137, 0.5, 0.733, 0.999));

TEST_F(LogFileTest, LastTqWithinFinalSixBytesIsNotCounted) {
    std::string text = samplecard::nmeaLogText(drive(2));
    // A "$TQ" starting in the final six bytes is not counted. The 5-byte "$TQDR" and the 6-byte
    // "$TQDRL" add nothing, while 7 bytes add a slot.
    EXPECT_EQ(countLogRecordSlots(text), 2);
    EXPECT_EQ(countLogRecordSlots(text + "$TQDR"), 2);   // starts 5 bytes before the end
    EXPECT_EQ(countLogRecordSlots(text + "$TQDRL"), 2);  // 6 bytes before the end
    EXPECT_EQ(countLogRecordSlots(text + "$TQDRLx"), 3);
    EXPECT_EQ(countLogRecordSlots("$TQ"), 0);
}

// --- failures -----------------------------------------------------------------------------

TEST_F(LogFileTest, UnreadableOrEmptyFilesFail) {
    std::string fifo = dir.file("fifo.log");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Writing folder.log/x creates folder.log as a directory, so that path cannot be read as a
    // file.
    std::string folder = dir.file("folder.log/x");
    test::writeFile(folder, "x");
    std::vector<std::string> paths = {dir.file("missing.log"), fifo, dir.file("folder.log")};
    for (const std::string& path : paths)
        EXPECT_EQ(log.Load(path, host, kDefaultMapType), CInfoLogFile::kLoadFailed) << path;
    for (const std::string& text :
         {std::string(), std::string(100, '\0'), std::string("$GPRMC,1,2*00\r\n")}) {
        EXPECT_EQ(load(text), CInfoLogFile::kLoadFailed);
        EXPECT_EQ(log.recordCount(), 0);
    }
    // The three bad paths and the three bad texts each report one failure: six in all.
    EXPECT_EQ(host.codes, std::vector<int>(6, CInfoLogFile::kLoadFailed));
}

TEST_F(LogFileTest, FailedLoadForgetsEarlierRecords) {
    load(samplecard::nmeaLogText(drive(3)));
    ASSERT_EQ(log.recordCount(), 3);
    // The failed load must also clear the three records from the earlier successful load.
    load("");
    EXPECT_EQ(log.recordCount(), 0);
    EXPECT_TRUE(log.records().empty());
}

// --- threads and cancel -------------------------------------------------------------------

TEST_F(LogFileTest, CancelStopsTheWalkWithTheRecordsSoFar) {
    // Cancel is requested at progress position 5, so five records are kept and the result is
    // kLoadCancelled.
    host.cancelAtPos = 5;
    EXPECT_EQ(load(samplecard::nmeaLogText(drive(30))), CInfoLogFile::kLoadCancelled);
    EXPECT_EQ(log.recordCount(), 5);
    EXPECT_EQ(host.codes, std::vector<int>{CInfoLogFile::kLoadCancelled});
}

TEST_F(LogFileTest, StartLoadRunsOnItsOwnThread) {
    std::string path = dir.file("0001,2012.05.01.10.20.30.log");
    test::writeFile(path, samplecard::nmeaLogText(drive(30)));
    log.StartLoad(path, host, kDefaultMapType);
    // WaitLoad returns only after the load thread has finished, so the codes and records are
    // complete here.
    log.WaitLoad();
    EXPECT_EQ(host.codes, std::vector<int>{CInfoLogFile::kLoadDone});
    EXPECT_EQ(log.recordCount(), 30);

    RecordingHost cancelled;
    // Cancel is requested before the load starts. The load ends cancelled and also drops the 30
    // records from the previous run.
    cancelled.requestCancel();
    log.StartLoad(path, cancelled, kDefaultMapType);
    log.WaitLoad();
    EXPECT_EQ(cancelled.codes, std::vector<int>{CInfoLogFile::kLoadCancelled});
    EXPECT_EQ(log.recordCount(), 0);
}

}  // namespace
}  // namespace dl
