#include "control/CDlgViewerSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

namespace dl {

int deinterlaceIndexOf(int deInterlace) {
    return deInterlace >= 0 && deInterlace <= 3 ? deInterlace : 4;
}

int deinterlaceValueOf(int index) {
    return index >= 0 && index <= 3 ? index : kDeinterlaceAuto;
}

bool applyVideoQuality(ViewerSettings& settings, bool deblock, int deinterlaceIndex) {
    settings.deblock = deblock ? 1 : 0;
    settings.deInterlace = deinterlaceValueOf(deinterlaceIndex);
    bool wroteDeinterlace = settings.writeInt("SYSTEM", "DeInterlace", settings.deInterlace);
    bool wroteDeblock = settings.writeInt("SYSTEM", "Deblock", settings.deblock);
    return wroteDeinterlace && wroteDeblock;
}

int mapChoiceIndexOf(int mapType) {
    for (int i = 0; i < int(std::size(kMapTypeChoices)); ++i)
        if (kMapTypeChoices[i] == mapType) return i;
    return int(std::size(kMapTypeChoices)) - 1;
}

bool applyMapChoice(ViewerSettings& settings, int choiceIndex) {
    if (choiceIndex < 0 || choiceIndex >= int(std::size(kMapTypeChoices))) return false;
    settings.mapType = kMapTypeChoices[choiceIndex];
    return settings.writeInt("MAP", "MapType", settings.mapType);
}

CDlgViewerSetting::CDlgViewerSetting(const LanguageTable& texts, ViewerSettings& settings,
                                     QWidget* parent)
    : QDialog(parent), settings_(settings) {
    auto gui = [&](const char* key, const char* text) {
        return QString::fromStdString(texts.text("GUI", key, text));
    };
    setWindowTitle(gui("ViewerSetting", "Drivlook Setting"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(gui("VideoQuality", "Video Quality"), this);
    auto* form = new QFormLayout(group);
    deblock_ = new QCheckBox(gui("Deblocking", "Deblocking ( High CPU performance )"), group);
    deblock_->setChecked(settings.deblock != 0);
    deinterlace_ = new QComboBox(group);
    deinterlace_->addItems({gui("DeinterlaceNo", "Not use"), gui("DeinterlaceDrop", "Field drop"),
                            gui("DeinterlaceBlend", "Image blending"),
                            gui("DeinterlaceAreaInterpol", "Area based Interpolation"),
                            gui("DeinterlaceAuto", "Auto")});
    deinterlace_->setCurrentIndex(deinterlaceIndexOf(settings.deInterlace));
    form->addRow(deblock_);
    form->addRow(gui("Deinterlace", "Deinterlace"), deinterlace_);
    layout->addWidget(group);
    auto* mapGroup = new QGroupBox(gui("Map", "Map"), this);
    auto* mapForm = new QFormLayout(mapGroup);
    map_ = new QComboBox(mapGroup);
    map_->addItems({gui("MapGoogle", "Google"), gui("MapNaver", "Naver"),
                    gui("MapOpenStreetMap", "OpenStreetMap"), gui("MapNone", "None")});
    map_->setCurrentIndex(mapChoiceIndexOf(settings.mapType));
    mapForm->addRow(gui("MapType", "Map"), map_);
    layout->addWidget(mapGroup);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(gui("OK", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(gui("Cancel", "Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDlgViewerSetting::accept() {
    applyVideoQuality(settings_, deblock_->isChecked(), deinterlace_->currentIndex());
    applyMapChoice(settings_, map_->currentIndex());
    QDialog::accept();
}

}  // namespace dl
