#pragma once
// The message boxes, questions and folder pickers the export dialogs show, behind plain
// functions so a test can answer them. The defaults are Qt's standard boxes.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

namespace dl {

struct DialogPrompts {
    std::function<void(const std::string& caption, const std::string& text)> showMessage;
    std::function<bool(const std::string& caption, const std::string& text)> askYesNo;
    std::function<std::optional<std::string>(const std::string& caption, const std::string& start)>
        chooseFolder;
    std::function<std::optional<std::string>(const std::string& caption, const std::string& start)>
        chooseSaveFile;

    // Fills the functions left empty with the standard boxes over parent.
    DialogPrompts withDefaults(QWidget* parent) const;
};

}  // namespace dl
