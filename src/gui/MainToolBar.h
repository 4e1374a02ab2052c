#pragma once
// The tool bar of the main window: Open, Save image, Save AVI, Print, Convert to KML,
// Backup, Redact (drawing regions to hide: a mode), Setup and About, each the same command
// as its menu item (same guards), with the tool tips of the language table.

class QMainWindow;
class QToolBar;

namespace dl {

class LanguageTable;
class MainMenu;

QToolBar* addMainToolBar(QMainWindow& window, const MainMenu& menu, const LanguageTable& texts);

}  // namespace dl
