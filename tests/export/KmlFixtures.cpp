/*
 * Builds a track of one fix per second from startMs; each second moves the position by fixed
 * steps, cycles the speed through five values and marks the listed seconds invalid.
 */
#include "KmlFixtures.h"

namespace dl::test {

std::vector<KmlFix> makeTrack(const TrackPlan& pairPlan) {
    std::vector<KmlFix> fixes;
    for (int second = 0; second < pairPlan.seconds; ++second) {
        KmlFix fix;
        fix.timeMs = pairPlan.startMs + int64_t(second) * 1000;
        fix.valid = pairPlan.secondsWithoutFix.count(second) == 0;
        fix.latitude = 37.5 + second * 0.0001;
        fix.longitude = 127.0 + second * 0.0002;
        fix.speedKmh = 36.0f + float(second % 5);
        fix.course = pairPlan.course;
        fixes.push_back(fix);
    }
    return fixes;
}

}  // namespace dl::test
