#include "export/ReplacingFile.h"

#include <filesystem>
#include <system_error>

namespace dl {

ReplacingFile::ReplacingFile(std::string targetPath, uint64_t capacityBytes)
    : targetPath_(std::move(targetPath)),
      partialPath_(partialPathFor(targetPath_)),
      capacityBytes_(capacityBytes) {}

ReplacingFile::~ReplacingFile() {
    abandon();
}

std::string ReplacingFile::partialPathFor(const std::string& targetPath) {
    return targetPath + ".partial";
}

bool ReplacingFile::open() {
    abandon();
    file_ = std::fopen(partialPath_.c_str(), "wb");
    sizeBytes_ = 0;
    ok_ = file_ != nullptr;
    return ok_;
}

bool ReplacingFile::fail() {
    ok_ = false;
    return false;
}

bool ReplacingFile::write(const void* data, size_t size) {
    if (!ok_) return false;
    if (size > capacityBytes_ - sizeBytes_) return fail();
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) return fail();
    sizeBytes_ += size;
    return true;
}

bool ReplacingFile::patch(uint64_t offset, const void* data, size_t size) {
    if (!ok_) return false;
    if (offset + size > sizeBytes_) return fail();
    if (std::fseek(file_, long(offset), SEEK_SET) != 0) return fail();
    bool written = std::fwrite(data, 1, size, file_) == size;
    if (std::fseek(file_, 0, SEEK_END) != 0 || !written) return fail();
    return true;
}

bool ReplacingFile::commit() {
    if (file_ == nullptr) return false;
    bool good = ok_ && std::fflush(file_) == 0 && !std::ferror(file_);
    good = (std::fclose(file_) == 0) && good;
    file_ = nullptr;
    std::error_code error;
    if (good) std::filesystem::rename(partialPath_, targetPath_, error);
    if (!good || error) {
        std::filesystem::remove(partialPath_, error);
        ok_ = false;
        return false;
    }
    return true;
}

void ReplacingFile::abandon() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    ok_ = false;
    std::error_code error;
    std::filesystem::remove(partialPath_, error);
}

}  // namespace dl
