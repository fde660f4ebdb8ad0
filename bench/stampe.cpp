// bench_stampe: the print menu's lists over the ten-year archive, each against a yardstick measured
// in the same run whose answer is checked against ours:
//   price list of the 20,000 articles printed to a PDF file         < 10 s and < 5 ms a page
//   address book of the 3,000 customers printed to a PDF file       < 2 s
//     yardstick for both: the same texts (from the recording canvas) drawn straight onto a
//     QPdfWriter, the same number of pages; pdfinfo must count our pages in the file
//   web catalogue of the 20,000 articles, 1,000 of them with a photo  < 3 s
//     (the stock recount the menu runs first included)
//     yardstick: the same 1,000 photos decoded and written as bitmaps by Qt alone; every photo
//     file of the page must equal the yardstick's byte for byte, the page must show every article
// The cases run on a scratch copy of the archive. The archive's articles have no photos, so 1,000
// of them (every twentieth) get a small JPEG photo in their FOTO column first, as the article card
// stores a chosen picture.
#include "platform/Schermi.h"
#include "pdf.h"
#include "report.h"

#include "generator.h"
#include "program.h"

#include "db/Query.h"
#include "db/Table.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"
#include "platform/ListReport.h"
#include "platform/PainterCanvas.h"
#include "platform/Pictures.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"
#include "reports/stampe/CatalogoWeb.h"
#include "reports/stampe/Listino.h"
#include "reports/stampe/Rubrica.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

std::map<std::string, double> g_seconds;
QString g_scratch;
db::Database *g_db = nullptr;
DittaStampe g_ditta;
const QDate kOggi(2024, 12, 31);
constexpr int kFoto = 1000;

using Pagine = std::function<int(plat::Canvas &)>;

// One print as the print menu's preview sends it to a PDF file; the number of pages drawn.
int stampaPdf(const QString &titolo, const Pagine &pagine, const QString &file)
{
    int n = 0;
    plat::ListReport report(titolo, [&](plat::Canvas &c) { return n = pagine(c); });
    QString errore;
    if (!report.print(plat::PrintDestination::pdf(file), &errore))
        throw std::runtime_error(errore.toStdString());
    return n;
}

// The texts a print places, page by page.
std::vector<plat::RecordedPage> registra(const Pagine &pagine)
{
    plat::RecordingCanvas r;
    pagine(r);
    return r.pages();
}

using bench::pdfPages;

struct Stampa {
    QString titolo;
    Pagine pagine;
    QString pdf, yardstickPdf;
    std::vector<plat::RecordedPage> testi;
    int pagineNostre = 0, pagineYardstick = 0;
};
Stampa g_listino, g_rubrica;

SceltaArticoli sceltaListino()
{
    SceltaArticoli s;
    s.ordine = SceltaArticoli::Descrizione;
    return s;
}

void listinoPdf(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_listino.pagineNostre = stampaPdf(g_listino.titolo, g_listino.pagine, g_listino.pdf);
    }
}

void listinoYardstick(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_listino.pagineYardstick = bench::textsToPdf(g_listino.testi, g_listino.yardstickPdf);
    }
}

db::Query *g_rubricaQuery = nullptr;
db::Table *g_rubricaRighe = nullptr;

// The address book as "Stampa" runs it: the rows opened, then the pages.
int paginaRubrica(plat::Canvas &c)
{
    const SceltaRubrica s;
    g_rubricaRighe->close();
    ApriRubrica(s, *g_rubricaQuery, *g_rubricaRighe);
    return DisegnaRubrica(c, *g_rubricaRighe, s, g_ditta, kOggi);
}

void rubricaPdf(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_rubrica.pagineNostre = stampaPdf(g_rubrica.titolo, g_rubrica.pagine, g_rubrica.pdf);
    }
}

void rubricaYardstick(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_rubrica.pagineYardstick = bench::textsToPdf(g_rubrica.testi, g_rubrica.yardstickPdf);
    }
}

