#pragma once
// A lock file in the runtime folder stands for the named mutex that marks a running viewer.

#include <string>

namespace dl {

class InstanceLock {
  public:
    // Creates (or opens) the lock file "<runtime folder>/<name>.lock" and tries to lock it.
    explicit InstanceLock(const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when another process already held the lock (the mutex already existed).
    bool alreadyHeld() const { return alreadyHeld_; }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    bool alreadyHeld_ = false;
    std::string path_;
};

}  // namespace dl
