#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/FileSearch.h"
#include "platform/UserFolders.h"

namespace dl {

// The exclusive, non-blocking flock lasts as long as the descriptor, which the destructor closes;
// if the file cannot be opened, alreadyHeld stays false.
InstanceLock::InstanceLock(const std::string& name)
    : path_(joinPath(runtimeFolder(), name + ".lock")) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) alreadyHeld_ = true;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace dl
