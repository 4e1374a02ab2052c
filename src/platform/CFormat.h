#pragma once
// printf-style formatting in the C locale, whatever locale the process runs in. The viewer's
// application object takes the locale from the environment, so plain printf would write
// "40,765603" under de_DE; files we write and stamps we draw always use a decimal point.

#include <cstdarg>
#include <string>

namespace dl {

std::string formatC(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// Switches the calling thread to the C locale while it lives (libraries that format numbers
// with printf, such as libx264 writing its settings into the stream, then do the same
// under every locale).
class ThreadCLocale {
  public:
    ThreadCLocale();
    ~ThreadCLocale();
    ThreadCLocale(const ThreadCLocale&) = delete;
    ThreadCLocale& operator=(const ThreadCLocale&) = delete;

  private:
    void* previous_;
};
std::string vformatC(const char* pattern, va_list arguments);

}  // namespace dl
