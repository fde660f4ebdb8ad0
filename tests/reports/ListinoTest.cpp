// The article price list: the four orders with their group lines printed to PDF and read back
// with pdftotext, the prices, the choice of one supplier or category, and the "RP" sheet read
// back with Python's csv.

#include "../foundation/Golden.h"
#include "PageText.h"
#include "StampeFixture.h"
#include "db/Dbf.h"
#include "db/Query.h"
#include "platform/ImageCanvas.h"
#include "platform/ListPreview.h"
#include "platform/RecordingCanvas.h"
#include "reports/stampe/Listino.h"
#include "reports/stampe/Stampe.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// The list's orders, each with the query that orders the articles the same way.
struct OrdineListino {
    // Sort order under test; the two Codice rows of the table share it and differ only in
    // perBarcode.
    SceltaArticoli::Ordine ordine;
    // Passed as the third argument of PercorsoArticoli; with Codice order it makes the walk follow
    // BARCODE instead of CODEDUE.
    bool perBarcode;
    // The clause appended to the plain select, also shown as the failure message so that a
    // mismatch names its order.
    const char *righe;
};
// Supplier and category orders take the description as second key. No clause goes further, so
// articles equal on every key listed must come in the same sequence from both the query and the
// walk.
const OrdineListino OrdiniListino[] = {
    {SceltaArticoli::Descrizione, false, "Order by Articoli.DESCRIZION"},
    {SceltaArticoli::Codice, false, "Order by Articoli.CODEDUE"},
    {SceltaArticoli::Codice, true, "Order by Articoli.BARCODE"},
    {SceltaArticoli::Fornitore, false, "Order by Articoli.FORNITORE, Articoli.DESCRIZION"},
    {SceltaArticoli::Categoria, false, "Order by Articoli.CATEGORIA, Articoli.DESCRIZION"},
};

// The article codes in the order the engine's own query gives them.
QStringList CodiciDellaQuery(const char *ordine)
{
    // The expected order is asked of the engine at run time rather than written out, so both sides
    // of a comparison read the same rows. CODICE is what gets returned because the tests below
    // repeat or blank CODEDUE, while each article they add has its own CODICE.
    db::Query q(&FDB->Database);
    q.add(QStringLiteral("Select * from Articoli"));
    q.add(QLatin1String(ordine));
    db::Table risultato(&FDB->Database);
    q.open(risultato);
    QStringList codici;
    for (risultato.first(); !risultato.eof(); risultato.next())
        codici << risultato.fieldByName("CODICE").asString();
    return codici;
}

// Every test starts from the same five articles, so the totals expected below are those five plus
// what the test adds, less what it deletes.
class ListinoTest : public StampeFixture {
  protected:
    void SetUp() override
    {
        // The base set-up comes before the rows are added, and the derived steps then fill
        // suppliers, categories and articles in turn.
        StampeFixture::SetUp();
        fornitori();
        categorie();
        articoli();
    }

    // Prints the selection to a PDF and returns its words page by page, each with its box, so
    // callers can check both text and position.
    std::vector<std::vector<PdfWord>> stampa(const QString &nome, const SceltaArticoli &s)
    {
        // Taken once before printing because the drawing lambda captures it by reference. The date
        // handed to DisegnaListino is fixed, otherwise the golden files would differ from day to
        // day.
        const DittaStampe d = ditta();
        return pdfWords(pdf(nome, [&](plat::Canvas &c) {
            return DisegnaListino(c, FDB->Database, s, d, QDate(2026, 12, 15));
        }, s.orizzontale));
    }

    // Flattens a walk into one string per article. The first article of a group is prefixed with
    // the group name in brackets, so "[Vernici] ABET04" followed by "VERN03" means both belong to
    // Vernici; an empty name gives "[] ".
    QStringList codici(const SceltaArticoli &s)
    {
        QStringList out;
        PercorsoArticoli p(FDB->Database, s);
        // avanti() has to succeed before riga() is read, for the first article as well.
        while (p.avanti())
            out << (p.nuovoGruppo() ? QStringLiteral("[") + p.nomeGruppo() + QStringLiteral("] ") : QString()) +
                       p.riga().fieldByName(QStringLiteral("CODEDUE")).asString();
        return out;
    }

