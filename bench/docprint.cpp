// bench_docprint: the sales document layout. Each target is set against a yardstick measured in
// the same run, and the yardstick's answer is checked against ours:
//   a three-page invoice printed to a PDF file vs the same texts drawn straight onto a QPdfWriter
//   one preview page on the 776 x 1150 image vs the same texts drawn straight onto a QImage
//   a 60-row supplier order printed to a PDF file vs its texts drawn straight onto a QPdfWriter
// The yardsticks draw the texts our layout placed (taken from the recording canvas) with no
// layout, no boxes and no measuring: the floor of putting those pages on paper or on screen.

#include "platform/Schermi.h"
#include "pdf.h"
#include "report.h"

#include "foundation/startup/ConfigGlobals.h"
#include "platform/ImageCanvas.h"
#include "platform/PainterCanvas.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"
#include "purchases/ordini/StampaOrdine.h"
#include "sales/prints/StampaDocumento.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

// The recorder in main is built on this map, and the summary looks the medians up by the names
// given to `add`. The two sets of strings must stay the same: a case renamed in one place only
// loses its line in the summary, with no error.
std::map<std::string, double> g_seconds; // median of the repetitions

DocumentoStampa g_doc;
QString g_pdf, g_yardstickPdf;
// g_printed is filled by main before any case runs, g_previewed by previewPage after its timing
// loop. The yardsticks draw from these pages, so they need them filled first.
std::vector<plat::RecordedPage> g_printed, g_previewed;
// The loops overwrite their counts on each pass, so the summary sees those of the last one.
// g_previewTexts becomes -1 when the preview did not fit on exactly one page.
int g_pagesPrinted = 0, g_pagesYardstick = 0, g_previewTexts = 0, g_yardstickTexts = 0;

DocumentoStampa fattura()
{
    DocumentoStampa d;
    d.titolo = QStringLiteral("FATTURA IMMEDIATA");
    d.cliente = QStringLiteral("ROSSI MARIO");
    d.client1 = QStringLiteral("Ufficio acquisti");
    d.address = QStringLiteral("Via Appia, 7");
    d.cap = QStringLiteral("00184");
    d.citta = QStringLiteral("ROMA");
    d.prov = QStringLiteral("RM");
    d.numero = QStringLiteral("15");
    d.data = QStringLiteral("10/03/2026");
    d.bancaCaption = QStringLiteral("BANCA");
    d.impospe = QStringLiteral("22");
    d.spesei = 2;
    d.speset = 10;
    d.consegna = QStringLiteral("Mittente");
    d.annotazione = QStringLiteral("Consegna al piano terra");
    d.totale = 1234.56;
    d.imponibile = 1011.93;
    d.imposta = 222.63;
    d.ivaAliquota = {22, 10, -1, -1, -1};
    d.ivaImponibile = {900, 111.93, 0, 0, 0};
    d.ivaImposta = {198, 11.19, 0, 0, 0};
    d.prata = {617.28, 617.28, 0, 0};
    d.drata = {QStringLiteral("10/04/2026"), QStringLiteral("10/05/2026"), {}, {}};
    d.intestazione.ragione = QStringLiteral("Ferramenta Rossi");
    d.intestazione.ragion2 = QStringLiteral("di Mario Rossi & C. s.n.c.");
    d.intestazione.address = QStringLiteral("Via Roma, 12");
    d.intestazione.citta = QStringLiteral("20121 Milano (MI)");
    d.intestazione.rigaPIva = QStringLiteral("P.IVA 01234567897");
    // Sixty rows carry the invoice on to three pages, which the summary checks. Every seventh row
    // (7, 14, up to 56) has a description long enough to wrap, so the layout also has to deal with
    // rows of unequal height. Row 7 has quantity 7 % 3 + 1 = 2, price 10.50 and amount 21.00.
    for (int i = 1; i <= 60; ++i)
        d.righe.push_back({QStringLiteral("ART%1").arg(i),
                           i % 7 == 0
                               ? QStringLiteral("RIGA %1 CON UNA DESCRIZIONE LUNGA CHE VA A CAPO NELLA "
                                                "COLONNA DESCRIZIONE DEI BENI")
                                     .arg(i)
                               : QStringLiteral("RIGA %1").arg(i),
                           QStringLiteral("PZ"), double(i % 3 + 1), 1.5 * i, 0, 1.5 * i * (i % 3 + 1), 22});
    return d;
}

