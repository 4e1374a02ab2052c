#pragma once
// File ▸ Evidence pack…: the current drive as a signed evidence pack, written into a new
// folder the user names, under a progress dialog with Cancel; a message says where it went
// (and the signer's fingerprint) or why nothing was written.

#include <QWidget>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/Prompts.h"
#include "control/export/ExportSubject.h"

namespace dl {

TextRef evidencePackCaption();

// cardLogPaths: the open card's logs. True when a pack was written.
bool runEvidencePackCommand(QWidget* parent, AppContext& app, Prompts& prompts,
                            const ExportSubject& subject,
                            const std::vector<std::string>& cardLogPaths);

}  // namespace dl
