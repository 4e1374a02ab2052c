#include "KmlFixtures.h"

namespace dl::test {

std::vector<KmlFix> makeTrack(const TrackSpec& spec) {
    std::vector<KmlFix> fixes;
    for (int second = 0; second < spec.seconds; ++second) {
        KmlFix fix;
        fix.timeMs = spec.startMs + int64_t(second) * 1000;
        fix.valid = spec.secondsWithoutFix.count(second) == 0;
        fix.latitude = 37.5 + second * 0.0001;
        fix.longitude = 127.0 + second * 0.0002;
        fix.speedKmh = 36.0f + float(second % 5);
        fix.course = spec.course;
        fixes.push_back(fix);
    }
    return fixes;
}

}  // namespace dl::test
