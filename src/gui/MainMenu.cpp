/*
 * Builds the main menu bar from a static table of top menus, each a flat list of entries in which
 * a Submenu entry opens a nested menu that lasts until its matching End. The constructor walks
 * this table with a stack of open menus, takes each text from the language table's "PullDownMenu"
 * section with the table's text as the default, and records every item and submenu action by key
 * for action(). itemKeys walks the same table, so its keys come in the same order as the built
 * menu. giveMissingMnemonics is a separate pass that adds an '&' to texts that have none.
 */
#include "gui/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <set>
#include <vector>

namespace dl {

namespace {

// One entry of a menu: an item, a submenu (items until the matching End) or a separator.
enum class EntryKind { Item, Submenu, End, Separator };

// For End and Separator entries the plan is value-initialized, so its pointers are null; only Item
// and Submenu entries have their plan read.
struct MenuEntry {
    EntryKind kind;
    MenuItemPlan item;
};

struct TopMenu {
    const char* titleKey;  // "MenuFile" ...: the default text is "&File" ...
    std::vector<MenuEntry> entries;
};

// Empty strings mean no shortcut and no hint; the constructor tests their first character to
// decide.
MenuEntry item(const char* key, const char* text, const char* shortcut = "",
               const char* hint = "") {
    return {EntryKind::Item, {key, text, shortcut, hint}};
}
// The entries after it, up to the matching end(), go into the new menu.
MenuEntry submenu(const char* key, const char* text) {
    return {EntryKind::Submenu, {key, text, "", ""}};
}
MenuEntry end() {
    return {EntryKind::End, {}};
}
MenuEntry separator() {
    return {EntryKind::Separator, {}};
}

// Built once on first use and shared by the constructor and itemKeys. Each submenu is closed by an
// end() inside the same top menu: in View, "ViewLayout" opens, "ViewLayoutSingle" opens inside it,
// the first end() closes the single-view menu and the second closes Layout, so "ViewCameraLayout"
// lands back in View.
const std::vector<TopMenu>& menuTable() {
    static const std::vector<TopMenu> table = {
        {"MenuFile",
         {item("FileSelectFolder", "Select Data Folder(&O)", "Ctrl+O"), submenu("FileLoad", "Load"),
          item("FileLoadEvent", "Event(&E)"), item("FileLoadNormal", "Normal(&N)"),
          item("FileLoadMemo", "Memo(&M)"), item("FileLoadLog", "Log(&L)"), end(),
          item("FileList", "Display File List(&F)"), separator(),
          item("FilePrint", "Print(&P)", "Ctrl+P"), item("FileConvertGpx", "Convert to GPX(&G)"),
          item("FileConvertCsv", "Convert to CSV(&V)"),
          item("FileEvidencePack", "&Evidence pack\u2026"),
          item("FileViewerSetting", "Drivlook Setting(&S)"), separator(),
          item("FileExit", "Exit(&X)", "Ctrl+Q")}},
        {"MenuEdit",
         {item("EditSelectAll", "Select All(&S)", "Ctrl+A"),
          item("EditUnselectAll", "Unselect All(&U)", "Ctrl+Shift+A")}},
        {"MenuView",
         {submenu("ViewLayout", "Layout"), submenu("ViewLayoutSingle", "Single view(&S)"),
          item("ViewLayoutSingle1", "Front view(&F)", "Ctrl+2"),
          item("ViewLayoutSingle2", "Interior view(&I)", "Ctrl+3"),
          item("ViewLayoutSingle3", "Rear view(&R)", "Ctrl+4"), end(),
          item("ViewLayoutThumb", "Thumbnail view(&D)", "Ctrl+5"),
          item("ViewLayoutQuad", "Quad view(&Q)", "Ctrl+1"), end(),
          item("ViewCameraLayout", "Camera Layout...(&C)"),
          submenu("ViewGSgraph", "G-Sensor Graph"), item("ViewGSgraphScale1", "Scale 1(&1)"),
          item("ViewGSgraphScale2", "Scale 2(&2)"), item("ViewGSgraphScale3", "Scale 3(&3)"),
          item("ViewGSgraphScale4", "Scale 4(&4)"), end(),
          item("ViewGauges", "Gauges(&A)", "Ctrl+G")}},
        {"MenuPlay",
         {item("PlayPlay", "Play(&Y)", "", "Space"),
          item("PlayFastPlay", "Fast Play(&A)", "Ctrl+Right"),
          item("PlayNextFrame", "Next Frame(&N)", "", "Right"),
          item("PlayReversePlay", "Reverse Play(&B)"),
          item("PlayPreviousFrame", "Previous Frame(&P)", "", "Left"),
          item("PlayFastReverse", "Fast Reverse Play(&R)", "Ctrl+Left"),
          item("PlayStop", "Stop(&S)"), item("PlaySkipParked", "Skip parked stretches(&K)"),
          separator(), item("VolumeDown", "Volume Down(&-)", "Ctrl+Down"),
          item("VolumeUp", "Volume Up(&+)", "Ctrl+Up"), item("VolumeMute", "Mute(&M)", "Ctrl+M")}},
        {"MenuTool",
         {item("ToolSetting", "Device Setting(&D)"),
          item("ToolSdInit", "SD Initialize(&S)"),
          item("ToolTestCard", "Test Card(&C)"),
          separator(),
          item("ToolSaveAvi", "Save AVI(&T)", "Ctrl+Shift+S"),
          item("ToolSaveJpg", "Save Jpeg(&J)", "Ctrl+S"),
          item("ToolConvertKml", "Google File(&L)", "Ctrl+K"),
          item("ToolExportTicked", "Export Ticked...(&E)", "Ctrl+E"),
          item("ToolBackup", "Backup(&B)", "Ctrl+B"),
          separator(),
          submenu("ToolRedact", "Redact(&R)"),
          item("RedactDraw", "Draw Regions(&D)", "Ctrl+R"),
          item("RedactBox", "Box(&B)"),
          item("RedactEllipse", "Ellipse(&E)"),
          separator(),
          item("RedactEnd", "End Here(&H)"),
          item("RedactDelete", "Delete Region(&L)", "Del"),
          separator(),
          item("RedactFind", "Find faces and plates(&F)"),
          item("RedactOpen", "Open Regions(&O)"),
          item("RedactSave", "Save Regions(&S)"),
          end()}},
        {"MenuHelp",
         {item("HelpHelp", "Help(&H)", "F1"), item("HelpVersion", "Version(&A)"),
          item("HelpHomepage", "Homepage(&U)")}},
    };
    return table;
}

// Collects the mnemonics already taken in this menu first, so an added one never clashes with an
// existing one. For example, if a translated "Homepage" lacks an '&' while Help and Version hold H
// and A, H is taken, so 'o' (compared as 'O') is free and the text becomes "H&omepage".
void giveMenuMnemonics(QMenu* menu) {
    std::set<QChar> used;
    for (QAction* action : menu->actions())
        if (QChar mnemonic = MainMenu::mnemonicOf(action->text()); !mnemonic.isNull())
            used.insert(mnemonic);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        // Submenus get their own pass with their own set of used letters.
        if (action->menu()) giveMenuMnemonics(action->menu());
        if (!MainMenu::mnemonicOf(action->text()).isNull()) continue;
        QString text = action->text();
        // The scan stops at a tab so a key hint is never chosen; if no letter or digit is free,
        // the text stays unchanged.
        for (qsizetype i = 0; i < text.size() && text[i] != '\t'; ++i) {
            const QChar letter = text[i].toUpper();
            if (!letter.isLetterOrNumber() || used.count(letter)) continue;
            used.insert(letter);
            action->setText(text.insert(i, '&'));
            break;
        }
    }
}

}  // namespace

