#include "KmlFixtures.h"

namespace dl::test {

std::vector<KmlFix> makeTrack(const TrackSpec& pairSpec) {
    std::vector<KmlFix> fixes;
    for (int second = 0; second < pairSpec.seconds; ++second) {
        KmlFix fix;
        fix.timeMs = pairSpec.startMs + int64_t(second) * 1000;
        fix.valid = pairSpec.secondsWithoutFix.count(second) == 0;
        fix.latitude = 37.5 + second * 0.0001;
        fix.longitude = 127.0 + second * 0.0002;
        fix.speedKmh = 36.0f + float(second % 5);
        fix.course = pairSpec.course;
        fixes.push_back(fix);
    }
    return fixes;
}

}  // namespace dl::test
