#pragma once
// Helpers shared by the tests: temporary folders, whole-file reads and writes, TZ, shell
// commands.

#include <string>

namespace dl::test {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }

  private:
    std::string path_;
};

std::string readFile(const std::string& path);
// Writes bytes, creating missing parent folders.
void writeFile(const std::string& path, const std::string& bytes);

// Quotes one argument for the shell.
std::string shellQuote(const std::string& argument);

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a shell command line (arguments already quoted) with no input and collects its
// output.
CommandResult runCommand(const std::string& commandLine);

// Sets TZ for the rest of the test binary (setenv + tzset).
void setTimeZone(const char* tz);

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();

  private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

// While it lives, files without read permission cannot be read by this thread even when the
// tests run as root (it drops the file-access override capabilities from the effective set).
class WithoutFileAccessOverride {
  public:
    WithoutFileAccessOverride();
    ~WithoutFileAccessOverride();
    WithoutFileAccessOverride(const WithoutFileAccessOverride&) = delete;
    WithoutFileAccessOverride& operator=(const WithoutFileAccessOverride&) = delete;

    // Words to put before a command so that the program it runs cannot override file
    // permissions either; empty when the tests do not run as root.
    static std::string commandPrefix();

  private:
    bool dropped_ = false;
};

}  // namespace dl::test
