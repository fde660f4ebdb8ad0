#pragma once

// Where a print goes and how its copies are run. Each copy is a job of its own on a printer;
// a PDF file holds the copies one after another. The draw routine is called once per copy with a
// fresh 600 dpi canvas.

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPrinter;

namespace plat {

class Canvas;

struct PrintDestination {
    QString printer; // CUPS queue
    QString pdfFile; // when set, the print goes to this PDF file instead
    bool landscape = false;

    static PrintDestination queue(const QString &name) { return {name, {}}; }
    static PrintDestination pdf(const QString &file) { return {{}, file}; }
    bool isPdf() const { return !pdfFile.isEmpty(); }
    // False when there is neither a printer nor a file: the caller asks the user for a PDF file.
    bool isValid() const { return !printer.isEmpty() || !pdfFile.isEmpty(); }
};

class PrintJob {
  public:
    static constexpr int Dpi = 600;

    explicit PrintJob(const PrintDestination &destination, const QString &documentName = {});

    // Runs `draw` once per copy (copies < 1 prints nothing and returns true). Returns false, with
    // errorText() set, when the printer or file cannot be opened. An exception from `draw` drops
    // the job (a PDF file half written is removed) and goes on to the caller.
    bool run(int copies, const std::function<void(Canvas &)> &draw);
    QString errorText() const { return m_error; }

    // Installed CUPS printers and the default one ("" when none).
    static QStringList printers();
    static QString defaultPrinter();

    // The current destination: what the printer dialog chose last, else the default printer
    // (invalid when no printer is installed).
    static PrintDestination current();
    static void setCurrent(const PrintDestination &destination);
    // The current destination; when no printer is installed the user picks a PDF file through the
    // dialogs ("Stampa su file PDF"). No value when the user cancels.
    static std::optional<PrintDestination> currentOrPdf();

    // For the printer dialog: a QPrinter set up for a destination, and the destination the
    // dialog's printer stands for.
    static void setUpPrinter(QPrinter &printer, const PrintDestination &destination,
                             const QString &documentName = {});
    static PrintDestination destinationOf(const QPrinter &printer);

    // Printable area of a PDF page in 600 dpi pixels (A4 with a printer's usual unprintable border).
    static QSize pdfPageSize();
    // Printable area in 600 dpi pixels of a page of `destination` (a PDF file's when it is no
    // printer), across the sheet when `landscape`: what a print there lays its pages out on.
    static QSize pageSize(const PrintDestination &destination, bool landscape);

  private:
    PrintDestination m_destination;
    QString m_name;
    QString m_error;
};

} // namespace plat
