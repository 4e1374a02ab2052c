/*
 * Reads this process's resource use from getrusage, the calling thread's CPU clock and
 * /proc/self/task. It also names threads so that cpuSecondsByThreadName can group their time. Each
 * reader gives 0, none or an empty map when its source fails.
 */
#include "platform/ProcessUsage.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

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

void nameThisThread(const std::string& name) {
    // The kernel keeps at most 15 bytes plus the terminating NUL and refuses longer names, so the
    // name is cut first.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

std::map<std::string, double> cpuSecondsByThreadName() {
    std::map<std::string, double> seconds;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return seconds;
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    while (dirent* entry = readdir(tasks)) {
        // Skips "." and "..".
        if (entry->d_name[0] == '.') continue;
        const std::string folder = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream stat(folder + "/stat");
        std::string text;
        if (!std::getline(stat, text)) continue;
        // The name in the stat line may hold spaces: the fields follow its closing bracket.
        const size_t open = text.find('(');
        const size_t close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        // close + 2 skips the bracket and the space after it, so the stream starts at field 3, the
        // state. The loop consumes fields 3 to 13, leaving utime and stime (fields 14 and 15) to
        // be read next.
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 13; ++i)
            fields >> field;
        long long user = 0, system = 0;
        if (!(fields >> user >> system)) continue;
        // Both counts are clock ticks, so 250 ticks at 100 per second add 2.5 s. Threads that
        // share a name add into one entry.
        seconds[text.substr(open + 1, close - open - 1)] += double(user + system) / ticksPerSecond;
    }
    closedir(tasks);
    return seconds;
}

}  // namespace dl
