#pragma once
// Qt's application object for the commands that need one (Qt SQL loads its drivers as
// plugins through it), made only when none exists and removed with the scope.

#include <memory>

namespace dl::cli {

class QtApplicationScope {
  public:
    QtApplicationScope();
    ~QtApplicationScope();
    QtApplicationScope(const QtApplicationScope&) = delete;
    QtApplicationScope& operator=(const QtApplicationScope&) = delete;

  private:
    struct Application;
    std::unique_ptr<Application> application_;
};

}  // namespace dl::cli
