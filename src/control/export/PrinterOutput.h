#pragma once
// The print job on a printer chosen in the print set-up (Qt Print Support); the PDF output
// and the page loop are in print/SheetOutput.

#include <QPrinter>
#include <string>

#include "export/ExportMessages.h"
#include "platform/WorkerHost.h"
#include "print/SheetPainter.h"

namespace dl {

// The job on a configured printer; a landscape page set-up is refused (kExportFailed).
int printSheetsToPrinter(QPrinter& printer, const std::string& documentName,
                         const SheetPainter& painter, int pageCount, WorkerHost& host,
                         FileError* error = nullptr);

}  // namespace dl
