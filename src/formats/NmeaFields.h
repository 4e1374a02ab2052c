#pragma once
// Field parsing of the log's NMEA-0183 sentences and of the recorder's own "$TQDRL"
// sentence. A sentence is one line without its CR LF; fields are separated by ',' and the
// checksum by '*'; field 0 is the sentence name. Every operation reads only inside the
// sentence it is given, whatever the bytes say.

#include <cstdint>
#include <string_view>

#include "platform/SystemTime.h"

namespace dl {

// The text of field n: between the n-th and the (n+1)-th ',' or '*' (empty when absent).
std::string_view NmeaField(std::string_view sentence, int n);

// "$GPRMC" fields 9 (ddmmyy) and 1 (hhmmss.sss) as a local-calendar time stamp with its
// day of week; all zero when both fields are "000000".
SYSTEMTIME ParseRmcTime(std::string_view sentence);

// "$TQDRL" fields 7 (ddmmyy) and 6 (hhmmss[mmm]) as local milliseconds since 1970, with
// impossible dates and times repaired; 0 when both fields are "000000".
int64_t ParseDrlTime(std::string_view sentence);

// "$GPRMC" fields 3/4 and 5/6 (ddmm.mmmm N/S, dddmm.mmmm E/W) as decimal degrees,
// negative south and west; 0 when a field is missing.
double ParseLatitude(std::string_view sentence);
double ParseLongitude(std::string_view sentence);

// True when the sentence has a '*' and its fields 7 and 6 are exactly 6 characters long.
bool IsValidDrlSentence(std::string_view sentence);

// "$TQDRL" fields 7 and 6 as a time stamp: day and month 0 read as 1, nothing else
// repaired, day of week not set.
SYSTEMTIME DrlDateTime(std::string_view sentence);

// The time stamp of DrlDateTime as local milliseconds since 1970 (TimeToMillis); 0 when
// both fields are "000000".
int64_t DrlMillis(std::string_view sentence);

// The C library's text-to-integer and text-to-double readings of a field, bounded: the
// integer saturates instead of overflowing, a double that is not finite reads as 0, and
// neither depends on the process locale.
int fieldInt(std::string_view text);
double fieldDouble(std::string_view text);

// True when the sentence ends in '*' and two hex digits equal to the XOR of the characters
// between the leading '$' and the '*'.
bool hasValidChecksum(std::string_view sentence);
// True when the sentence ends in '*' and two hex digits, whatever their value: the line is
// complete, not cut.
bool endsWithChecksumField(std::string_view sentence);

}  // namespace dl
