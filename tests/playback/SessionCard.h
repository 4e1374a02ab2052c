#pragma once
// The session card: recordings whose pictures carry a readable stamp and whose sound
// carries a time code, for the tests that check what is seen and heard.

#include <array>
#include <cstdint>
#include <string>

namespace dl::test {

// The session card's recordings, by their rows in the lists.
inline constexpr int kThreeChannelEvent = 0;  // event row: 10 s on three channels
inline constexpr int kSecondEvent = 1;        // event row: 5 s on three channels
inline constexpr int kFieldEvent = 2;         // event row: 2 s of 720x480 on channel 1
inline constexpr int kGappedGroup = 0;        // normal row: 10 s, 10 s, a 5 s gap, 10 s
inline constexpr int kFramesPerSecond = 10;
inline constexpr int64_t kFrameMs = 1000 / kFramesPerSecond;
inline constexpr int64_t kKeyFrameMs = 1000;  // a key frame every second
// The seconds of the log (from its start) that the recorder marked.
inline constexpr std::array<int, 2> kMarkedLogSeconds{12, 13};

// Writes the session card into root: the recordings above with stamped pictures and
// time-coded sound, a log over the normal group with every camera's video beside it, and
// two memos.
void writeSessionCard(const std::string& root);

// The root of this test program's session card, written once (in UTC) into a temporary
// folder that lasts as long as the program.
const std::string& sharedSessionCard();

// Renames the card's folders and memo files as some backups name them: "CH2", "AUDIO", and
// memos as ".JPG" with ".AUD" sound.
void upperCaseNames(const std::string& root);

// Adds what a power cut leaves on every channel: a normal recording whose index holds no
// frame beside a data file with one record, at a second of the session card's time.
void writeCutRecording(const std::string& root, int entryNumber, int startSecond);

// Adds a 3 s event on channel 1 recorded in London, outside the area of the Korean maps.
void writeEventAbroad(const std::string& root, int entryNumber, int startSecond);

}  // namespace dl::test
