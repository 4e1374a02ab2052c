#pragma once
// A sample card in a temporary folder, with helpers for the small mutations the catalogue
// tests make, and a screen stand-in that records what the catalogue shows.

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/CatalogueView.h"
#include "common/TestSupport.h"
#include "platform/BlockDevices.h"
#include "samplecard/SampleCard.h"
#include "support/ScriptedPrompts.h"

namespace dl::test {

class SampleCard {
  public:
    explicit SampleCard(const samplecard::SampleCardOptions& options = {});

    const std::string& root() const { return root_; }
    const samplecard::CardPlan& plan() const { return plan_; }
    std::string folder(const std::string& relative) const { return root_ + "/" + relative; }
    // The one file of entry number in folder with the extension ("ch1/event", 4, ".vdd").
    std::string entryFile(const std::string& relative, int number,
                          const std::string& extension) const;
    // Every file with the extension in folder, sorted.
    std::vector<std::string> files(const std::string& relative, const std::string& extension) const;

    void removeFolder(const std::string& relative) const;
    void emptyFolder(const std::string& relative) const;
    void truncateTo(const std::string& path, size_t bytes) const;
    void setByte(const std::string& path, size_t offset, uint8_t value) const;

  private:
    TempDir dir_;
    std::string root_;
    samplecard::CardPlan plan_;
};

// Records what the catalogue shows; the crashed-file check finds what it is told.
class RecordingUi : public CatalogueView {
  public:
    CrashCheckResult runCrashedFileCheck(const std::string&, DamagedFiles) override {
        ++crashChecks;
        CrashCheckResult result;
        result.crashFound = crashFound;
        return result;
    }
    void runCheckDisk(const std::string&) override { ++checkDisks; }
    void showLists(const CatalogueLists&, CatalogueList tab) override { shownTab = tab; }

    bool crashFound = false;
    int crashChecks = 0, checkDisks = 0;
    CatalogueList shownTab = CatalogueList::Event;
};

// Reports every folder as lying on one volume.
class FixedDevices : public BlockDevices {
  public:
    explicit FixedDevices(bool removable) { volume_.removable = removable; }
    std::optional<MountedVolume> volumeOf(const std::string&) const override { return volume_; }

  private:
    MountedVolume volume_{"/dev/sdz1", "/media/card", "vfat", false, false};
};

std::vector<std::string> fileNames(const std::vector<std::string>& paths);

// The default sample card with a second log a minute after the first one ends, written
// into root (the load flows' card); false when a write failed.
bool writeTwoLogCard(const std::string& root);

}  // namespace dl::test
