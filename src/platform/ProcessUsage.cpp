#include "platform/ProcessUsage.h"

#include <sys/resource.h>
#include <time.h>

namespace dl {

double processCpuSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpuSeconds() {
    timespec spent{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent) != 0) return 0;
    return double(spent.tv_sec) + double(spent.tv_nsec) / 1e9;
}

std::optional<long> peakResidentKb() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
    return long(usage.ru_maxrss);  // KiB on Linux
}

}  // namespace dl