void printToPdf(benchmark::State &state)
{
    // Built once outside the loop, so the cost of making the style is not part of the measured
    // time.
    const StileDocumento stile = StileDocumento::stampa();
    for (auto _ : state) {
        bench::ownersTurn(state);
        plat::PrintJob job(plat::PrintDestination::pdf(g_pdf), QStringLiteral("Fattura"));
        // Starts from zero on each pass: if the job never called the drawing function, the count
        // would stay 0 and the summary's check for three pages would fail, instead of passing on
        // an earlier pass's number.
        int pages = 0;
        job.run(1, [&](plat::Canvas &c) { pages = DisegnaDocumento(c, stile, g_doc); });
        g_pagesPrinted = pages;
    }
}

using bench::textsToPdf;

void yardstickPdf(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_pagesYardstick = textsToPdf(g_printed, g_yardstickPdf);
    }
}

// A supplier order of 60 rows with prices, as its editor hands it to the print.
OrdineStampa ordine()
{
    OrdineStampa d;
    d.prezzi = true;
    d.fornitore = QStringLiteral("BIANCHI FORNITURE SRL");
    d.indirizzo = QStringLiteral("Via Emilia, 40");
    d.cap = QStringLiteral("40121");
    d.citta = QStringLiteral("BOLOGNA");
    d.prov = QStringLiteral("BO");
    d.telefono = QStringLiteral("051 123456");
    d.numero = QStringLiteral("27");
    d.data = QStringLiteral("10/03/2026");
    d.pivacf = QStringLiteral("01234567897");
    // Copied from g_doc, so main has to fill the invoice before it calls this function.
    d.intestazione = g_doc.intestazione;
    for (int i = 1; i <= 60; ++i) {
        const double q = i % 3 + 1, prezzo = 1.5 * i;
        d.righe.push_back({QStringLiteral("F%1").arg(i), QStringLiteral("ARTICOLO ORDINATO %1").arg(i),
                           QStringLiteral("PZ"), q, prezzo, q * prezzo, QString(), QStringLiteral("22")});
        // The taxable amount is summed from the same products the rows show, so totals and rows
        // agree. Row 4 has quantity 2 at 6.00 and adds 12.00; the sixty rows make 5460.00, with
        // 1201.20 of tax and a total of 6661.20.
        d.imponibile += q * prezzo;
    }
    d.imposta = d.imponibile * 0.22;
    d.totale = d.imponibile + d.imposta;
    return d;
}

OrdineStampa g_ordine;
std::vector<plat::RecordedPage> g_ordinePrinted;
int g_ordinePages = 0, g_ordineYardstickPages = 0;

void printOrderToPdf(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        plat::PrintJob job(plat::PrintDestination::pdf(g_pdf), QStringLiteral("Ordine"));
        int pages = 0;
        job.run(1, [&](plat::Canvas &c) { pages = DisegnaOrdine(c, g_ordine); });
        g_ordinePages = pages;
    }
}

void yardstickOrderPdf(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_ordineYardstickPages = textsToPdf(g_ordinePrinted, g_yardstickPdf);
    }
}

void previewPage(benchmark::State &state)
{
    const StileDocumento stile = StileDocumento::anteprima();
    DocumentoStampa uno = g_doc;
    // Works on a copy, because g_doc is still needed whole by the print case. The first 20 rows
    // stay, the long ones 7 and 14 among them; the totals remain those of the full invoice.
    uno.righe.resize(20); // one page
    for (auto _ : state) {
        bench::ownersTurn(state);
        plat::ImageCanvas c;
        DisegnaDocumento(c, stile, uno);
        benchmark::DoNotOptimize(c.image());
    }
    // Drawn once more outside the timing, on the page size the image yardstick uses, to learn
    // which texts the preview places. Any page count other than 1 gives -1, which can never equal
    // the yardstick's count and so fails the target.
    plat::RecordingCanvas r(QSize(776, 1150), 96);
    g_previewTexts = DisegnaDocumento(r, stile, uno) == 1 ? int(r.pages()[0].texts.size()) : -1;
    g_previewed = r.pages();
}

