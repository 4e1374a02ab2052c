/*
 * Opens a card folder, scans it into the catalogue lists, reads the card's set.ini and reports
 * damaged files. openCard checks the chosen folder, runs the crashed-file check on removable
 * drives when asked, and then either scans through ScanCatalogue or clears everything and forgets
 * the folder. The check's damaged-file findings are placed ahead of the scan's. ScanCatalogue
 * clears first, runs CatalogueScanner with a progress adapter to the view, keeps the lists and
 * damage report it returns, and shows the lists. The text helpers turn a DamagedFileReport into a
 * short status line or a full message.
 */
#include "catalogue/CardCatalogue.h"

#include <algorithm>
#include <cstdint>

#include "catalogue/CardFolder.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/Trace.h"

namespace dl {
namespace {

const TextRef kInvalidCardFolder{"Message", "InvalidSDFolder", "Invalid drive recorder folder."};

// Forwards the scan's progress to the file list window's progress window.
class UiScanProgress : public ScanProgress {
  public:
    // Holds the view by reference, so it must not outlive it; ScanCatalogue keeps one on its stack
    // for the length of the scan.
    UiScanProgress(CatalogueView& ui, std::string caption)
        : ui_(ui), caption_(std::move(caption)) {}
    void start(int total) override { ui_.showScanProgress(caption_, total); }
    void setPosition(int position) override { ui_.setScanProgressPos(position); }

