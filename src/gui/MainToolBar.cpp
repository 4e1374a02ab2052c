#include "gui/MainToolBar.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

#include "app/LanguageTable.h"
#include "gui/MainMenu.h"

namespace dl {

namespace {

struct ToolButtonPlan {
    const char* tipKey;   // section "ToolTip": the button's text and tool tip
    const char* tipText;  // its English default
    const char* menuKey;  // the menu item it triggers
};

const ToolButtonPlan kToolButtons[] = {
    {"Open", "Open", "FileSelectFolder"},
    {"SaveImage", "Save image", "ToolSaveJpg"},
    {"SaveAvi", "Save AVI", "ToolSaveAvi"},
    {"PrintImage", "Print image", "FilePrint"},
    {"GoogleEarth", "Convert to KML", "ToolConvertKml"},
    {"Backup", "Backup", "ToolBackup"},
    {"Redact", "Redact", "RedactDraw"},
    {"Setting", "Setup", "ToolSetting"},
    {"About", "About", "HelpVersion"},
};

}  // namespace

QToolBar* addMainToolBar(QMainWindow& window, const MainMenu& menu, const LanguageTable& texts) {
    auto* bar = window.addToolBar(QString::fromStdString(texts.text("GUI", "Tools", "Tools")));
    bar->setObjectName("mainToolBar");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const auto& tool : kToolButtons) {
        QAction* command = menu.action(tool.menuKey);
        if (!command) continue;
        const QString text =
            QString::fromStdString(texts.text("ToolTip", tool.tipKey, tool.tipText));
        QAction* button = bar->addAction(text);
        button->setObjectName(QString("tool") + tool.tipKey);
        // The menu item's shortcut, if any, is named in the tip.
        const QString keys = command->shortcut().toString(QKeySequence::NativeText);
        button->setToolTip(keys.isEmpty() ? text : text + " (" + keys + ")");
        QObject::connect(button, &QAction::triggered, command, &QAction::trigger);
        // A mode (drawing regions) shows whether it is on, whichever way it was switched.
        if (command->isCheckable()) {
            button->setCheckable(true);
            button->setChecked(command->isChecked());
            QObject::connect(command, &QAction::toggled, button, &QAction::setChecked);
        }
    }
    return bar;
}

}  // namespace dl
