#pragma once
// Logs of one fix per second for the KML tests: a track heading east from a start
// position, with chosen seconds left without a fix.

#include <set>
#include <vector>

#include "export/KmlDocument.h"

namespace dl::test {

struct TrackPlan {
    int64_t startMs = 1272855787000;  // 2010-05-03 12:03:07 in UTC+9
    int seconds = 60;
    std::set<int> secondsWithoutFix = {};
    float course = 90.0f;
};

std::vector<KmlFix> makeTrack(const TrackPlan& pairPlan);

}  // namespace dl::test
