#pragma once
// The play clock's state with the recorder's numbers (the command line takes and shows the
// number): 1 stopped or paused; 2..7 forward and 8..13 backward, each at six speeds from
// half speed over normal speed to sixteen times.

#include <optional>

#include "codec/PlayPace.h"

namespace dl {

enum class PlayState {
    Stopped = 1,
    ForwardHalf = 2,
    Forward = 3,
    Forward2x = 4,
    Forward4x = 5,
    Forward8x = 6,
    Forward16x = 7,
    BackwardHalf = 8,
    Backward = 9,
    Backward2x = 10,
    Backward4x = 11,
    Backward8x = 12,
    Backward16x = 13,
};

inline bool isForward(PlayState state) {
    return state >= PlayState::ForwardHalf && state <= PlayState::Forward16x;
}

inline bool isBackward(PlayState state) {
    return state >= PlayState::BackwardHalf && state <= PlayState::Backward16x;
}

// The speed step in either direction: 1 half speed, 2 normal, 3 twice, 4 four times,
// 5 eight times, 6 sixteen times; 0 stopped.
inline int speed(PlayState state) {
    const int number = int(state);
    if (isBackward(state)) return number - int(PlayState::Backward16x) + 6;
    if (isForward(state)) return number - int(PlayState::Forward16x) + 6;
    return 0;
}

// The pace the picture filters follow: the fields are blended at normal speed forward, at
// twice speed forward and at the fastest speed either way; deblocking is left to the
// setting at normal speed forward and at the fastest speed, where decoding time counts.
inline PlayPace playPaceOf(PlayState state) {
    const bool fastest = speed(state) == 6;
    return {.blendFields = fastest || state == PlayState::Forward || state == PlayState::Forward2x,
            .deblockOnlyBySetting = fastest || state == PlayState::Forward};
}

// The state of a recorder number; none outside 1..13.
inline std::optional<PlayState> playStateOf(int number) {
    if (number < int(PlayState::Stopped) || number > int(PlayState::Backward16x)) return {};
    return PlayState(number);
}

}  // namespace dl
