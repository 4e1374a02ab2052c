/*
 * Writes one fuzzer input as an index file and a data file named like a card recording, inside a
 * temporary card folder that is made once per process and removed at exit. writePairFiles splits
 * the input by its three-byte header and returns both paths. Each call reuses the same names, so
 * it replaces the previous input's files.
 */
#include "FuzzFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>

#include "platform/UserFolders.h"

namespace dl::fuzz {

namespace {

// A private card folder, removed when the fuzzer exits.
class CardFolder {
  public:
    CardFolder() {
        // A random suffix keeps separate fuzzer processes from sharing one folder.
        std::string name = "drivlook-fuzz-" + std::to_string(std::random_device{}());
        path_ = (std::filesystem::temp_directory_path() / name).string();
    }
    ~CardFolder() {
        // The error_code overload keeps a failed removal at exit from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const std::string& cardRoot() {
    // This function-local static is built on first use and destroyed at program exit, which
    // removes the folder.
    static CardFolder folder;
    return folder.path();
}

void writeBytes(const std::string& path, std::string_view bytes) {
    // Truncation keeps bytes of a longer earlier input from remaining.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

PairFiles writePairFiles(const uint8_t* data, size_t size, const char* indexExtension,
                         const char* dataExtension) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    uint8_t mode = size > 0 ? data[0] : 0;
    // The index length is 16-bit little-endian; for example bytes 0x10, 0x01 give 272. Inputs of
    // two bytes or fewer give 0.
    size_t indexLength = size > 2 ? size_t(data[1] | data[2] << 8) : 0;
    input.remove_prefix(std::min<size_t>(3, input.size()));
    // The clamp gives the index everything that is left if the length claims more; the data file
    // is then empty.
    indexLength = std::min(indexLength, input.size());

    std::string folder = cardRoot() + ((mode & 2) ? "/ch2/normal" : "/ch1/event");
    makeFolders(folder);
    PairFiles files;
    std::string base = folder + "/0001,2012.05.01.10.20.30";
    files.indexPath = base + indexExtension;
    files.dataPath = base + dataExtension;
    std::error_code ignored;
    // The old index is removed first, so with bit 0 set no index from an earlier input remains.
    std::filesystem::remove(files.indexPath, ignored);
    if (!(mode & 1)) writeBytes(files.indexPath, input.substr(0, indexLength));
    writeBytes(files.dataPath, input.substr(indexLength));
    return files;
}

}  // namespace dl::fuzz
