#pragma once
// The viewer settings dialog: deblocking and the de-interlace method, stored in the viewer
// settings (section "SYSTEM"); the map page and the offline map file (section "MAP"); what
// opening a card does with damaged files ("SYSTEM").

#include <QDialog>

#include "app/LanguageTable.h"
#include "app/Prompts.h"
#include "app/ViewerSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace dl {

inline constexpr int kDeinterlaceAuto = 99;
// The list position of a DeInterlace value (0..3 as they are, 99 and anything else "Auto").
int deinterlaceIndexOf(int deInterlace);
// The DeInterlace value of a list position: 0..3, or 99 for the last entry ("Auto").
int deinterlaceValueOf(int index);

// Stores the choice in the settings and writes Deblock and DeInterlace of section "SYSTEM".
bool applyVideoQuality(ViewerSettings& settings, bool deblock, int deinterlaceIndex);

// The map choices of the dialog in list order and their MapType values: Google 1, Naver 2,
// OpenStreetMap 5, none 4 (the server then sends no page).
inline constexpr int kMapTypeChoices[] = {1, 2, 5, 4};
// The list position of a MapType value (any value without a page is "none").
int mapChoiceIndexOf(int mapType);
// Stores the map choice in the settings and writes MapType of section "MAP"; the map
// follows it from the next start.
bool applyMapChoice(ViewerSettings& settings, int choiceIndex);

// What the dialog says about an offline map file: its zoom range and format, or why it
// cannot be used; empty for no file.
std::string describeOfflineMap(const std::string& path, bool& usable);

// Stores the evidence choices and writes KeepDamagedFiles of section "SYSTEM".
bool applyEvidenceChoices(ViewerSettings& settings, bool keepDamagedFiles);

class CDlgViewerSetting : public QDialog {
    Q_OBJECT
  public:
    // prompts: where the offline map file is chosen.
    CDlgViewerSetting(const LanguageTable& texts, ViewerSettings& settings, Prompts& prompts,
                      QWidget* parent = nullptr);

    QCheckBox* deblockBox() const { return deblock_; }
    QComboBox* deinterlaceList() const { return deinterlace_; }
    QComboBox* mapList() const { return map_; }
    QLineEdit* offlineMapEdit() const { return offlineMap_; }
    QLabel* offlineMapStatus() const { return offlineMapStatus_; }
    QCheckBox* keepDamagedBox() const { return keepDamaged_; }

    // Stores the choices; an offline map file that cannot be used keeps the dialog open
    // with the reason shown under it.
    void accept() override;

  private:
    void addMapGroup(const LanguageTable& texts);
    void addEvidenceGroup(const LanguageTable& texts);
    void chooseOfflineMap();
    bool showOfflineMapStatus();

    ViewerSettings& settings_;
    Prompts& prompts_;
    QCheckBox* deblock_;
    QComboBox* deinterlace_;
    QComboBox* map_;
    QLineEdit* offlineMap_;
    QLabel* offlineMapStatus_;
    QCheckBox* keepDamaged_ = nullptr;
};

}  // namespace dl
