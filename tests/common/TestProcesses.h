#pragma once
// Programs the tests start beside themselves: in the background, or as a normal user.

#include <optional>
#include <string>
#include <vector>

#include "common/TestSupport.h"

namespace dl::test {

// A program started in the background (in a process group of its own, with environment
// entries "NAME=value" added) and stopped with SIGTERM when the object goes.
class Background {
  public:
    explicit Background(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment = {});
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

  private:
    int pid_ = -1;
};

// The unprivileged user the tests run programs as ("nobody").
inline constexpr int kNormalUserId = 65534;
// Words to put before a command so that it runs as that user; empty when the tests do not
// run as root.
std::string asNormalUserPrefix();
// Runs the current test again, alone, in a new process of this test program as that user,
// for what a normal user meets (a folder only root can read). Returns the child's run when
// this process is root; nullopt when it is not root, and the test is then that run.
std::optional<CommandResult> rerunAsNormalUser();

}  // namespace dl::test
