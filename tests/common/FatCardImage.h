#pragma once
// Card images for the tests of the card tools: a sparse FAT32 image formatted the way the
// recorder's card is, and the damage a power cut can leave on it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/FatVolumeTools.h"
#include "platform/ProcessRunner.h"
#include "platform/RemovableCards.h"

namespace dl::test {

inline void runTool(const std::vector<std::string>& arguments) {
    ProcessResult result = runProcess(arguments);
    ASSERT_EQ(result.exitCode, 0) << arguments[0] << ": " << result.output;
}

// A 2200 MB sparse FAT32 image with 32 KB clusters.
inline void makeFatImage(const std::string& path, const std::string& label) {
    runTool({"truncate", "-s", "2200M", path});
    runTool({"mkfs.fat", "-F", "32", "-s", "64", "-n", label, path});
}

// A free-cluster count in the FSInfo sector (sector 1, byte 488) that does not match the
// FAT: fsck.fat reports it as an error and repairs it.
inline void spoilFreeCount(const std::string& image) {
    std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(512 + 488);
    const char wrongCount[4] = {0x39, 0x30, 0, 0};
    file.write(wrongCount, 4);
}

inline bool isCleanFat(const std::string& image) {
    return runProcess({"fsck.fat", "-n", image}).exitCode == 0;
}

// A card image (never mounted) after a power cut and an earlier repair: FOUND.000 (holding
// a file), FOUND.001, FSCK0000.REC, the recorder's CH1, and a wrong free-cluster count.
class DamagedCardImage {
  public:
    DamagedCardImage() : path_(dir_.file("card.img")) {
        makeFatImage(path_, "VAVEZARO3");
        runTool({"mmd", "-i", path_, "::/FOUND.000", "::/FOUND.001", "::/CH1"});
        writeFile(dir_.file("f.chk"), "fragment");
        runTool({"mcopy", "-i", path_, dir_.file("f.chk"), "::/FOUND.000/FILE0000.CHK"});
        runTool({"mcopy", "-i", path_, dir_.file("f.chk"), "::/FSCK0000.REC"});
        spoilFreeCount(path_);
    }
    const std::string& path() const { return path_; }
    bool clean() const { return isCleanFat(path_); }
    std::vector<std::string> rootNames() const {
        std::vector<std::string> names;
        for (const FatRootEntry& entry : fatImageRootEntries(path_))
            names.push_back(entry.name);
        return names;
    }
    RemovableCard card() const { return makeDirectCards(path_)->list().at(0); }

  private:
    TempDir dir_;
    std::string path_;
};

}  // namespace dl::test
