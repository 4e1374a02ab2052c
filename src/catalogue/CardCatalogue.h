#pragma once
// The catalogue: the open card folder, its four lists and the recorder settings it reads
// from the card. What is loaded from it (and which drive is current) the viewer session
// keeps; the catalogue reaches it through LoadedContent.

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "app/LoadedKind.h"
#include "app/Prompts.h"
#include "app/ViewerSettings.h"
#include "catalogue/CatalogueScanner.h"
#include "catalogue/CatalogueView.h"
#include "platform/BlockDevices.h"

namespace dl {

// The values of the card's config/set.ini that the viewer uses.
struct CardSetIni {
    int carPulseType = -1;  // -1 not set, else 0..5
    std::array<int, 3> useChannel{1, 1, 1};
    // Why set.ini exists but cannot be used; the values above are then unknown.
    std::string problem;
};

// Reads section "SET" of root/config/set.ini; a pulse type outside -1..5 reads as -1.
CardSetIni readCardSetIni(const std::string& root);

// A chosen folder as the card folder: a trailing slash is dropped (but "/" stays).
std::string cardFolderFromChoice(const std::string& chosen);

// What opening the card did with damaged files, for the status bar: "Damaged files deleted
// (2): ch1/event/0007,….vdd, ch1/event/0007,….vdx", the same for those left on the card;
// empty when there were none. Paths are shown below the card folder, at most three of each.
std::string damagedFilesText(const DamagedFileReport& damaged, const std::string& cardFolder,
                             const LanguageTable& texts);
// The same with every path, one a line, for a message that can be read in full.
std::string damagedFilesMessage(const DamagedFileReport& damaged, const std::string& cardFolder,
                                const LanguageTable& texts);

// The viewer setting's choice for damaged files.
inline DamagedFiles damagedFilesOf(const ViewerSettings& settings) {
    return settings.keepDamagedFiles ? DamagedFiles::Keep : DamagedFiles::Delete;
}

class CardCatalogue {
  public:
    // loadedKind is the application's kind of loaded list.
    CardCatalogue(const LanguageTable& texts, CatalogueView& view, Prompts& prompts,
                  const BlockDevices& devices, const std::atomic<LoadedKind>& loadedKind);

    // Opens a chosen folder as the card: checks a removable card for crashed files first
    // (when asked to), validates and scans. A chosen folder without the recorder's tree is
    // refused with a message and changes nothing.
    void openCard(const std::string& chosenFolder, bool checkCrashedFiles);

    // True when root has the recorder's folder tree; tells the user when it holds no file.
    bool IsRecorderFolder(const std::string& root);
    // Rebuilds the four lists from the card folder.
    void ScanCatalogue();
    // Forgets every list, drive and log.
    void ClearCatalogue();
    // Makes a loaded drive current (-1 none); an index past the loaded drives is refused.
    void SetCurDriveInfo(int index);

    std::string GetCardFolder() const { return cardFolder_; }
    // No card is open any more (the card was removed).
    void forgetCardFolder() { cardFolder_.clear(); }
    const CatalogueLists& lists() const { return lists_; }
    // What opening the card does with files too short to hold a record. A folder that holds
    // a backup manifest is kept as it is whatever the choice.
    void setDamagedFiles(DamagedFiles damaged) { damagedPolicy_ = damaged; }
    // The files the last opening (crashed-file check and scan) deleted or left as damaged.
    const DamagedFileReport& damagedFiles() const { return damaged_; }
    const CardSetIni& setIni() const { return setIni_; }
    // Reads the card's set.ini again (after the device settings were saved).
    void reloadSetIni() { setIni_ = readCardSetIni(cardFolder_); }
    int carPulseType() const { return setIni_.carPulseType; }
    int useChannel(int channel) const { return setIni_.useChannel.at(size_t(channel)); }
    int currentDriveIndex() const { return loaded_ ? loaded_->currentDriveIndex() : -1; }

    void setLoadedContent(LoadedContent* loaded) { loaded_ = loaded; }
    // Replaces how normal files' index times are read (tests, benchmarks).
    void setIndexTimesReader(IndexTimesReader reader) { indexTimes_ = std::move(reader); }

  private:
    bool isOnRemovableDrive(const std::string& folder) const;
    DamagedFileReport checkCrashedFiles();

    const LanguageTable& texts_;
    CatalogueView& ui_;
    Prompts& prompts_;
    const BlockDevices& devices_;
    const std::atomic<LoadedKind>& loadedKind_;
    LoadedContent* loaded_ = nullptr;
    IndexTimesReader indexTimes_ = readIndexRecordTimes;

    std::string cardFolder_;
    CatalogueLists lists_;
    DamagedFiles damagedPolicy_ = DamagedFiles::Delete;
    DamagedFileReport damaged_;
    CardSetIni setIni_;
};

}  // namespace dl
