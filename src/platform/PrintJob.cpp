/*
 * Chooses where a print goes and runs a draw routine once per copy on a canvas for that
 * destination. run sets up a QPrinter through setUpPrinter, opens a PrinterCanvas on it, and
 * either finishes the job or aborts it when the routine throws. The chosen destination is shared
 * by the whole process; until one is set, the system's printers decide. pageSize uses the same
 * set-up and border as run, so pages laid out beforehand fit the canvas they are later drawn on.
 */
#include "PrintJob.h"

#include "Dialogs.h"
#include "PrinterCanvas.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

namespace plat {

namespace {

std::optional<PrintDestination> &chosen()
{
    // Empty until setCurrent is first called, which is how current tells a choice from none.
    static std::optional<PrintDestination> d;
    return d;
}

// A laser printer cannot print the outer 4 mm or so; PDF pages keep the same border so that a
// layout looks the same on paper and in the file.
constexpr double PdfBorderMm = 4.0;

} // namespace

void PrintJob::setUpPrinter(QPrinter &printer, const PrintDestination &dest, const QString &name)
{
    if (dest.isPdf()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dest.pdfFile);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                          dest.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          QMarginsF(PdfBorderMm, PdfBorderMm, PdfBorderMm, PdfBorderMm),
                                          QPageLayout::Millimeter));
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(dest.printer);
        printer.setPageOrientation(dest.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    // Callers place things in pixels of this resolution, so it is the same for paper and PDF.
    printer.setResolution(PrintJob::Dpi);
    printer.setFullPage(false);
    // run repeats the copies itself; a count above one here would multiply them.
    printer.setCopyCount(1);
    printer.setDocName(name.isEmpty() ? QStringLiteral("Vortano") : name);
}

PrintDestination PrintJob::destinationOf(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return PrintDestination::pdf(printer.outputFileName());
    return PrintDestination::queue(printer.printerName());
}

PrintJob::PrintJob(const PrintDestination &destination, const QString &documentName)
    : m_destination(destination), m_name(documentName)
{
}

bool PrintJob::run(int copies, const std::function<void(Canvas &)> &draw)
{
    m_error.clear();
    if (copies < 1)
        return true;
    if (!m_destination.isValid()) {
        m_error = QStringLiteral("Nessuna stampante installata.");
        return false;
    }
    if (m_destination.isPdf()) {
        // One file: the copies follow one another.
        QPrinter printer(QPrinter::HighResolution);
        // The printer is declared before the canvas, so the canvas is destroyed first and its
        // painter ends while the device still exists.
        setUpPrinter(printer, m_destination, m_name);
        PrinterCanvas canvas(printer);
        if (!canvas.active()) {
            m_error = QStringLiteral("Impossibile scrivere il file %1.").arg(m_destination.pdfFile);
            return false;
        }
        try {
            for (int c = 0; c < copies; ++c) {
                // The page break goes between copies only: three copies make two breaks and leave
                // no blank page at the end.
                if (c > 0)
                    canvas.newPage();
                draw(canvas);
            }
        } catch (...) {
            // Aborting ends the painter first; only then is the partial file removed and the
            // exception passed on.
            canvas.abort();
            QFile::remove(m_destination.pdfFile);
            throw;
        }
        canvas.finish();
        return true;
    }
    for (int c = 0; c < copies; ++c) {
        // A new printer for each copy makes each a separate job. If the third cannot be opened,
        // run returns false although two have already been sent.
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, m_destination, m_name);
        if (!printer.isValid()) {
            m_error = QStringLiteral("Stampante %1 non disponibile.").arg(m_destination.printer);
            return false;
        }
        PrinterCanvas canvas(printer);
        if (!canvas.active()) {
            m_error = QStringLiteral("Impossibile stampare su %1.").arg(m_destination.printer);
            return false;
        }
        try {
            draw(canvas);
        } catch (...) {
            canvas.abort();
            throw;
        }
        canvas.finish();
    }
    return true;
}

QStringList PrintJob::printers()
{
    return QPrinterInfo::availablePrinterNames();
}

QString PrintJob::defaultPrinter()
{
    return QPrinterInfo::defaultPrinterName();
}

PrintDestination PrintJob::current()
{
    if (chosen())
        return *chosen();
    // This fallback is not stored, so each call asks the system again until a destination is set.
    // With no printers the name stays empty and the result is invalid.
    QString name = defaultPrinter();
    if (name.isEmpty() && !printers().isEmpty())
        name = printers().first();
    return PrintDestination::queue(name);
}

void PrintJob::setCurrent(const PrintDestination &destination)
{
    chosen() = destination;
}

std::optional<PrintDestination> PrintJob::currentOrPdf()
{
    const PrintDestination dest = current();
    if (dest.isValid())
        return dest;
    FileRequest request;
    request.title = QStringLiteral("Stampa su file PDF");
    request.filter = QStringLiteral("Documento PDF|*.pdf");
    QString file;
    // Cancelling and a blank file name are treated alike: no destination.
    if (!dialogs().saveFile(request, file) || file.trimmed().isEmpty())
        return std::nullopt;
    // "listino" becomes "listino.pdf", while "listino.PDF" stays as typed.
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    return PrintDestination::pdf(file);
}

QSize PrintJob::pdfPageSize()
{
    // Any non-empty name makes the destination a PDF; no file is opened for it.
    return pageSize(PrintDestination::pdf(QStringLiteral("-")), false);
}

QSize PrintJob::pageSize(const PrintDestination &destination, bool landscape)
{
    if (!destination.isValid() || destination.isPdf()) {
        const QPageLayout layout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(PdfBorderMm, PdfBorderMm, PdfBorderMm, PdfBorderMm),
                                 QPageLayout::Millimeter);
        // Upright A4 less 4 mm on each side is 202 by 289 mm, about 4770 by 6830 pixels.
        return layout.paintRectPixels(Dpi).size();
    }
    PrintDestination d = destination;
    // Either flag is enough to turn the sheet, and the change is made on a copy of the
    // destination.
    d.landscape = d.landscape || landscape;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, d);
    // Computed as PrinterCanvas computes its own page size, so the two agree.
    return printer.pageLayout().paintRectPixels(printer.resolution()).size();
}

} // namespace plat