// Photos: a small JPEG for every twentieth article, each different.
QByteArray fotoJpeg(int n)
{
    QImage img(160, 120, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 160, 120);
    g.setColorAt(0, QColor::fromHsv(n * 37 % 360, 160, 230));
    g.setColorAt(1, QColor::fromHsv(n * 91 % 360, 200, 120));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    p.drawEllipse(20 + n % 60, 20 + n % 40, 60, 50);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(n));
    p.end();
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", 85);
    return out;
}

std::map<QString, QByteArray> g_fotoPerCodice; // CODICE -> the stored photo

void mettiFoto()
{
    db::Table a(g_db, QStringLiteral("ARTICOLI"));
    a.open();
    db::Transaction tx(*g_db, QStringLiteral("foto"));
    int i = 0;
    for (a.first(); !a.eof(); a.next()) {
        if (i++ % 20 != 0)
            continue;
        const QByteArray foto = fotoJpeg(i);
        a.edit();
        a.fieldByName("FOTO").setBytes(foto);
        a.post();
        g_fotoPerCodice[a.fieldByName("CODICE").asString()] = foto;
    }
    tx.commit();
}

QString g_pagina, g_fotoYardstick;
bool g_paginaScritta = false;

void catalogoWeb(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        CalcolaGiacenze(*g_db, false, false, kOggi.year());
        const EsitoWeb e = ScriviCatalogoWeb(*g_db, SceltaArticoli(), g_ditta, g_pagina);
        g_paginaScritta = e.scritto;
        if (!e.scritto)
            state.SkipWithError(qPrintable(e.errore));
    }
}

void fotoYardstick(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        for (const auto &[codice, dati] : g_fotoPerCodice) {
            QFile f(g_fotoYardstick + NomeFoto(codice));
            if (!f.open(QIODevice::WriteOnly) || !plat::Pictures::fromBytes(dati).save(&f, "BMP"))
                state.SkipWithError("yardstick photo not written");
        }
    }
}

// The page shows every article and links every photo, and each photo file equals the yardstick's.
QString verificaCatalogo(bool &ok)
{
    QFile f(g_pagina);
    ok = false;
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("no page");
    const QByteArray page = f.readAll();
    const int righe = int(page.count("<TR><TD style=")), foto = int(page.count("<img src="));
    int uguali = 0;
    const QString cartella = QFileInfo(g_pagina).absolutePath() + QStringLiteral("/foto/");
    for (const auto &p : g_fotoPerCodice) {
        QFile a(cartella + NomeFoto(p.first)), b(g_fotoYardstick + NomeFoto(p.first));
        if (a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll())
            ++uguali;
    }
    ok = g_paginaScritta && righe == 20000 && foto == kFoto && uguali == kFoto;
    return QStringLiteral("%1 rows, %2 photos linked, %3 equal to the yardstick's")
        .arg(righe)
        .arg(foto)
        .arg(uguali);
}

double sec(const char *name)
{
    return g_seconds.count(name) ? g_seconds[name] : NAN;
}

