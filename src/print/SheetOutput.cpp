/*
 * Draws a SheetPainter's pages onto a paged device one page per loop step, reporting progress and
 * checking the host's cancel flag before each page, and hands every outcome to host.finished. A
 * PDF job first renders the whole document into an in-memory buffer, with its title, creator and,
 * when the footer has text, an XMP packet of title and footer. Only a job that finished drawing
 * has its bytes passed to ReplacingFile::writeWhole, so a cancelled or refused job never touches
 * the target path.
 */
#include "print/SheetOutput.h"

#include <QBuffer>
#include <QPdfWriter>

#include "export/ExportMessages.h"
#include "export/ReplacingFile.h"
#include "export/SourceHashes.h"

namespace dl {

namespace {

// Escapes the text so a title or footer holding characters such as < or & cannot break the
// packet's markup.
QByteArray xmlText(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().toUtf8();
}

// The document's XMP packet: its title and, as its description, the sources with their
// digests (what `pdfinfo -meta` shows).
QByteArray sourcesXmp(const std::string& title, const std::string& description) {
    QByteArray xmp =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>";
    xmp += xmlText(title);
    xmp += "</rdf:li></rdf:Alt></dc:title>\n<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>";
    xmp += xmlText(description);
    xmp +=
        "</rdf:li></rdf:Alt></dc:description>\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n"
        "<?xpacket end='w'?>";
    return xmp;
}

// Reports the code to the host and returns it, so each exit path gives the host and the caller the
// same outcome.
int finish(WorkerHost& host, int code) {
    host.finished(code);
    return code;
}

}  // namespace

int printSheetPages(QPagedPaintDevice& device, const SheetPainter& painter, int firstPage,
                    int lastPage, WorkerHost& host) {
    // The range starts one below firstPage so progress sits at its start before any page is drawn;
    // pages 1..3 give range 0..3 and positions 1, 2, 3.
    host.setProgressRange(firstPage - 1, lastPage);
    QPainter qp;
    if (!qp.begin(&device)) return finish(host, kExportFailed);
    const QRect target(0, 0, device.width(), device.height());
    for (int page = firstPage; page <= lastPage; ++page) {
        // Checked before every page, the first included, so a job cancelled early draws nothing;
        // the painter is ended before returning.
        if (host.cancelFlag().load() != 0) {
            qp.end();
            return finish(host, kExportCancelled);
        }
        // The device opens its first page itself; newPage is only requested for the pages after
        // it.
        if (page > firstPage && !device.newPage()) {
            qp.end();
            return finish(host, kExportFailed);
        }
        painter.paintPage(qp, page, target);
        host.setProgressPos(page);
    }
    // A failing end() turns a job whose pages were all drawn into a failure.
    return finish(host, qp.end() ? kExportDone : kExportFailed);
}

int printSheetsToPdf(const std::string& path, const std::string& documentName,
                     const SheetPainter& painter, int pageCount, WorkerHost& host,
                     FileError* error) {
    // The inner scope ends the writer and the buffer before bytes is read, so the finished
    // document is complete in memory before anything is written to disk.
    QByteArray bytes;
    int code = kExportFailed;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setTitle(QString::fromStdString(documentName));
        pdf.setCreator(QStringLiteral("Drivlook"));
        // Without footer text the PDF carries only its title and creator.
        if (const std::string footer = painter.content().footerText(); !footer.empty())
            pdf.setDocumentXmpMetadata(sourcesXmp(documentName, footer));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Portrait);
        // At 300 dpi the device's width and height, used by printSheetPages as the target, are the
        // A4 page in dots, which paintPage maps onto its 595 × 842 logical page.
        pdf.setResolution(300);
        code = printSheetPages(pdf, painter, 1, pageCount, host);
    }
    // printSheetPages has already reported this code to the host; a cancel leaves error untouched,
    // and only a failure fills it in.
    if (code != kExportDone) {
        if (error && code == kExportFailed) *error = {path, "a page could not be drawn"};
        return code;
    }
    FileError written =
        ReplacingFile::writeWhole(path, std::string(bytes.constData(), size_t(bytes.size())));
    if (!written.empty()) {
        if (error) *error = written;
        // printSheetPages already reported success; the host is told again with the failure, so
        // its last outcome is the failed write.
        host.finished(kExportFailed);
        return kExportFailed;
    }
    return code;
}

}  // namespace dl