// A doubled "&&" is a literal ampersand and is skipped as a pair, and a trailing '&' has no
// character after it, so "Save && Load(&L)" yields 'L' and "A&&B" yields a null character.
QChar MainMenu::mnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return text[i + 1].toUpper();
        ++i;
    }
    return {};
}

// Only the contents of each top menu are processed; the top-level titles themselves are left as
// they are.
void MainMenu::giveMissingMnemonics(QMenuBar* menuBar) {
    for (QAction* top : menuBar->actions())
        if (top->menu()) giveMenuMnemonics(top->menu());
}

MainMenu::MainMenu(QMenuBar* menuBar, const LanguageTable& texts) {
    auto text = [&](const MenuItemPlan& menuItem) {
        return QString::fromStdString(
            texts.text("PullDownMenu", menuItem.key, menuItem.defaultText));
    };
    for (const auto& top : menuTable()) {
        // When the table has no title, the default is '&' plus the key after its first four
        // characters, so every titleKey must begin with "Menu".
        QString title = QString::fromStdString(
            texts.text("PullDownMenu", top.titleKey, std::string("&") + (top.titleKey + 4)));
        // The back of the stack is the menu receiving entries: Submenu pushes and End pops.
        std::vector<QMenu*> stack{menuBar->addMenu(title)};
        for (const auto& entry : top.entries) {
            QMenu* menu = stack.back();
            switch (entry.kind) {
                case EntryKind::Submenu: {
                    QMenu* sub = menu->addMenu(text(entry.item));
                    // Submenus are named and stored like items, so action() finds them and
                    // itemKeys lists them.
                    sub->menuAction()->setObjectName(entry.item.key);
                    actions_[entry.item.key] = sub->menuAction();
                    stack.push_back(sub);
                    break;
                }
                case EntryKind::End:
                    stack.pop_back();
                    break;
                case EntryKind::Separator:
                    menu->addSeparator();
                    break;
                case EntryKind::Item: {
                    QString label = text(entry.item);
                    // Text after a tab appears in the shortcut column, but no shortcut is
                    // registered, so the window still receives keys such as Space, Left and Right
                    // itself.
                    if (*entry.item.keyHint) label += QString("\t") + entry.item.keyHint;
                    QAction* action = menu->addAction(label);
                    action->setObjectName(entry.item.key);
                    // Only a real shortcut is bound to the action; "PlayPlay" has a hint but no
                    // shortcut.
                    if (*entry.item.shortcut)
                        action->setShortcut(QKeySequence(entry.item.shortcut));
                    // A key used twice keeps only the later action in the map.
                    actions_[entry.item.key] = action;
                    break;
                }
            }
        }
    }
}

QAction* MainMenu::action(const std::string& key) const {
    auto found = actions_.find(key);
    // Unknown keys give nullptr; the tool bar skips a button whose menu key is not found.
    return found == actions_.end() ? nullptr : found->second;
}

// Reads the table without building any menu; End and Separator entries carry no key and are
// skipped.
std::vector<std::string> MainMenu::itemKeys() {
    std::vector<std::string> keys;
    for (const auto& top : menuTable()) {
        for (const auto& entry : top.entries) {
            if (entry.kind == EntryKind::Item || entry.kind == EntryKind::Submenu)
                keys.push_back(entry.item.key);
        }
    }
    return keys;
}

}  // namespace dl