// Target line of a print against its yardstick.
bool lineaStampa(const char *cosa, const char *caso, const char *yardstick, const Stampa &s, double limite,
                 const char *target, double perPagina = 0)
{
    const double ours = sec(caso), y = sec(yardstick);
    if (std::isnan(ours) || std::isnan(y))
        return true;
    const int inFile = pdfPages(s.pdf);
    const bool same = s.pagineNostre > 0 && s.pagineNostre == s.pagineYardstick && inFile == s.pagineNostre;
    bench::targetLine(cosa,
                      QStringLiteral("%1 s (texts alone %2 s, %3x; pages %4 / %5, in the file %6)")
                          .arg(ours, 0, 'f', 2)
                          .arg(y, 0, 'f', 2)
                          .arg(ours / y, 0, 'f', 1)
                          .arg(s.pagineNostre)
                          .arg(s.pagineYardstick)
                          .arg(inFile),
                      target, same && ours < limite);
    if (perPagina > 0 && s.pagineNostre > 0) {
        const double p = ours / s.pagineNostre;
        bench::targetLine("  a page", bench::milliseconds(p, 2), "< 5 ms", same && p < perPagina);
    }
    return same;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    db::Database::lookOncePerTurn(); // as the program does from its start
    g_scratch = bench::scratchArchive(QStringLiteral("stampe"));
    if (g_scratch.isEmpty())
        return 1;
    Carattere = QStringLiteral("Arial");
    db::Database base(g_scratch + QStringLiteral("/DATI"));
    base.open();
    g_db = &base;
    db::Query rubricaQuery(&base);
    db::Table rubricaRighe(&base);
    g_rubricaQuery = &rubricaQuery;
    g_rubricaRighe = &rubricaRighe;
    try {
        g_ditta = LeggiDitta(base);
        mettiFoto();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const QString out = g_scratch + QStringLiteral("/archivio/");
    QDir().mkpath(out + QStringLiteral("yardstick-foto"));
    g_pagina = out + QStringLiteral("VORTANO.HTM");
    g_fotoYardstick = out + QStringLiteral("yardstick-foto/");
    const SceltaArticoli listino = sceltaListino();
    g_listino = {QStringLiteral("LISTINO ARTICOLI"),
                 [listino](plat::Canvas &c) { return DisegnaListino(c, *g_db, listino, g_ditta, kOggi); },
                 out + QStringLiteral("listino.pdf"),
                 out + QStringLiteral("listino-yardstick.pdf"),
                 {},
                 0,
                 0};
    g_rubrica = {QStringLiteral("ARCHIVIO CLIENTI"),
                 paginaRubrica,
                 out + QStringLiteral("rubrica.pdf"),
                 out + QStringLiteral("rubrica-yardstick.pdf"),
                 {},
                 0,
                 0};
    g_listino.testi = registra(g_listino.pagine);
    g_rubrica.testi = registra(g_rubrica.pagine);

    benchmark::Initialize(&argc, argv);
    const auto add = bench::addMedianCase;
    add("price_list_20000_articles_pdf", listinoPdf);
    add("yardstick_price_list_texts_pdf", listinoYardstick);
    add("address_book_3000_customers_pdf", rubricaPdf);
    add("yardstick_address_book_texts_pdf", rubricaYardstick);
    add("web_catalogue_20000_articles_1000_photos", catalogoWeb);
    add("yardstick_1000_photos_to_bmp", fotoYardstick);
    bench::MedianRecorder recorder(g_seconds);
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    std::printf("\nSummary (same run, medians)\n");
    bool agree = lineaStampa("price list of 20,000 articles to PDF", "price_list_20000_articles_pdf",
                             "yardstick_price_list_texts_pdf", g_listino, 10.0, "< 10 s", 0.005);
    agree = lineaStampa("address book of 3,000 customers to PDF", "address_book_3000_customers_pdf",
                        "yardstick_address_book_texts_pdf", g_rubrica, 2.0, "< 2 s") &&
            agree;
    if (!std::isnan(sec("web_catalogue_20000_articles_1000_photos")) &&
        !std::isnan(sec("yardstick_1000_photos_to_bmp"))) {
        const double ours = sec("web_catalogue_20000_articles_1000_photos"),
                     y = sec("yardstick_1000_photos_to_bmp");
        bool ok = false;
        const QString what = verificaCatalogo(ok);
        agree = agree && ok;
        bench::targetLine(
            "web catalogue, 1,000 photos",
            QStringLiteral("%1 s (photos alone %2 s; %3)").arg(ours, 0, 'f', 2).arg(y, 0, 'f', 2).arg(what),
            "< 3 s", ok && ours < 3.0);
    }
    if (!agree)
        std::printf("A yardstick or a check disagrees: see the lines above.\n");
    rubricaRighe.close();
    g_db = nullptr;
    base.close();
    QDir(g_scratch).removeRecursively();
    return agree ? 0 : 1;
}
