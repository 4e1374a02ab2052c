#pragma once
// What the picture filters take from the play clock. The player maps its own play state to
// this (the codec knows nothing of play commands): while the pictures go by at normal
// speed or faster the automatic de-interlacer blends the two fields instead of combing them
// out, and at the paces where decoding time counts most deblocking is left to the Deblock
// setting alone.

namespace dl {

struct PlayPace {
    bool blendFields = false;           // DeInterlace 99 picks blending over comb-adaptive
    bool deblockOnlyBySetting = false;  // Deblock 0 then means no deblocking
    bool operator==(const PlayPace&) const = default;
};

// Stopped or paused: combed fields are found and mended, and pictures are deblocked.
inline constexpr PlayPace kStillPace{};

// Where the pace comes from. Implementations may be read from a decoding thread.
class PlayPaceSource {
  public:
    virtual ~PlayPaceSource() = default;
    virtual PlayPace playPace() const = 0;
};

}  // namespace dl