void yardstickImage(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        QImage img(776, 1150, QImage::Format_RGB32);
        // An image's resolution decides how many pixels a font sized in points takes. 3780 dots
        // per metre is 96 per inch (96 / 0.0254 = 3779.5), the same 96 previewPage gives its
        // recording canvas.
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        img.fill(Qt::white);
        QPainter p(&img);
        int n = 0;
        for (const plat::RecordedText &t : g_previewed[0].texts) {
            p.setFont(plat::PainterCanvas::qfont(t.font));
            // QPainter takes the y of a text drawn at a point as its baseline, not its top, hence
            // the height added to the recorded y.
            p.drawText(t.x, t.y + t.height, t.text);
            ++n;
        }
        // The painter is closed before the image is handed on, so all drawing is finished within
        // the measured pass.
        p.end();
        benchmark::DoNotOptimize(img);
        g_yardstickTexts = n;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is built, so this has to come
    // before it. With the offscreen plugin the cases run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    QTemporaryDir scratch;
    // The invoice and the order cases both write to this file, and both PDF yardsticks to the next
    // one, each pass over the last. The directory and what it holds go when `scratch` is destroyed
    // at the end of main.
    g_pdf = scratch.filePath(QStringLiteral("fattura.pdf"));
    g_yardstickPdf = scratch.filePath(QStringLiteral("yardstick.pdf"));
    // Set before either document is recorded, so the recorded pages and the timed ones are laid
    // out under the same values.
    Carattere = QStringLiteral("Arial");
    MargSup = 5;
    g_doc = fattura();
    {
        // Recorded with the same style and document as printToPdf, outside any timing. Since this
        // happens here and not in a case, the PDF yardstick has its texts even when a filter
        // leaves the print case out.
        plat::RecordingCanvas r;
        DisegnaDocumento(r, StileDocumento::stampa(), g_doc);
        g_printed = r.pages();
    }
    g_ordine = ordine();
    {
        plat::RecordingCanvas r;
        DisegnaOrdine(r, g_ordine);
        g_ordinePrinted = r.pages();
    }

    benchmark::Initialize(&argc, argv);
    const auto add = bench::addMedianCase;
    // The order of registration counts: previewPage leaves behind the texts yardstickImage draws,
    // so it has to stay ahead of it.
    add("print_invoice_3_pages_pdf", printToPdf);
    add("yardstick_texts_to_pdf", yardstickPdf);
    add("preview_one_page", previewPage);
    add("yardstick_texts_to_image", yardstickImage);
    add("print_supplier_order_pdf", printOrderToPdf);
    add("yardstick_order_texts_to_pdf", yardstickOrderPdf);
    bench::MedianRecorder recorder(g_seconds);
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    std::printf("\nSummary (same run, medians)\n");
    // Uses count because operator[] would insert a zero for a case that did not run. A pair is
    // reported only when both its cases have a median.
    const auto has = [](const char *n) { return g_seconds.count(n) != 0; };
    if (has("print_invoice_3_pages_pdf") && has("yardstick_texts_to_pdf")) {
        // Medians are in seconds, so 0.300 is the 300 ms of the target. The ratio is only shown:
        // 60 ms against 20 ms prints 3.0x, but the verdict rests on our own time and on both sides
        // having three pages.
        const double s = g_seconds["print_invoice_3_pages_pdf"], y = g_seconds["yardstick_texts_to_pdf"];
        bench::targetLine("three-page invoice to PDF",
                          QStringLiteral("%1 (texts alone %2, %3x; pages %4 / %5)")
                              .arg(bench::milliseconds(s, 2), bench::milliseconds(y, 2))
                              .arg(s / y, 0, 'f', 1)
                              .arg(g_pagesPrinted)
                              .arg(g_pagesYardstick),
                          "< 300 ms", s < 0.300 && g_pagesPrinted == 3 && g_pagesYardstick == 3);
    }
    if (has("preview_one_page") && has("yardstick_texts_to_image")) {
        const double s = g_seconds["preview_one_page"], y = g_seconds["yardstick_texts_to_image"];
        bench::targetLine("one preview page",
                          QStringLiteral("%1 (texts alone %2, %3x; texts %4 / %5)")
                              .arg(bench::milliseconds(s, 2), bench::milliseconds(y, 2))
                              .arg(s / y, 0, 'f', 1)
                              .arg(g_previewTexts)
                              .arg(g_yardstickTexts),
                          "< 100 ms", s < 0.100 && g_previewTexts > 0 && g_previewTexts == g_yardstickTexts);
    }
    if (has("print_supplier_order_pdf") && has("yardstick_order_texts_to_pdf")) {
        // No page count is fixed for the order; it is enough that there is at least one page and
        // that the yardstick wrote as many.
        const double s = g_seconds["print_supplier_order_pdf"], y = g_seconds["yardstick_order_texts_to_pdf"];
        bench::targetLine("supplier order to PDF",
                          QStringLiteral("%1 (texts alone %2, %3x; pages %4 / %5)")
                              .arg(bench::milliseconds(s, 2), bench::milliseconds(y, 2))
                              .arg(s / y, 0, 'f', 1)
                              .arg(g_ordinePages)
                              .arg(g_ordineYardstickPages),
                          "< 300 ms",
                          s < 0.300 && g_ordinePages > 0 && g_ordinePages == g_ordineYardstickPages);
    }
    return 0;
}
