/*
 * Reads and writes the redaction tracks file as JSON through nlohmann::json, refusing any document
 * that breaks its rules. Each check helper throws a Fault whose message starts with a dotted place
 * such as "tracks[2].keys[0].x". Only parseTracksText catches it and turns it into the error text,
 * so the first fault found ends the parse. Parsed tracks reach the caller only when every track
 * has passed, and tracksText writes back the same shape, so a file it writes can be parsed again.
 */
#include "redact/TracksFile.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"

namespace dl {

namespace {

using nlohmann::json;

// Picture coordinates beyond this are no camera's.
constexpr int64_t kLargestCoordinate = 16384;
// A file of more regions than this is not one a person made.
constexpr size_t kMostTracks = 10000;
// The most keys one track may hold, checked before any of its keys is read.
constexpr size_t kMostKeys = 100000;

// Carries the message of the first fault; fail throws it and parseTracksText catches it.
struct Fault {
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw Fault{where + ": " + what};
}

// The named member of object; if it is absent the fault is placed at where, e.g. tracks[0]: "keys"
// is missing.
const json& member(const json& object, const std::string& where, const char* name) {
    auto found = object.find(name);
    if (found == object.end()) fail(where, std::string("\"") + name + "\" is missing");
    return *found;
}

// Only JSON integers from lowest to kLargestCoordinate pass; a float such as 3.0 is not an integer
// and is refused.
int64_t wholeNumber(const json& value, const std::string& where, int64_t lowest) {
    if (!value.is_number_integer())
        fail(where, "must be a whole number of at least " + std::to_string(lowest));
    // An unsigned value above INT64_MAX would wrap in get<int64_t>. Clamping it to INT64_MAX lets
    // the range check below refuse it: 18446744073709551615 becomes INT64_MAX, which is above
    // 16384.
    int64_t number = value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX)
                         ? INT64_MAX
                         : value.get<int64_t>();
    if (number < lowest || number > kLargestCoordinate)
        fail(where, "must be a whole number from " + std::to_string(lowest) + " to " +
                        std::to_string(kLargestCoordinate));
    return number;
}

// Times are strings in the redaction format; an empty result from parseRedactTime, as for a date
// that cannot exist, is a fault that quotes the text.
int64_t timeOf(const json& value, const std::string& where) {
    if (!value.is_string()) fail(where, "must be a time \"YYYY.MM.DD hh:mm:ss.mmm\"");
    auto timeMs = parseRedactTime(value.get<std::string>());
    if (!timeMs)
        fail(where, "\"" + value.get<std::string>() +
                        "\" is not a time \"YYYY.MM.DD hh:mm:ss.mmm\" of a real date");
    return *timeMs;
}

// x and y may be 0, while width and height must be at least 1; all four are capped at
// kLargestCoordinate.
RedactKey keyOf(const json& value, const std::string& where) {
    if (!value.is_object()) fail(where, "must be an object");
    RedactKey key;
    key.timeMs = timeOf(member(value, where, "time"), where + ".time");
    key.box.x = int(wholeNumber(member(value, where, "x"), where + ".x", 0));
    key.box.y = int(wholeNumber(member(value, where, "y"), where + ".y", 0));
    key.box.width = int(wholeNumber(member(value, where, "w"), where + ".w", 1));
    key.box.height = int(wholeNumber(member(value, where, "h"), where + ".h", 1));
    return key;
}

RedactTrack trackOf(const json& value, const std::string& where) {
    if (!value.is_object()) fail(where, "must be an object");
    RedactTrack track;
    const json& camera = member(value, where, "camera");
    // The file counts cameras from 1 to 3 and the track stores 0 to 2: "camera": 2 becomes
    // track.camera 1, and tracksText adds the 1 back.
    if (!camera.is_number_integer() || camera.get<int64_t>() < 1 || camera.get<int64_t>() > 3)
        fail(where + ".camera", "must be 1, 2 or 3");
    track.camera = int(camera.get<int64_t>()) - 1;
    const json& follow = member(value, where, "follow");
    if (!follow.is_boolean()) fail(where + ".follow", "must be true or false");
    track.follow = follow.get<bool>();
    const json& shape = member(value, where, "shape");
    // A shape that is not a string equals neither name, so it falls through to the fault.
    if (shape == "box")
        track.shape = RedactShape::Box;
    else if (shape == "ellipse")
        track.shape = RedactShape::Ellipse;
    else
        fail(where + ".shape", "must be \"box\" or \"ellipse\"");
    const json& keys = member(value, where, "keys");
    // At least one key is required, which keeps keys.back() below valid.
    if (!keys.is_array() || keys.empty()) fail(where + ".keys", "must be a list of keys");
    if (keys.size() > kMostKeys) fail(where + ".keys", "has too many keys");
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string at = where + ".keys[" + std::to_string(i) + "]";
        track.keys.push_back(keyOf(keys[i], at));
        // Key times must rise strictly: a key at the same time as the one before it is refused.
        if (i > 0 && track.keys[i].timeMs <= track.keys[i - 1].timeMs)
            fail(at + ".time", "must come after the key before it");
    }
    // end is optional; it may equal the last key's time but must not come before it.
    if (auto end = value.find("end"); end != value.end()) {
        track.endMs = timeOf(*end, where + ".end");
        if (*track.endMs < track.keys.back().timeMs)
            fail(where + ".end", "must not come before the last key");
    }
    return track;
}

}  // namespace

