#include "samplecard/NmeaLogWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>

#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"

namespace dl::samplecard {
namespace {

constexpr double kKmhPerKnot = 1.852;
constexpr double kMetresPerDegree = 111320.0;
constexpr double kGravity = 9.80665;

std::string textf(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string textf(const char* pattern, ...) {
    char buffer[256];
    va_list arguments;
    va_start(arguments, pattern);
    int length = std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return std::string(buffer, size_t(std::clamp(length, 0, int(sizeof buffer) - 1)));
}

// The receiver's UTC date and time of a local recorder time.
struct UtcFields {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

UtcFields utcOf(const SYSTEMTIME& local) {
    using namespace std::chrono;
    sys_seconds utc{seconds(localSecondsFromSystemTime(local).value_or(0))};
    sys_days day = floor<days>(utc);
    year_month_day date{day};
    hh_mm_ss clock{utc - day};
    return {int(date.year()),          int(unsigned(date.month())), int(unsigned(date.day())),
            int(clock.hours().count()), int(clock.minutes().count()), int(clock.seconds().count())};
}

// "ddmm.mmmm" (or "dddmm.mmmm") of a coordinate's magnitude.
std::string nmeaCoordinate(double degrees, int degreeDigits) {
    long long tenThousandthsOfMinute = std::llround(std::fabs(degrees) * 60.0 * 10000.0);
    long long whole = tenThousandthsOfMinute / 600000;
    long long rest = tenThousandthsOfMinute % 600000;
    return textf("%0*lld%02lld.%04lld", degreeDigits, whole, rest / 10000, rest % 10000);
}

std::string rmcSentence(const LogSample& s, const UtcFields& utc) {
    std::string time = textf("%02d%02d%02d.000", utc.hour, utc.minute, utc.second);
    std::string date = textf("%02d%02d%02d", utc.day, utc.month, utc.year % 100);
    if (!s.gpsValid) return nmeaSentence("GPRMC," + time + ",V,,,,,,," + date + ",,,N");
    return nmeaSentence(textf("GPRMC,%s,A,%s,%c,%s,%c,%.2f,%.1f,%s,,,A", time.c_str(),
                               nmeaCoordinate(s.latitude, 2).c_str(), s.latitude < 0 ? 'S' : 'N',
                               nmeaCoordinate(s.longitude, 3).c_str(), s.longitude < 0 ? 'W' : 'E',
                               s.speedKmh / kKmhPerKnot, s.courseDeg, date.c_str()));
}

std::string ggaSentence(const LogSample& s, const UtcFields& utc) {
    std::string time = textf("%02d%02d%02d.000", utc.hour, utc.minute, utc.second);
    if (!s.gpsValid) return nmeaSentence("GPGGA," + time + ",,,,,0,00,99.9,,M,,M,,");
    return nmeaSentence(textf("GPGGA,%s,%s,%c,%s,%c,1,%02d,%.1f,%.1f,M,18.5,M,,", time.c_str(),
                               nmeaCoordinate(s.latitude, 2).c_str(), s.latitude < 0 ? 'S' : 'N',
                               nmeaCoordinate(s.longitude, 3).c_str(), s.longitude < 0 ? 'W' : 'E',
                               s.satellitesUsed, s.hdop, s.altitudeM));
}

std::string gsaSentence(const LogSample& s) {
    std::string body = s.gpsValid ? "GPGSA,A,3" : "GPGSA,A,1";
    for (int i = 0; i < 12; ++i)
        body += s.gpsValid && i < s.satellitesUsed ? textf(",%02d", 2 + 3 * i) : std::string(",");
    return nmeaSentence(body + textf(",%.1f,%.1f,%.1f", s.hdop + 0.6, s.hdop, s.hdop + 0.3));
}

// Up to four satellites per "$GPGSV" sentence.
std::string gsvSentences(const LogSample& s) {
    int total = std::max(1, (s.satellitesInView + 3) / 4);
    std::string out;
    for (int message = 0; message < total; ++message) {
        std::string body = textf("GPGSV,%d,%d,%02d", total, message + 1, s.satellitesInView);
        for (int i = message * 4; i < std::min(s.satellitesInView, message * 4 + 4); ++i)
            body += textf(",%02d,%02d,%03d,%02d", 2 + 3 * i, 10 + (i * 17) % 80, (i * 47) % 360,
                           s.gpsValid ? 25 + (i * 7) % 20 : 0);
        out += nmeaSentence(body) + "\r\n";
    }
    return out;
}

std::string drlSentence(const LogSample& s) {
    const SYSTEMTIME& t = s.time;
    return nmeaSentence(textf("TQDRL,0,%d,%d,%d,%d,%02d%02d%02d,%02d%02d%02d,%d,%d", s.recordKind,
                               s.accelX, s.accelY, s.accelZ, t.wHour, t.wMinute, t.wSecond, t.wDay,
                               t.wMonth, t.wYear % 100, s.drl8, s.drl9));
}

// Speed of the sample drive at second t: pull away, cruise with some variation, and a
// stop of half a minute every five minutes.
double driveSpeedKmh(int t) {
    int phase = t % 300;
    double cruise = 45.0 + 15.0 * std::sin(t / 37.0);
    double pullAway = 1.0 - std::exp(-phase / 8.0);
    if (phase >= 250 && phase < 270) return cruise * (270 - phase) / 20.0 * pullAway;
    if (phase >= 270) return 0.0;
    return cruise * pullAway;
}

double driveCourseDeg(int t) {
    double course = 50.0 + 70.0 * std::sin(t / 140.0) + 25.0 * std::sin(t / 23.0);
    return std::fmod(course + 360.0, 360.0);
}

}  // namespace

std::string nmeaSentence(std::string_view body) {
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return "$" + std::string(body) + textf("*%02X", sum);
}

std::vector<LogSample> makeDriveSamples(const DriveOptions& options) {
    std::vector<LogSample> samples;
    int64_t startSeconds = localSecondsFromSystemTime(options.start).value_or(0);
    double latitude = options.latitude, longitude = options.longitude;
    for (int t = 0; t < options.seconds; ++t) {
        LogSample s;
        s.time = systemTimeFromLocalSeconds(startSeconds + t).value_or(SYSTEMTIME{});
        s.latitude = latitude;
        s.longitude = longitude;
        s.speedKmh = driveSpeedKmh(t);
        s.courseDeg = driveCourseDeg(t);
        s.altitudeM = 38.0 + 12.0 * std::sin(t / 200.0);
        s.satellitesUsed = 7 + (t / 97) % 3;
        s.satellitesInView = 11 + (t / 151) % 2;
        s.hdop = 0.8 + 0.1 * ((t / 61) % 4);
        double speedMs = s.speedKmh / 3.6;
        double turnRadPerS = (driveCourseDeg(t + 1) - s.courseDeg) * std::numbers::pi / 180.0;
        s.accelX = int(std::lround((driveSpeedKmh(t + 1) - s.speedKmh) / 3.6 / kGravity * 1000));
        s.accelY = int(std::lround(speedMs * std::remainder(turnRadPerS, 2 * std::numbers::pi) /
                                   kGravity * 1000));
        s.accelZ = 1000 + (t * 37) % 21 - 10;
        s.drl9 = int(s.speedKmh);
        samples.push_back(s);
        double headingRad = s.courseDeg * std::numbers::pi / 180.0;
        latitude += speedMs * std::cos(headingRad) / kMetresPerDegree;
        longitude += speedMs * std::sin(headingRad) /
                     (kMetresPerDegree * std::cos(latitude * std::numbers::pi / 180.0));
    }
    return samples;
}

std::string nmeaSecond(const LogSample& sample) {
    UtcFields utc = utcOf(sample.time);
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

std::string logFileName(int entryNumber, const SYSTEMTIME& start) {
    return textf("%04d,%04d.%02d.%02d.%02d.%02d.%02d.log", entryNumber, start.wYear, start.wMonth,
                  start.wDay, start.wHour, start.wMinute, start.wSecond);
}

std::string writeNmeaLog(const std::string& folder, int entryNumber,
                         std::span<const LogSample> samples) {
    if (samples.empty()) return {};
    std::string path = joinPath(folder, logFileName(entryNumber, samples.front().time));
    return writeFileAtomically(path, nmeaLogText(samples)) ? path : std::string();
}

}  // namespace dl::samplecard
