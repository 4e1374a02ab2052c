#pragma once
// The main menu: File, Edit, View, Play, Tool and Help with their items in order, texts
// from section "PullDownMenu" and the keys shown beside them.

#include <QString>
#include <map>
#include <string>

#include "app/LanguageTable.h"

class QAction;
class QMenuBar;
class QObject;

namespace dl {

struct MenuItemPlan {
    const char* key;
    const char* defaultText;
    const char* shortcut;  // a real shortcut of the action, or empty
    const char* keyHint;   // a key handled by the window, shown beside the text
};

class MainMenu {
  public:
    // Fills menuBar; every item becomes an action named by its key.
    MainMenu(QMenuBar* menuBar, const LanguageTable& texts);

    QAction* action(const std::string& key) const;
    const std::map<std::string, QAction*>& actions() const { return actions_; }
    // The language key of every item (leaves and submenus) in menu order.
    static std::vector<std::string> itemKeys();
    // Gives every menu item without a mnemonic (items added later, translated texts) the
    // first letter of its text that no other item of its menu uses.
    static void giveMissingMnemonics(QMenuBar* menuBar);
    // The character after a single '&' of a menu text, upper-cased; null without one.
    static QChar mnemonicOf(const QString& text);

  private:
    std::map<std::string, QAction*> actions_;
};

}  // namespace dl
