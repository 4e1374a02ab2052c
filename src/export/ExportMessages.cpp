#include "export/ExportMessages.h"

#include "app/LanguageTable.h"

namespace dl {

std::string MessageText::in(const LanguageTable& table) const {
    return table.text(section, key, defaultText);
}

}  // namespace dl