    // Writes the export lines to a file as code-page bytes with CRLF ends, then has Python parse
    // them. Each string returned is the repr of one row, so tabs, quotes and accented letters are
    // judged by a reader independent of the exporter.
    QStringList csv(const SceltaArticoli &s)
    {
        const QString file = dir.file(QStringLiteral("rp.XLS"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString &r : RigheExportListino(FDB->Database, s, QDate(2026, 12, 15)))
            f.write(db::toCodepage(r) + "\r\n");
        // Closed before Python starts, since bytes still in the write buffer would be missing from
        // what it reads.
        f.close();
        // newline='' keeps the CRLFs as they are, so the script can split on them itself; the
        // [:-1] drops the empty piece after the last one. QUOTE_NONE leaves quotation marks as
        // ordinary characters of the field.
        const peers::Result r = peers::python(QStringLiteral(R"py(
import csv, sys
with open(sys.argv[1], newline='', encoding='cp1252') as f:
    raw = f.read()
for row in csv.reader(raw.split('\r\n')[:-1], delimiter='\t', quoting=csv.QUOTE_NONE):
    print(repr(row))
)py"),
                                              {file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The repr of a row is never an empty text, so skipping empty parts removes only the piece
        // after the final newline and a blank sheet row would still be counted.
        return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(ListinoTest, OrdersAndGroups)
{
    SceltaArticoli s;
    // A selection left at its defaults takes all articles by description and opens no groups,
    // which is why SFUS05 stands before MART01 here but after it by code.
    EXPECT_EQ(codici(s), QStringList({"ABET04", "CACC02", "SFUS05", "MART01", "VERN03"}));
    s.ordine = SceltaArticoli::Codice;
    EXPECT_EQ(codici(s), QStringList({"ABET04", "CACC02", "MART01", "SFUS05", "VERN03"}));
    s.ordine = SceltaArticoli::Fornitore;
    // The article without a supplier comes first, under a group with an empty name. Within a
    // supplier the description decides, and only the first article carries the group mark.
    EXPECT_EQ(codici(s), QStringList({"[] SFUS05", "[Colori Blu] ABET04", "VERN03", "[Utensili Verdi] CACC02",
                                      "MART01"}));
    s.ordine = SceltaArticoli::Categoria;
    EXPECT_EQ(codici(s),
              QStringList({"[] SFUS05", "[Utensili] CACC02", "MART01", "[Vernici] ABET04", "VERN03"}));
    // One category: the others are passed over and no group line is needed.
    s.tutti = false;
    // scelto holds the number and nomeScelto the name of the same category.
    s.scelto = QStringLiteral("1");
    s.nomeScelto = QStringLiteral("Vernici");
    EXPECT_EQ(codici(s), QStringList({"ABET04", "VERN03"}));
    // nomeScelto still says Vernici from the step before, yet the articles expected are those of
    // supplier 7: the choice goes by scelto alone.
    s.ordine = SceltaArticoli::Fornitore;
    s.scelto = QStringLiteral("7");
    EXPECT_EQ(codici(s), QStringList({"CACC02", "MART01"}));
    s.scelto = QStringLiteral("99"); // no article of its own
    EXPECT_TRUE(codici(s).isEmpty());
}

// The list walks the articles in the order the engine's query gives them: code-page bytes (capitals
// before small letters, accented letters after "z"), a shorter text first on a common start, equal
// keys in record order, deleted rows left out, blank keys first.
TEST_F(ListinoTest, OrderIsTheQueryOrder)
{
    // Each row provokes a rule of the ordering: "mart01" against MART01 for case, "È" for letters
    // beyond "z", 8001 twice for equal keys, and "8", "8001", "80012" for common starts. Row 11
    // would sort early by barcode and description, so its deletion shows if it is ignored.
    const struct {
        const char *codice, *codedue, *barcode, *descrizione, *fornitore, *categoria;
    } extra[] = {
        {"6", "mart01", "", "martello", "Utensili Verdi", "Utensili"},
        {"7", "ÈBANO", "8001", "Èbano lucidato", "Ébene", "Legni"},
        {"8", "ZAPPA", "8001", "Chiodi", "Utensili Verdi", "Giardino"},
        {"9", "CHIO", "80012", "Chiodi", "", "Utensili"},
        {"10", "", "8", "Chiodi sfusi", "Colori Blu", ""},
        {"11", "GONE", "1", "Abete", "Colori Blu", "Vernici"},
        {"12", "ZAPPA", "", "Chiodi ", "Utensili Verdi", "Giardino"},
    };
    for (const auto &a : extra)
        aggiungi(QStringLiteral("ARTICOLI"), {{"CODICE", a.codice},
                                              {"CODEDUE", QString::fromUtf8(a.codedue)},
                                              {"BARCODE", a.barcode},
                                              {"DESCRIZION", QString::fromUtf8(a.descrizione)},
                                              {"FORNITORE", QString::fromUtf8(a.fornitore)},
                                              {"CATEGORIA", a.categoria}});
    {
        // The block ends this table's life before the lists are walked.
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        // An assertion rather than an expectation: without the row found, deleteRecord would have
        // no known target.
        ASSERT_TRUE(t.locate(QStringLiteral("CODICE"), QStringLiteral("11")));
        t.deleteRecord();
    }
    for (const OrdineListino &c : OrdiniListino) {
        const QStringList atteso = CodiciDellaQuery(c.righe);
        SceltaArticoli s;
        s.ordine = c.ordine;
        PercorsoArticoli p(FDB->Database, s, c.perBarcode);
        QStringList visti;
        while (p.avanti())
            visti << p.riga().fieldByName("CODICE").asString();
        EXPECT_EQ(visti, atteso) << c.righe;
        // Five articles from the fixture plus seven added less one deleted. The count catches a
        // case where query and walk agree because both lost the same rows.
        EXPECT_EQ(visti.size(), 11) << c.righe;
        EXPECT_FALSE(visti.contains(QStringLiteral("11"))) << c.righe;
    }
}

// A list longer than the rows put in order before its first page: every row still in the query's
// order, walked again from the start as well as after part of a walk.
TEST_F(ListinoTest, LongListKeepsTheQueryOrderPastItsFirstPages)
{
    const char *const fornitori[] = {"Colori Blu", "Utensili Verdi", "", "Ébene"};
    const char *const categorie[] = {"Utensili", "Vernici", "Giardino", ""};
    for (int i = 0; i < 700; ++i) {
        // 389 shares no factor with 700, so j takes each value from 0 to 699 exactly once while
        // jumping about: i = 0, 1, 2, 3 gives 0, 389, 78, 467.
        const int j = i * 389 % 700; // the record order far from any of the orders
        aggiungi(QStringLiteral("ARTICOLI"),
                 {{"CODICE", QString::number(1000 + i)},
                  {"CODEDUE", QStringLiteral("C%1").arg(j % 90)},
                  {"BARCODE", QStringLiteral("800%1").arg(j % 70)},
                  // A long common start and many equal texts.
                  {"DESCRIZION", QStringLiteral("LAMPADINA A TESTA SVASATA %1").arg(j % 37)},
                  {"FORNITORE", QString::fromUtf8(fornitori[j % 4])},
                  {"CATEGORIA", QString::fromUtf8(categorie[j % 3])}});
    }
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        // Two rows in different parts of the added records are removed, which leaves 5 + 700 - 2 =
        // 703 for the counts below.
        for (const char *codice : {"1003", "1500"}) {
            ASSERT_TRUE(t.locate(QStringLiteral("CODICE"), QString::fromLatin1(codice)));
            t.deleteRecord();
        }
    }
    for (const OrdineListino &c : OrdiniListino) {
        SCOPED_TRACE(c.righe);
        const QStringList atteso = CodiciDellaQuery(c.righe);
        // Checked before walking, so that the comparisons start from a reference list known to be
        // complete.
        ASSERT_EQ(atteso.size(), 703);
        SceltaArticoli s;
        s.ordine = c.ordine;
        PercorsoArticoli p(FDB->Database, s, c.perBarcode);
        // Takes up to quanti articles from wherever p stands, since p is captured by reference and
        // keeps its place between calls. The size is tested before avanti(), so a walk stopped at
        // its limit has not consumed one article too many.
        const auto cammina = [&p](int quanti) {
            QStringList visti;
            while (visti.size() < quanti && p.avanti())
                visti << p.riga().fieldByName("CODICE").asString();
            return visti;
        };
        // Stops part of the way on purpose: the restart that follows must work from the middle of
        // a walk, with rows still to come.
        EXPECT_EQ(cammina(100), atteso.mid(0, 100));
        p.daCapo();
        // The limit of 1000 is beyond the 703 articles, so this walk ends by reaching the end of
        // the list.
        EXPECT_EQ(cammina(1000), atteso);
        p.daCapo();
        // The same again, this time restarted after a walk that had already reached the end.
        EXPECT_EQ(cammina(1000), atteso);
        // Partial walks and restarts must neither repeat nor drop entries in the list of rows held
        // by p.
        EXPECT_EQ(int(p.righe().size()), 703);
    }
}

TEST_F(ListinoTest, Prices)
{
    // Opened on the CODEDUE index because findKey looks the article up by that key.
    db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODEDUE"));
    t.open();
    ASSERT_TRUE(t.findKey(QStringLiteral("MART01")));
    // Figures for MART01, which has 10% discount and 20% VAT. Purchase: 45 becomes 54 with VAT.
    // First list price: 100 stands undiscounted without VAT, while with it 100 less 10% is 90, and
    // 90 plus 20% is 108.
    const struct {
        bool ivati;
        int listino;
        double acquisto, vendita;
    } casi[] = {{false, 1, 45, 100}, {true, 1, 54, 108}, {false, 2, 45, 90}, {true, 3, 54, 86.4}};
    for (const auto &k : casi) {
        // Compared with a tolerance because percentages of a double seldom come out exact.
        EXPECT_NEAR(PrezzoAcquistoNetto(t, k.ivati), k.acquisto, 1e-9) << k.ivati;
        EXPECT_NEAR(PrezzoListino(t, k.listino, k.ivati), k.vendita, 1e-9) << k.listino;
    }
}

TEST_F(ListinoTest, ByDescriptionGolden)
{
    SceltaArticoli s;
    // Switches on the optional columns beside the default ones, which leaves the description its
    // narrowest room; the long description checked below must still be whole.
    s.acquisto = s.iva = s.sconto = s.reparto = true;
    const auto pagine = stampa(QStringLiteral("descrizione"), s);
    ASSERT_EQ(pagine.size(), 1u);
    // The golden text holds the word boxes, so a shifted column fails as well as a changed word.
    // The checks after it hold on their own, whatever the golden file contains.
    expectGolden(QStringLiteral("reports/golden/listino-descrizione.txt"), pdfBoxesText(pagine));
    const QString testo = pageText(pagine[0]);
    EXPECT_TRUE(testo.contains("1.234,50"));
    EXPECT_TRUE(testo.contains("45,00"));
    EXPECT_TRUE(testo.contains("confezione risparmio famiglia")); // whole in its column
}

TEST_F(ListinoTest, ByCodeWithBarcodesAndVatGolden)
{
    SceltaArticoli s;
    s.ordine = SceltaArticoli::Codice;
    s.barcode = true;
    s.ivati = true;
    s.acquisto = true;
    // The unit column is on by default, so it has to be switched off for the last check to mean
    // anything.
    s.um = false;
    const auto pagine = stampa(QStringLiteral("codice"), s);
    expectGolden(QStringLiteral("reports/golden/listino-codice.txt"), pdfBoxesText(pagine));
    const QString testo = pageText(pagine[0]);
    EXPECT_TRUE(testo.contains("8001234567890"));
    // The prices of MART01 with VAT, the same 108 and 54 that the Prices test computes.
    EXPECT_TRUE(testo.contains("108,00"));
    EXPECT_TRUE(testo.contains("54,00"));
    EXPECT_FALSE(testo.contains("U.M."));
}

TEST_F(ListinoTest, BySupplierGolden)
{
    SceltaArticoli s;
    s.ordine = SceltaArticoli::Fornitore;
    const auto pagine = stampa(QStringLiteral("fornitore"), s);
    expectGolden(QStringLiteral("reports/golden/listino-fornitore.txt"), pdfBoxesText(pagine));
    const std::vector<PdfWord> &w = pagine[0];
    const PdfWord *colori = findWord(w, QStringLiteral("Colori"));
    const PdfWord *utensili = findWord(w, QStringLiteral("Verdi"));
    // Both words must be found before their boxes are read through the pointers.
    ASSERT_TRUE(colori && utensili);
    // Vertical positions grow down the page, so the smaller yMin is the group printed higher.
    EXPECT_LT(colori->yMin, utensili->yMin);
    EXPECT_EQ(pageText(w).count(QStringLiteral("Fornitore:")), 3); // empty supplier, Colori Blu, Utensili Verdi
}

TEST_F(ListinoTest, ByCategoryGoldenAndOneCategory)
{
    SceltaArticoli s;
    s.ordine = SceltaArticoli::Categoria;
    // Passed on to the PDF as the page's orientation; s is reused below, so the single-category
    // list is landscape too.
    s.orizzontale = true;
    const auto pagine = stampa(QStringLiteral("categoria"), s);
    expectGolden(QStringLiteral("reports/golden/listino-categoria.txt"), pdfBoxesText(pagine));
    EXPECT_EQ(pageText(pagine[0]).count(QStringLiteral("Categoria:")), 3);

    s.tutti = false;
    s.scelto = QStringLiteral("1");
    s.nomeScelto = QStringLiteral("Vernici");
    const QString una = pageText(stampa(QStringLiteral("vernici"), s)[0]);
    EXPECT_TRUE(una.contains(QStringLiteral("Categoria: Vernici"))) << una.toStdString();
    // A list of one category names it once, above the captions, and prints no group line before
    // its articles.
    EXPECT_EQ(una.count(QStringLiteral("Categoria:")), 1);
    EXPECT_FALSE(una.contains(QStringLiteral("Martello")));
}

TEST_F(ListinoTest, PagesTurnAtTheLimitAndRestartAt150)
{
    // With the prefix Zeta these rows are easy to tell from the fixture's own articles and sort
    // among themselves by their padded numbers.
    for (int i = 0; i < 120; ++i)
        aggiungi("ARTICOLI", {{"CODICE", QString::number(100 + i)},
                              {"CODEDUE", QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0'))},
                              {"DESCRIZION", QStringLiteral("Zeta %1").arg(i, 3, 10, QLatin1Char('0'))},
                              {"PREZZO1", "1"}});
    plat::RecordingCanvas rec;
    SceltaArticoli s;
    const int n = DisegnaListino(rec, FDB->Database, s, ditta(), QDate(2026, 12, 15));
    ASSERT_GE(n, 2);
    // The division comes first and drops the remainder, so the order of the operations matters: a
    // height of 7015 gives 70 * 97 = 6790, where multiplying first would give 6804.
    const int B = rec.pageHeight() / 100 * 97;
    // Starts from the second page, because the first carries the title lines and its captions
    // stand elsewhere. Index p is page number p + 1, hence the "- 2 -" expected on the first one
    // checked.
    for (int p = 1; p < n; ++p) {
        const plat::RecordedPage &pg = rec.pages()[size_t(p)];
        ASSERT_NE(pg.find(QStringLiteral("Codice")), nullptr);
        EXPECT_EQ(pg.find(QStringLiteral("Codice"))->y, 150);
        EXPECT_NE(pg.find(QStringLiteral("- %1 -").arg(p + 1)), nullptr);
        for (const plat::RecordedText &t : pg.texts) {
            if (t.text.startsWith(QStringLiteral("Zeta"))) {
                // The whole row has to end above the limit, not merely begin there.
                EXPECT_LT(t.y + t.height, B);
            }
        }
    }
}

// Many articles, the widest description written with the code page's own letters (quotes,
// dashes, €, Œ, the ellipsis) and the widest prices among ordinary ones, in one category's list:
// each column takes the largest type, up to the row's, at which every text of it is whole, and
// every text is drawn whole at it.
TEST_F(ListinoTest, EachColumnTakesTheLargestTypeItsWidestTextIsWholeIn)
{
    const QString larga = QString::fromUtf8("LAMPADA “ŒUVRE” — 230 V … € 12 ‰ – ‘SÌ’ ÆØÅ GRANDE");
    // The three extreme values sit in different rows, well inside the list, so a size chosen from
    // the first few articles alone would be too large. NUMCAT 5 is what the selection below
    // matches.
    for (int i = 0; i < 150; ++i)
        aggiungi("ARTICOLI",
                 {{"CODICE", QString::number(100 + i)},
                  {"CODEDUE", QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0'))},
                  {"DESCRIZION", i == 77 ? larga : QStringLiteral("Vite %1 mm").arg(i)},
                  {"PREZZOACQ", i == 120 ? QStringLiteral("-98765432.1") : QString::number(i % 9 + 1)},
                  {"PREZZO1", i == 33 ? QStringLiteral("9876543.21") : QString::number(i + 10)},
                  {"NUMCAT", "5"},
                  {"CATEGORIA", "Lampade"}});
    SceltaArticoli s;
    s.ordine = SceltaArticoli::Categoria;
    s.tutti = false;
    s.scelto = QStringLiteral("5");
    s.nomeScelto = QStringLiteral("Lampade");
    s.acquisto = s.iva = s.sconto = s.reparto = true; // every column: narrower ones
    plat::RecordingCanvas rec;
    const int pagine = DisegnaListino(rec, FDB->Database, s, ditta(), QDate(2026, 12, 15));
    // Each column's caption box on the first page, and the texts under it on every page.
    const auto colonna = [&](const QString &titolo) {
        const plat::RecordedText *t = rec.pages()[0].find(titolo);
        EXPECT_TRUE(t);
        for (const plat::RecordedShape &r : rec.pages()[0].shapes)
            if (t && r.kind == plat::RecordedShape::Kind::Rectangle && r.rect.left() <= t->x &&
                t->x < r.rect.right())
                return r.rect;
        return QRect();
    };
    const struct {
        const char *titolo;
        QString largo;
        // Tells the column's own texts from others within the same horizontal span. For prices a
        // comma is enough, since captions have none and amounts are printed with decimals.
        std::function<bool(const QString &)> suo;
    } casi[] = {
        {"Descrizione", larga,
         [&](const QString &t) { return t == larga || t.startsWith(QStringLiteral("Vite ")); }},
        {"Prz. Acquisto", QStringLiteral("-98.765.432,10"),
         [](const QString &t) { return t.contains(QLatin1Char(',')); }},
        {"Prz Listino", QStringLiteral("9.876.543,21"),
         [](const QString &t) { return t.contains(QLatin1Char(',')); }},
    };
    for (const auto &k : casi) {
        SCOPED_TRACE(k.titolo);
        const QRect box = colonna(QString::fromUtf8(k.titolo));
        ASSERT_FALSE(box.isNull());
        // Ten units are kept free on each side of the text.
        const int stanza = box.width() - 20;
        // The size expected: the largest from the row's 9 points at which the widest is whole.
        int atteso = 9;
        // Measured on the same recording canvas and with the same typeface as the list, so the
        // widths compare directly. The loop goes down one point at a time and never below 6.
        rec.setFont(plat::CanvasFont{ditta().carattere, atteso, false, false, false, Qt::black});
        while (atteso > 6 && rec.textWidth(k.largo) > stanza)
            rec.setFontSize(--atteso);
        // If the widest text fitted at 9 points no shrinking would be needed, and the checks that
        // follow would prove nothing.
        ASSERT_LT(atteso, 9) << "the widest text should not fit at the row's type";
        int visti = 0;
        bool largoVisto = false;
        for (int p = 0; p < pagine; ++p)
            for (const plat::RecordedText &t : rec.pages()[size_t(p)].texts) {
                // Only the first page needs this test by height, because the title lines stand
                // above its captions; five units allow for texts on nearly the same line.
                if (t.y <= rec.pages()[0].find(QString::fromUtf8(k.titolo))->y + 5 && p == 0)
                    continue; // the caption and what is above it
                if (t.x < box.left() || t.x >= box.right() || !k.suo(t.text))
                    continue;
                ++visti;
                largoVisto = largoVisto || t.text == k.largo;
                EXPECT_EQ(t.font.size, atteso) << t.text.toStdString();
                EXPECT_GE(t.x, box.left() + 10) << t.text.toStdString();
                // One unit of slack allows for rounding in the measured width.
                EXPECT_LE(t.x + t.width, box.right() - 10 + 1) << t.text.toStdString();
            }
        // Exactly one text per added article: none was skipped, and the fixture's articles of
        // other categories stayed out.
        EXPECT_EQ(visti, 150);
        EXPECT_TRUE(largoVisto);
    }
}

// With VAT the prices printed are those after discount and VAT: the price columns take the type
// at which the widest of those is whole, however short the prices as stored.
TEST_F(ListinoTest, WithVatThePriceColumnsAreSizedOnThePricesPrinted)
{
    // A discount of -10 is a surcharge, so rows 60 and 150 print more digits than they store:
    // 90,000,000 becomes 99,000,000 and then 120,780,000 with VAT. A column sized on the stored
    // price would be too narrow for it.
    for (int i = 0; i < 200; ++i)
        aggiungi("ARTICOLI",
                 {{"CODICE", QString::number(100 + i)},
                  {"CODEDUE", QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0'))},
                  {"DESCRIZION", QStringLiteral("Vite %1 mm").arg(i)},
                  {"PREZZOACQ", i == 60 ? QStringLiteral("90000000") : QString::number(i % 9 + 1)},
                  {"SCOACQ", i == 60 ? QStringLiteral("-10") : QStringLiteral("0")},
                  {"PREZZO1", i == 150 ? QStringLiteral("9000000") : QString::number(i + 10)},
                  {"SCONTO", i == 150 ? QStringLiteral("-10") : QStringLiteral("0")},
                  {"IVA", "22"}});
    SceltaArticoli s;
    s.ivati = true;
    s.acquisto = s.iva = s.sconto = s.reparto = true; // every column: narrower ones
    plat::RecordingCanvas rec;
    const int pagine = DisegnaListino(rec, FDB->Database, s, ditta(), QDate(2026, 12, 15));
    const struct {
        const char *titolo;
        QString largo; // 90,000,000 + 10% + 22% VAT; 9,000,000 + 10% + 22% VAT
    } casi[] = {{"Prz. Acquisto", QStringLiteral("120.780.000,00")},
                {"Prz Listino", QStringLiteral("12.078.000,00")}};
    for (const auto &k : casi) {
        SCOPED_TRACE(k.titolo);
        const plat::RecordedText *titolo = rec.pages()[0].find(QString::fromUtf8(k.titolo));
        ASSERT_TRUE(titolo);
        QRect box;
        for (const plat::RecordedShape &r : rec.pages()[0].shapes)
            if (r.kind == plat::RecordedShape::Kind::Rectangle && r.rect.left() <= titolo->x &&
                titolo->x < r.rect.right())
                box = r.rect;
        ASSERT_FALSE(box.isNull());
        int atteso = 9;
        rec.setFont(plat::CanvasFont{ditta().carattere, atteso, false, false, false, Qt::black});
        // The same search as in the test above: step down from 9 points, no lower than 6, until
        // the widest printed price fits between the margins.
        while (atteso > 6 && rec.textWidth(k.largo) > box.width() - 20)
            rec.setFontSize(--atteso);
        ASSERT_LT(atteso, 9) << "the widest price should not fit at the row's type";
        int visti = 0;
        bool largoVisto = false;
        for (int p = 0; p < pagine; ++p)
            for (const plat::RecordedText &t : rec.pages()[size_t(p)].texts) {
                // Leaves out what stands at or above the first page's caption, what lies outside
                // the box, and any text without a decimal comma.
                if ((p == 0 && t.y <= titolo->y + 5) || t.x < box.left() || t.x >= box.right() ||
                    !t.text.contains(QLatin1Char(',')))
                    continue;
                ++visti;
                largoVisto = largoVisto || t.text == k.largo;
                EXPECT_EQ(t.font.size, atteso) << t.text.toStdString();
                EXPECT_GE(t.x, box.left() + 10) << t.text.toStdString();
                EXPECT_LE(t.x + t.width, box.right() - 10 + 1) << t.text.toStdString();
            }
        // A lower bound, because this list is not limited to one category and the fixture's own
        // articles share the columns with the 200 added.
        EXPECT_GE(visti, 200);
        EXPECT_TRUE(largoVisto);
    }
}

TEST_F(ListinoTest, SheetRP)
{
    SceltaArticoli s;
    QStringList r = csv(s);
    // Title, blank line, headings and the five articles.
    ASSERT_EQ(r.size(), 8);
    EXPECT_EQ(r[0], "['LISTINO ARTICOLI - (prezzi IVA esclusa) 15/12/2026']");
    // The blank line holds a single space, so it is still a row with one field.
    EXPECT_EQ(r[1], "[' ']");
    EXPECT_EQ(r[2], "['CODICE', 'DESCRIZIONE', 'U.M.', 'PRZ. LISTINO', '']");
    // The code field itself starts with an apostrophe, which is why repr encloses it in double
    // quotation marks. The comma inside the description does not split it, as the separator is the
    // tab.
    EXPECT_EQ(r[3], "[\"'ABET04\", 'Abete sbiancante per legno da esterni e da interni, confezione risparmio famiglia', 'KG', '12,00', '']");
    EXPECT_EQ(r[7], "[\"'VERN03\", 'Vernice bianca 1 litro', 'LT', '1.234,50', '']");

    // Every column, prices with VAT, by supplier: group lines before each supplier.
    s.ordine = SceltaArticoli::Fornitore;
    s.um = false;
    s.acquisto = s.iva = s.sconto = s.reparto = s.ivati = true;
    s.barcode = true;
    r = csv(s);
    EXPECT_EQ(r[0], "['LISTINO ARTICOLI - (prezzi IVA inclusa) 15/12/2026']");
    EXPECT_EQ(r[2], "['CODICE', 'DESCRIZIONE', 'PRZ. ACQUISTO', 'PRZ. LISTINO', 'IVA', 'SCONTO', 'REPARTO']");
    EXPECT_EQ(r[3], "[' ']");
    // The article without a supplier still gets its group: a blank line, then the label with
    // nothing after it.
    EXPECT_EQ(r[4], "['Fornitore: ']");
    EXPECT_TRUE(r.contains("['Fornitore: Utensili Verdi']"));
    // With barcodes on, the barcode stands in the code column. The prices are again 54 and 108,
    // beside the 20% VAT and 10% discount they come from.
    EXPECT_TRUE(r.contains("[\"'8001234567890\", 'Martello da carpentiere', '54,00', '108,00', '20', '10', 'A1']"))
        << r.join('\n').toStdString();

    // One supplier: its line before the heading, no group lines.
    s.tutti = false;
    s.scelto = QStringLiteral("7");
    s.nomeScelto = QStringLiteral("Utensili Verdi");
    r = csv(s);
    // Title, blank line, the supplier's line, headings and the two articles of supplier 7.
    ASSERT_EQ(r.size(), 6);
    EXPECT_EQ(r[2], "['Fornitore: Utensili Verdi']");
    EXPECT_TRUE(r[3].startsWith("['CODICE'"));
}

TEST_F(ListinoTest, PreviewShowsThePageOneWhileTheOthersAreDrawn)
{
    for (int i = 0; i < 120; ++i)
        aggiungi("ARTICOLI", {{"CODICE", QString::number(100 + i)},
                              {"CODEDUE", QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0'))},
                              {"DESCRIZION", QStringLiteral("Zeta %1").arg(i, 3, 10, QLatin1Char('0'))},
                              {"PREZZO1", "1"}});
    // A recording canvas with the preview's own size and resolution, so that its page count is the
    // one the preview would reach if left to finish.
    plat::RecordingCanvas rec(QSize(plat::ImageCanvas::PreviewWidth, plat::ImageCanvas::PreviewHeight),
                              plat::ImageCanvas::ScreenDpi);
    const int tutte = DisegnaListino(rec, FDB->Database, SceltaArticoli{}, ditta(), QDate(2026, 12, 15));
    // With three pages or more, a preview that shows one is clearly still unfinished.
    ASSERT_GE(tutte, 3);

    TFStampe f(&FDB->Database);
    // The first events the preview lets through come after its first page.
    int pagine = -1;
    bool completa = true, visibile = false, immagine = false;
    // Queued before the click because BAsricoliClick returns only once the modal preview is
    // closed. The lambda therefore runs inside the preview's event loop, and has to read what it
    // needs and close the window itself.
    QTimer::singleShot(0, [&] {
        auto *p = qobject_cast<plat::ListPreview *>(QApplication::activeModalWidget());
        if (!p)
            return;
        pagine = p->pageCount();
        completa = p->isComplete();
        visibile = p->isVisible();
        immagine = !p->findChild<QLabel *>(QStringLiteral("Image"))->pixmap().isNull();
        p->close();
    });
    f.BAsricoliClick();
    EXPECT_EQ(pagine, 1);
    EXPECT_FALSE(completa);
    EXPECT_TRUE(visibile);
    EXPECT_TRUE(immagine);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

// The preview shows the pages of the print, each laid out as the print lays it out: as many pages
// as the PDF file its own "Stampa" writes, each with the printed page's shape.
TEST_F(ListinoTest, PreviewHasThePagesOfThePrint)
{
    for (int i = 0; i < 300; ++i)
        aggiungi("ARTICOLI", {{"CODICE", QString::number(100 + i)},
                              {"CODEDUE", QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0'))},
                              {"DESCRIZION", QStringLiteral("Zeta %1").arg(i, 3, 10, QLatin1Char('0'))},
                              {"PREZZO1", "1"}});
    const QString file = dir.file(QStringLiteral("listino-anteprima.pdf"));
    // Set before the form is used, so that the preview's print button writes to this file and not
    // to a printer.
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(file));
    TFStampe f(&FDB->Database);
    int pagine = -1;
    QSize immagine;
    // Polls instead of firing once, because here the preview must have drawn all its pages before
    // it is counted.
    QTimer attesa;
    attesa.setInterval(5);
    QObject::connect(&attesa, &QTimer::timeout, [&] {
        auto *p = qobject_cast<plat::ListPreview *>(QApplication::activeModalWidget());
        if (!p || !p->isComplete())
            return;
        // Stopped before the button is clicked, so that events handled during the print cannot run
        // this code a second time.
        attesa.stop();
        pagine = p->pageCount();
        immagine = p->findChild<QLabel *>(QStringLiteral("Image"))->pixmap().size();
        // Printed while the preview is still open, and closed afterwards so that BAsricoliClick
        // can return.
        p->findChild<QPushButton *>(QStringLiteral("bprint"))->click();
        p->close();
    });
    attesa.start();
    f.BAsricoliClick();
    ASSERT_TRUE(QFile::exists(file));
    const auto stampate = pdfWords(file);
    // Several pages are needed for the comparison of counts to say something about where pages
    // turn.
    ASSERT_GE(stampate.size(), 3u);
    EXPECT_EQ(pagine, int(stampate.size()));
    // The printed page scaled into the preview's 776 x 1150.
    const QSize pagina = plat::PrintJob::pdfPageSize();
    EXPECT_EQ(immagine, pagina.scaled(QSize(plat::ImageCanvas::PreviewWidth, plat::ImageCanvas::PreviewHeight),
                                      Qt::KeepAspectRatio));
}

namespace {

// The caption boxes begin under the date line and under the chosen category's line, on the
// preview's screen-resolution page as on the printer's.
TEST_F(ListinoTest, CaptionBoxesStartUnderTheLinesAboveThem)
{
    struct Pagina {
        QSize size;
        int dpi;
    };
    // The second page is A4 at 600 dpi. Text heights and line positions are rounded very
    // differently at the two resolutions, so an overlap may appear on only one of them.
    for (const Pagina &p : {Pagina{{plat::ImageCanvas::PreviewWidth, plat::ImageCanvas::PreviewHeight},
                                   plat::ImageCanvas::ScreenDpi},
                            Pagina{{4960, 7015}, 600}})
        for (const bool una : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 dpi%2").arg(p.dpi).arg(una ? ", one category" : "").toStdString());
            SceltaArticoli s;
            if (una) {
                s.ordine = SceltaArticoli::Categoria;
                s.tutti = false;
                s.scelto = QStringLiteral("1");
                s.nomeScelto = QStringLiteral("Vernici");
            }
            plat::RecordingCanvas rec(p.size, p.dpi);
            DisegnaListino(rec, FDB->Database, s, ditta(), QDate(2026, 12, 15));
            const plat::RecordedPage &pg = rec.pages()[0];
            // Pointers into the page held by rec, valid while rec lives. find gives null for a
            // text that was not drawn, which the loop below asserts against before using it.
            std::vector<const plat::RecordedText *> sopra{pg.find(QStringLiteral("15 Dicembre 2026"))};
            if (una)
                sopra.push_back(pg.find(QStringLiteral("Categoria: Vernici")));
            int scatole = 0;
            for (const plat::RecordedShape &r : pg.shapes) {
                if (r.kind != plat::RecordedShape::Kind::Rectangle)
                    continue;
                ++scatole;
                for (const plat::RecordedText *t : sopra) {
                    ASSERT_NE(t, nullptr);
                    // Positions grow downwards, so the top of each box must be at or below the
                    // bottom of each line above it. Every rectangle on the page is held to this,
                    // not just the first.
                    EXPECT_GE(r.rect.top(), t->y + t->height) << t->text.toStdString();
                }
            }
            // Without a rectangle the loop would check nothing and the test would pass empty.
            EXPECT_GT(scatole, 0);
        }
}

} // namespace
