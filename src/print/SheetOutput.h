#pragma once
// Print jobs: the pages of a SheetPainter onto a paged device or into a PDF file. Progress is
// one step per page; the host's cancel flag stops the job between pages. A PDF is written
// in full beside its target and only then moved into place, so a failed or cancelled job
// leaves no partial file and never replaces a good one.

#include <QPagedPaintDevice>
#include <string>

#include "export/ExportMessages.h"
#include "platform/WorkerHost.h"
#include "print/SheetPainter.h"

namespace dl {

// Pages [firstPage, lastPage] (1-based) onto device; kExportDone, kExportCancelled or
// kExportFailed (a page refused) as the job's outcome, also handed to host.finished.
int printSheetPages(QPagedPaintDevice& device, const SheetPainter& painter, int firstPage,
                    int lastPage, WorkerHost& host);

// The whole job into a PDF named documentName at path; a failure's file and reason go to
// error.
int printSheetsToPdf(const std::string& path, const std::string& documentName,
                     const SheetPainter& painter, int pageCount, WorkerHost& host,
                     FileError* error = nullptr);

}  // namespace dl
