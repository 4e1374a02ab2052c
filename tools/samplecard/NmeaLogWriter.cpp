/*
 * Turns drive samples into recorder-style NMEA log text. makeDriveSamples takes one sample per
 * second from the sample drive. nmeaSecond formats each sample as GGA, GSA, GSV, RMC and TQDRL
 * sentences: the receiver sentences use UTC derived from the true time, and TQDRL uses the
 * recorder's clock. nmeaLogWriter returns a LogWriter that builds the samples of a planned log,
 * lays the drive moments over them, sets the clock error and writes the text atomically.
 */
#include "samplecard/NmeaLogWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/CFormat.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace dl::samplecard {
namespace {

constexpr double kKmhPerKnot = 1.852;

// The receiver's UTC date and time of a local recorder time.
struct UtcFields {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

UtcFields utcOf(const SYSTEMTIME& local) {
    using namespace std::chrono;
    // A time that cannot be converted falls back to 0 seconds, giving 1970-01-01 00:00:00.
    sys_seconds utc{seconds(localSecondsFromSystemTime(local).value_or(0))};
    sys_days day = floor<days>(utc);
    year_month_day date{day};
    hh_mm_ss clock{utc - day};
    return {int(date.year()),           int(unsigned(date.month())),  int(unsigned(date.day())),
            int(clock.hours().count()), int(clock.minutes().count()), int(clock.seconds().count())};
}

// "ddmm.mmmm" (or "dddmm.mmmm") of a coordinate's magnitude.
std::string nmeaCoordinate(double degrees, int degreeDigits) {
    // Works in ten-thousandths of a minute so that degrees, minutes and fraction come from integer
    // division. For example, 52.5° gives 31,500,000, whole 52 and rest 300000, printed as
    // "5230.0000". The sign is dropped here and carried by the hemisphere letter.
    long long tenThousandthsOfMinute = std::llround(std::fabs(degrees) * 60.0 * 10000.0);
    long long whole = tenThousandthsOfMinute / 600000;
    long long rest = tenThousandthsOfMinute % 600000;
    return formatC("%0*lld%02lld.%04lld", degreeDigits, whole, rest / 10000, rest % 10000);
}

std::string rmcSentence(const LogSample& s, const UtcFields& utc) {
    std::string time = formatC("%02d%02d%02d.000", utc.hour, utc.minute, utc.second);
    std::string date = formatC("%02d%02d%02d", utc.day, utc.month, utc.year % 100);
    // Without a fix the sentence carries status V and empty position, speed and course fields.
    if (!s.gpsValid) return nmeaSentence("GPRMC," + time + ",V,,,,,,," + date + ",,,N");
    return nmeaSentence(formatC("GPRMC,%s,A,%s,%c,%s,%c,%.2f,%.1f,%s,,,A", time.c_str(),
                                nmeaCoordinate(s.latitude, 2).c_str(), s.latitude < 0 ? 'S' : 'N',
                                nmeaCoordinate(s.longitude, 3).c_str(), s.longitude < 0 ? 'W' : 'E',
                                s.speedKmh / kKmhPerKnot, s.courseDeg, date.c_str()));
}

std::string ggaSentence(const LogSample& s, const UtcFields& utc) {
    std::string time = formatC("%02d%02d%02d.000", utc.hour, utc.minute, utc.second);
    if (!s.gpsValid) return nmeaSentence("GPGGA," + time + ",,,,,0,00,99.9,,M,,M,,");
    return nmeaSentence(formatC("GPGGA,%s,%s,%c,%s,%c,1,%02d,%.1f,%.1f,M,18.5,M,,", time.c_str(),
                                nmeaCoordinate(s.latitude, 2).c_str(), s.latitude < 0 ? 'S' : 'N',
                                nmeaCoordinate(s.longitude, 3).c_str(), s.longitude < 0 ? 'W' : 'E',
                                s.satellitesUsed, s.hdop, s.altitudeM));
}

std::string gsaSentence(const LogSample& s) {
    std::string body = s.gpsValid ? "GPGSA,A,3" : "GPGSA,A,1";
    // Twelve satellite slots. The first satellitesUsed get ids 2, 5, 8 and so on, and the rest
    // stay empty; all of them are empty without a fix.
    for (int i = 0; i < 12; ++i)
        body += s.gpsValid && i < s.satellitesUsed ? formatC(",%02d", 2 + 3 * i) : std::string(",");
    // The three figures are PDOP, HDOP and VDOP, with PDOP and VDOP derived from hdop.
    return nmeaSentence(body + formatC(",%.1f,%.1f,%.1f", s.hdop + 0.6, s.hdop, s.hdop + 0.3));
}

// Up to four satellites per "$GPGSV" sentence.
std::string gsvSentences(const LogSample& s) {
    // Example: 11 in view gives (11 + 3) / 4 = 3 sentences of 4, 4 and 3 satellites, and none in
    // view still gives one sentence.
    int total = std::max(1, (s.satellitesInView + 3) / 4);
    std::string out;
    for (int message = 0; message < total; ++message) {
        std::string body = formatC("GPGSV,%d,%d,%02d", total, message + 1, s.satellitesInView);
        for (int i = message * 4; i < std::min(s.satellitesInView, message * 4 + 4); ++i)
            body += formatC(",%02d,%02d,%03d,%02d", 2 + 3 * i, 10 + (i * 17) % 80, (i * 47) % 360,
                            s.gpsValid ? 25 + (i * 7) % 20 : 0);
        out += nmeaSentence(body) + "\r\n";
    }
    return out;
}

std::string drlSentence(const LogSample& s) {
    const SYSTEMTIME& t = s.time;
    std::string sentence = nmeaSentence(formatC(
        "TQDRL,0,%d,%d,%d,%d,%02d%02d%02d,%02d%02d%02d,%d,%d", s.recordKind, s.accelX, s.accelY,
        s.accelZ, t.wHour, t.wMinute, t.wSecond, t.wDay, t.wMonth, t.wYear % 100, s.drl8, s.drl9));
    if (s.drlChecksumWithDollar)
        sentence.replace(
            sentence.size() - 2, 2,
            formatC("%02X", std::stoi(sentence.substr(sentence.size() - 2), nullptr, 16) ^ '$'));
    return sentence;
}

}  // namespace

std::string nmeaSentence(std::string_view body) {
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return "$" + std::string(body) + formatC("*%02X", sum);
}

std::vector<LogSample> makeDriveSamples(const SYSTEMTIME& start, int seconds) {
    std::vector<LogSample> samples;
    int64_t startMs = localMillisOf(start);
    for (int t = 0; t < seconds; ++t) {
        int64_t localMillis = startMs + int64_t(t) * 1000;
        RoutePoint point = sampleRoutePoint(localMillis);
        Acceleration accel = sampleAcceleration(localMillis);
        LogSample s;
        s.time = localTimeAt(localMillis);
        s.latitude = point.latitudeDeg;
        s.longitude = point.longitudeDeg;
        s.speedKmh = point.speedKmh;
        s.courseDeg = point.courseDeg;
        s.altitudeM = point.altitudeM;
        // Satellites used cycle 7, 8, 9 every 97 seconds, satellites in view alternate 11 and 12
        // every 151 seconds, and hdop steps from 0.8 to 1.1 every 61 seconds.
        s.satellitesUsed = 7 + (t / 97) % 3;
        s.satellitesInView = 11 + (t / 151) % 2;
        s.hdop = 0.8 + 0.1 * ((t / 61) % 4);
        s.accelX = accel.xMilliG;
        s.accelY = accel.yMilliG;
        s.accelZ = accel.zMilliG;
        s.drl9 = int(point.speedKmh);
        samples.push_back(s);
    }
    return samples;
}

std::string nmeaSecond(const LogSample& sample) {
    // sample.time is the recorder's clock, and moving it back by the clock error gives the true
    // local time; e.g. an error of 5 at 10:20:30 hands utcOf 10:20:25 instead.
    UtcFields utc = utcOf(
        sample.clockErrorSeconds == 0
            ? sample.time
            : localTimeAt(localMillisOf(sample.time) - int64_t(sample.clockErrorSeconds) * 1000));
    return ggaSentence(sample, utc) + "\r\n" + gsaSentence(sample) + "\r\n" + gsvSentences(sample) +
           rmcSentence(sample, utc) + "\r\n" + drlSentence(sample) + "\r\n";
}

std::string nmeaLogText(std::span<const LogSample> samples) {
    std::string text;
    text.reserve(samples.size() * 480);
    for (const LogSample& sample : samples)
        text += nmeaSecond(sample);
    return text;
}

std::string writeNmeaLog(const std::string& folder, int entryNumber,
                         std::span<const LogSample> samples) {
    // With no samples there is no first time to name the file by, so nothing is written and the
    // path is empty.
    if (samples.empty()) return {};
    std::string name = entryTitle(entryNumber, samples.front().time) + ".log";
    if (!writeCardFile(folder, name, nmeaLogText(samples))) return {};
    return joinPath(folder, name);
}

LogWriter nmeaLogWriter() {
    return nmeaLogWriter(DriveMoments{});
}

LogWriter nmeaLogWriter(DriveMoments moments) {
    return [moments = std::move(moments)](const std::string& path, const PlannedLog& log) {
        std::vector<LogSample> samples = makeDriveSamples(log.start, log.durationSeconds);
        for (LogSample& sample : samples) {
            // Moments are matched on each sample's recorder time before the clock error is set,
            // and that error only shifts the receiver's UTC.
            moments.applyToLog(localMillisOf(sample.time), sample);
            sample.clockErrorSeconds = log.clockErrorSeconds;
        }
        return writeFileAtomically(path, nmeaLogText(samples));
    };
}

}  // namespace dl::samplecard