  private:
    CatalogueView& ui_;
    std::string caption_;
};

// False when the sub-folder is missing, as well as when it holds no file with the extension.
bool hasFiles(const std::string& root, const std::string& relative, const std::string& extension) {
    auto folder = cardFolder(root, relative);
    return folder && !FolderListing(*folder).filesWithExtension(extension).empty();
}

// Only the first "$$$" is replaced with the count; a text without it comes back unchanged.
std::string withCount(std::string text, size_t count) {
    size_t mark = text.find("$$$");
    if (mark != std::string::npos) text.replace(mark, 3, std::to_string(count));
    return text;
}

// The path below the card folder.
std::string belowCard(std::string path, const std::string& cardFolder) {
    // The prefix and one following character are cut only when the path is longer than both, so
    // the card folder itself, or a path that does not start with it, comes back unchanged.
    if (path.size() > cardFolder.size() + 1 && path.compare(0, cardFolder.size(), cardFolder) == 0)
        path.erase(0, cardFolder.size() + 1);
    return path;
}

// At most `shown` paths joined by separator, "..." standing for the rest.
std::string joinedPaths(const std::vector<std::string>& paths, const std::string& cardFolder,
                        size_t shown, const char* separator) {
    std::string text;
    for (size_t i = 0; i < paths.size() && i < shown; ++i)
        text += (i ? separator : "") + belowCard(paths[i], cardFolder);
    // With shown at 3 and five paths, the first three are joined and then the separator and "..."
    // follow; with SIZE_MAX nothing is cut.
    return paths.size() > shown ? text + separator + "..." : text;
}

// The report's parts: each heading with its count and its paths.
std::string damagedText(const DamagedFileReport& damaged, const std::string& cardFolder,
                        const LanguageTable& texts, size_t shown, const char* partSeparator,
                        const char* headingEnd, const char* separator) {
    std::string text;
    // Skips an empty list and puts partSeparator only between parts, so a report without damaged
    // files gives an empty string.
    auto add = [&](const std::vector<std::string>& paths, const char* key, const char* fallback) {
        if (paths.empty()) return;
        if (!text.empty()) text += partSeparator;
        text += withCount(texts.text("Message", key, fallback), paths.size()) + headingEnd +
                joinedPaths(paths, cardFolder, shown, separator);
    };
    add(damaged.deleted, "DamagedFilesDeleted", "Damaged files deleted ($$$)");
    add(damaged.left, "DamagedFilesLeft", "Damaged files left on the card ($$$)");
    return text;
}

}  // namespace

std::string damagedFilesText(const DamagedFileReport& damaged, const std::string& cardFolder,
                             const LanguageTable& texts) {
    // Status-bar form: at most three paths per part, with all parts on one line.
    return damagedText(damaged, cardFolder, texts, 3, "; ", ": ", ", ");
}

std::string damagedFilesMessage(const DamagedFileReport& damaged, const std::string& cardFolder,
                                const LanguageTable& texts) {
    // Message form: every path on its own line, and a blank line between the two parts.
    return damagedText(damaged, cardFolder, texts, SIZE_MAX, "\n\n", ":\n", "\n");
}

// Without set.ini the defaults stay (pulse type -1, every channel 1) and no problem is recorded; a
// file that cannot be used also keeps the defaults but records why.
CardSetIni readCardSetIni(const std::string& root) {
    CardSetIni values;
    auto path = cardFile(root, "config/set.ini");
    if (!path) return values;
    ProfileFile file = ProfileFile::load(*path);
    if (std::string reason = file.unusableReason("SET"); !reason.empty()) {
        values.problem = "cannot read config/" + fileNameOf(*path) + ": " + reason;
        DL_TRACE("%s", values.problem.c_str());
        return values;
    }
    values.carPulseType = file.getInt("SET", "CARPULSETYPE", -1);
    if (values.carPulseType < -1 || values.carPulseType > 5) values.carPulseType = -1;
    // Keys USECHANNEL1..USECHANNEL3 fill slots 0..2, and a missing key reads as 1.
    for (int channel = 0; channel < 3; ++channel)
        values.useChannel[size_t(channel)] =
            file.getInt("SET", "USECHANNEL" + std::to_string(channel + 1), 1);
    return values;
}

std::string cardFolderFromChoice(const std::string& chosen) {
    std::string folder = chosen;
    // Drops every trailing slash but leaves a lone "/", so "/mnt/sd//" becomes "/mnt/sd".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

CardCatalogue::CardCatalogue(const LanguageTable& texts, CatalogueView& view, Prompts& prompts,
                             const BlockDevices& devices, const std::atomic<LoadedKind>& loadedKind)
    : texts_(texts), ui_(view), prompts_(prompts), devices_(devices), loadedKind_(loadedKind) {}

void CardCatalogue::openCard(const std::string& chosenFolder, bool checkCrashed) {
    if (!chosenFolder.empty()) {
        const std::string chosen = cardFolderFromChoice(chosenFolder);
        // Another folder that is not a card is refused before anything is let go: the card
        // that is open, its lists and what is loaded stay as they are.
        if (chosen != cardFolder_ && !hasRecorderFolders(chosen)) {
            prompts_.tell(Tone::Warning, kAppTitle, kInvalidCardFolder);
            return;
        }
        cardFolder_ = chosen;
    }
    DamagedFileReport crashCheckDamage;
    // The check runs before the scan, so files it deleted are already gone when the scan lists the
    // card.
    if (checkCrashed && isOnRemovableDrive(cardFolder_)) crashCheckDamage = checkCrashedFiles();
    if (IsRecorderFolder(cardFolder_)) {
        ScanCatalogue();
        // The check's findings first; a file both left alone is named once.
        std::erase_if(damaged_.left, [&crashCheckDamage](const std::string& path) {
            return std::find(crashCheckDamage.left.begin(), crashCheckDamage.left.end(), path) !=
                   crashCheckDamage.left.end();
        });
        for (auto [from, to] : {std::pair{&crashCheckDamage.deleted, &damaged_.deleted},
                                std::pair{&crashCheckDamage.left, &damaged_.left}})
            to->insert(to->begin(), from->begin(), from->end());
        return;
    }
    // Reached when reopening the current folder (an empty choice, or the same one) finds it no
    // longer holds the recorder tree: lists and loaded content are cleared and the folder is
    // forgotten before the warning.
    ClearCatalogue();
    cardFolder_.clear();
    prompts_.tell(Tone::Warning, kAppTitle, kInvalidCardFolder);
}

bool CardCatalogue::isOnRemovableDrive(const std::string& folder) const {
    auto volume = devices_.volumeOf(folder);
    return volume && volume->removable;
}

// The wait cursor covers only the check itself; the check-disk question comes afterwards, and the
// damaged files are returned whether or not the user runs it.
DamagedFileReport CardCatalogue::checkCrashedFiles() {
    ui_.setWaitCursor(true);
    DL_TRACE("Check Crashed File in SD Card");
    CrashCheckResult check =
        ui_.runCrashedFileCheck(cardFolder_, damagedFilesFor(cardFolder_, damagedPolicy_));
    ui_.setWaitCursor(false);
    DL_TRACE("End of check");
    if (check.crashFound &&
        prompts_.ask(Buttons::OkCancel, kAppTitle,
                     TextRef{"Message", "RunCheckDisk",
                             "Crashed files are detected in sd card. do you want to run "
                             "checkdisk ?"}) == Answer::Ok)
        ui_.runCheckDisk(cardFolder_);
    return std::move(check.damaged);
}

bool CardCatalogue::IsRecorderFolder(const std::string& root) {
    if (!hasRecorderFolders(root)) return false;
    // A folder with the recorder tree but none of these files still counts as a recorder folder;
    // the user is only told that it holds no recording.
    if (!hasFiles(root, "ch1/event", ".vdd") && !hasFiles(root, "ch1/normal", ".vdd") &&
        !hasFiles(root, "memo", ".jpg") && !hasFiles(root, "log", ".log"))
        prompts_.tell(Tone::Information, kAppTitle,
                      TextRef{"Message", "NoRecordFile", "No recorded file."});
    return true;
}

// Clears first, so the previous card's lists never mix with the new scan; set.ini is read after
// the scan, and the lists are shown last, starting at the list that firstShownList picks.
void CardCatalogue::ScanCatalogue() {
    ClearCatalogue();
    ui_.setWaitCursor(true);
    UiScanProgress progress(ui_, texts_.text("ToolTip", "Open", "Open"));
    CatalogueScanResult result =
        CatalogueScanner(texts_, indexTimes_)
            .scan(cardFolder_, &progress, damagedFilesFor(cardFolder_, damagedPolicy_));
    lists_ = std::move(result.lists);
    damaged_ = std::move(result.damaged);
    ui_.setWaitCursor(false);
    ui_.hideScanProgress(texts_.text("GUI", "EventFileLoad", "EVENT File Loading"));
    setIni_ = readCardSetIni(cardFolder_);
    ui_.showLists(lists_, lists_.firstShownList());
}

void CardCatalogue::ClearCatalogue() {
    lists_ = CatalogueLists();
    damaged_ = {};
    // Loaded content is emptied before the views are cleared, and the empty lists are then shown
    // with the Event list current.
    if (loaded_) loaded_->destroyAll();
    ui_.clearViews();
    ui_.showLists(lists_, CatalogueList::Event);
    SetCurDriveInfo(-1);
}

void CardCatalogue::SetCurDriveInfo(int index) {
    if (!loaded_) return;
    // Only the upper bound is checked here; every negative index is passed on as -1, meaning no
    // drive.
    if (index >= loaded_->driveCount()) {
        DL_TRACE("Fail to SetCurDriveInfo() : over index");
        return;
    }
    loaded_->selectDrive(index < 0 ? -1 : index);
}

}  // namespace dl
