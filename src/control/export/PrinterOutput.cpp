/*
 * Prints sheets on a printer chosen in the set-up: a landscape set-up is refused before anything
 * is sent, the page loop is left to printSheetPages, and the job is aborted whenever that loop
 * does not end done.
 */
#include "control/export/PrinterOutput.h"

#include "print/SheetOutput.h"

namespace dl {

int printSheetsToPrinter(QPrinter& printer, const std::string& documentName,
                         const SheetPainter& painter, int pageCount, WorkerHost& host,
                         FileError* error) {
    const std::string printerName = printer.printerName().toStdString();
    if (printer.pageLayout().orientation() == QPageLayout::Landscape) {
        if (error) *error = {printerName, "landscape pages are not supported"};
        // The host is told of the end here as well, since no page loop has run.
        host.finished(kExportFailed);
        return kExportFailed;
    }
    printer.setDocName(QString::fromStdString(documentName));
    int code = printSheetPages(printer, painter, 1, pageCount, host);
    // Any code other than kExportDone aborts the job.
    if (code != kExportDone) printer.abort();
    // Only kExportFailed fills error; other codes that are not kExportDone abort without a
    // message.
    if (code == kExportFailed && error) *error = {printerName, "the printer refused the job"};
    return code;
}

}  // namespace dl