bool parseTracksText(const std::string& text, RedactTracks& tracks, std::string& error) {
    // With exceptions turned off, a syntax error yields a discarded value instead of throwing.
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = "not a JSON document";
        return false;
    }
    try {
        if (!document.is_object()) fail("the file", "must be an object with \"tracks\"");
        const json& list = member(document, "the file", "tracks");
        if (!list.is_array()) fail("tracks", "must be a list");
        if (list.size() > kMostTracks) fail("tracks", "has too many tracks");
        // The tracks are built apart and moved in only at the end, so a refused file leaves the
        // caller's tracks as they were.
        RedactTracks parsed;
        for (size_t i = 0; i < list.size(); ++i)
            parsed.tracks.push_back(trackOf(list[i], "tracks[" + std::to_string(i) + "]"));
        tracks = std::move(parsed);
        return true;
    } catch (const Fault& fault) {
        error = fault.message;
        return false;
    }
}

std::string tracksText(const RedactTracks& tracks) {
    json list = json::array();
    for (const RedactTrack& track : tracks.tracks) {
        json keys = json::array();
        for (const RedactKey& key : track.keys)
            keys.push_back({{"time", redactTimeText(key.timeMs)},
                            {"x", key.box.x},
                            {"y", key.box.y},
                            {"w", key.box.width},
                            {"h", key.box.height}});
        json entry = {{"camera", track.camera + 1},
                      {"follow", track.follow},
                      {"shape", track.shape == RedactShape::Ellipse ? "ellipse" : "box"},
                      {"keys", keys}};
        if (track.endMs) entry["end"] = redactTimeText(*track.endMs);
        list.push_back(entry);
    }
    // Indented by two spaces and ended with a newline.
    return json{{"tracks", list}}.dump(2) + "\n";
}

bool readTracksFile(const std::string& path, RedactTracks& tracks, std::string& error) {
    std::string problem;
    std::optional<std::string> text = readFileBytes(path, problem);
    if (!text) {
        // An empty problem from readFileBytes is reported as a missing file.
        error = path + ": " + (problem.empty() ? "no such file" : problem);
        return false;
    }
    if (!parseTracksText(*text, tracks, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool writeTracksFile(const std::string& path, const RedactTracks& tracks, std::string& error) {
    if (writeFileAtomically(path, tracksText(tracks))) return true;
    // The error text comes from errno as it stands once the write has returned false.
    error = path + ": " + std::strerror(errno);
    return false;
}

}  // namespace dl
