/*
 * Implements the shared test helpers: a self-removing temporary folder, whole-file reads and
 * writes, shell quoting, and shell commands whose output is captured through files in a scratch
 * TempDir. It also provides scoped environment variables and a guard that removes from this thread
 * the root capabilities that bypass file permissions.
 */
#include "common/TestSupport.h"

#include <linux/capability.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dl::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "drivlook-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so pattern ends up holding the created folder's name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // Tests may drop write permission to simulate read-only cards; give it back first.
    for (auto& entry : std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, error))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    // Every step takes an error_code, so the destructor never throws.
    std::filesystem::remove_all(path_, error);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string shellQuote(const std::string& argument) {
    std::string quoted = "'";
    // Each single quote becomes '\'' (close, escaped quote, reopen), so it's is written as
    // 'it'\''s'.
    for (char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CommandResult runCommand(const std::string& commandLine) {
    TempDir scratch;
    // Output goes to two files rather than a pipe; stdin from /dev/null keeps the command from
    // waiting for input.
    const std::string command =
        commandLine + " >" + scratch.file("out") + " 2>" + scratch.file("err") + " </dev/null";
    const int status = std::system(command.c_str());
    CommandResult result;
    // A command ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(scratch.file("out"));
    result.err = readFile(scratch.file("err"));
    return result;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void setTimeZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) {
        old_ = old;
        hadOld_ = true;
    }
    // A null value unsets the variable; the destructor puts back the old value, or unsets it if
    // there was none.
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (hadOld_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

namespace {

// Both capability numbers are below 32, so the mask fits the first word of the capability data.
constexpr unsigned kFileAccessCapabilities = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool setEffectiveFileAccess(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    // Turning the override on adds back only what the permitted set holds; capset changes only the
    // calling thread.
    if (on)
        data[0].effective |= kFileAccessCapabilities & data[0].permitted;
    else
        data[0].effective &= ~kFileAccessCapabilities;
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

WithoutFileAccessOverride::WithoutFileAccessOverride() {
    if (::geteuid() == 0) dropped_ = setEffectiveFileAccess(false);
}

WithoutFileAccessOverride::~WithoutFileAccessOverride() {
    if (dropped_) setEffectiveFileAccess(true);
}

std::string WithoutFileAccessOverride::commandPrefix() {
    if (::geteuid() != 0) return {};
    // Taking them out of the bounding and inheritable sets keeps the started program from gaining
    // them back.
    return "setpriv --bounding-set=-dac_override,-dac_read_search "
           "--inh-caps=-dac_override,-dac_read_search";
}

}  // namespace dl::test
