#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/FileSearch.h"

namespace dl {
namespace {

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool copyContents(int from, int to) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(to, buffer.data(), size_t(n))) return false;
    }
}

}  // namespace

bool copyFileAtomically(const std::string& source, const std::string& target) {
    if (!isRegularFile(source)) return false;  // never a FIFO or device in a card's place
    int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (from < 0) return false;
    std::string temporary = target + ".XXXXXX";
    int to = ::mkstemp(temporary.data());
    if (to < 0) {
        ::close(from);
        return false;
    }
    ::fchmod(to, 0644);
    bool ok = copyContents(from, to);
    ok = ::fsync(to) == 0 && ok;
    ok = ::close(to) == 0 && ok;
    ::close(from);
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace dl
