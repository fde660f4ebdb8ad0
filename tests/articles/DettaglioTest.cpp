// The under-stock list: the fill from the article archive and the supplier orders written from
// the quantities typed, read back with python3-dbfread.

#include "articles/Dettaglio.h"
#include "../foundation/Golden.h"
#include "AltroProgramma.h"
#include "GridFit.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "articles/ArchivioArticoli.h"
#include "articles/Cartella.h"
#include "articles/OrdiniSottoscorta.h"
#include "articles/articoli.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Giacenze.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/PrintJob.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

namespace {

struct Scorta {
    QString codice, descrizione;
    QVariant numfor; // invalid: no supplier
    QVariant ordine; // invalid: nothing typed
    double prezzo = 0;
    int iva = 22;
};

class DettaglioTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        makeConfig();
        lista = new TFDettaglio(&FDB->Database);
    }
    void TearDown() override
    {
        delete lista;
        StartupFixture::TearDown();
    }

    void scorta(const std::vector<Scorta> &rows)
    {
        db::Table t(&FDB->Database, QStringLiteral("SSCORTA"));
        t.open();
        for (const Scorta &s : rows) {
            t.append();
            t["CODICE"].setString(s.codice);
            t["CODEDUE"].setString(QStringLiteral("C") + s.codice);
            t["BARCODE"].setString(QStringLiteral("80") + s.codice);
            t["DESCRIZION"].setString(s.descrizione);
            t["MISURA"].setString(QStringLiteral("PZ"));
            if (s.numfor.isValid())
                t["NUMFOR"].setValue(s.numfor);
            if (s.ordine.isValid())
                t["ORDINE"].setValue(s.ordine);
            t["PREZZOACQ"].setFloat(s.prezzo);
            t["IVA"].setInteger(s.iva);
            t.post();
        }
    }

    void fornitore(int codice, const QString &nome)
    {
        db::Table t(&FDB->Database, QStringLiteral("FORNITOR"));
        t.open();
        t.append();
        t["CODICE"].setInteger(codice);
        t["NOME"].setString(nome);
        t["ADDRESS"].setString(QStringLiteral("Via Roma 1"));
        t["CAP"].setInteger(20100);
        t["CITTA"].setString(QStringLiteral("Milano"));
        t["PIVACF"].setString(QStringLiteral("01234567890"));
        t["PAGAMENTO"].setString(QStringLiteral("30 gg"));
        t.post();
    }

    // Headers and lines of the orders as python3-dbfread reads them.
    QString ordiniLetti()
    {
        const peers::Result r = peers::python(QStringLiteral(R"(
import sys, dbfread
d = sys.argv[1] + '/'
n = lambda v: v if v is None else '%.4f' % v
for h in dbfread.DBF(d + 'ORDINI.DBF', encoding='cp1252'):
    print('H', h['NUMFAT'], h['NUMREG'], repr(h['NUMFOR'].strip()), h['TIPO'], h['DATAFAT'], h['MYDATA'],
          repr(h['FORNITORE']), h['CAP'], h['AUTOMATICO'], n(h['IMPONIBILE']), n(h['IMPOSTA']), n(h['TOTALE']))
for l in dbfread.DBF(d + 'ARCART_O.DBF', encoding='cp1252'):
    print('L', l['NUMREG'], l['CODICE'], l['CODEDUE'], l['QUANTITA'], l['PREZZO'], l['IMPORTO'], l['IVA'],
          repr(l['NUMCLI'].strip()), l['DATAREG'])
for c in dbfread.DBF(d + 'COUNTERS.DBF'):
    print('C', c['ACQUISTI'])
)"),
                                              {dir.dati()});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out);
    }

    // The list shown in `finestra` at 800 x 600, as the owner has it.
    void mostraIn(QWidget &finestra)
    {
        lista->setParent(&finestra);
        finestra.resize(800, 600);
        lista->resize(finestra.size());
        finestra.show();
        lista->FormShow();
        QApplication::setActiveWindow(&finestra);
    }
    // A quantity typed into "Ordina Q.ta" of the grid's row `riga` and taken with Enter.
    void digita(int riga, const QString &testo)
    {
        const int ordine = lista->gScorta->model()->columnCount() - 1;
        lista->gScorta->setFocus();
        lista->gScorta->setCurrentIndex(lista->gScorta->model()->index(riga, ordine));
        QTest::keyClicks(lista->gScorta, testo.left(1)); // opens the cell's editor
        QTest::keyClicks(QApplication::focusWidget(), testo.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    plat::Clock::Fixed clock{QDateTime(QDate(2026, 5, 20), QTime(10, 0))};
    TFDettaglio *lista = nullptr;
};

} // namespace

TEST_F(DettaglioTest, OneOrderPerSupplierWithTheQuantitiesTyped)
{
    fornitore(5, QStringLiteral("CAFFÈ ROSSI"));
    SetCounter(FDB->Database, QStringLiteral("ACQUISTI"), 40);
    {
        db::Table o(&FDB->Database, QStringLiteral("ORDINI"));
        o.open();
        o.append();
        o["NUMFAT"].setInteger(7);
        o["NUMREG"].setInteger(12);
        o.post();
    }
    // Supplier 5's rows are split by one without quantity; supplier 9 has no card; two articles
    // have no supplier, one of them with 0 typed on purpose.
    scorta({{"1", "ALFA", 5, 2, 10.0, 22},
            {"2", "BETA", 5, QVariant(), 3.0, 22},
            {"3", "GAMMA", 5, 1.5, 4.0, 10},
            {"4", "DELTA", 9, 6, 1.0, 4},
            {"5", "EPSILON", QVariant(), 0, 2.0, 22},
            {"6", "ZETA", QVariant(), 1, 3.0, 22},
            {"7", "ETA", 9, QVariant(), 8.0, 22}});
    lista->FormShow();
    EXPECT_EQ(lista->PTotale->text(), "35,00"); // 20 + 6 + 6 + 0 + 3

    // Enter on the question, from the screen's button, is the way back: no order is made.
    const QString prima = ordiniLetti();
    dialogs.expectEnter(plat::DialogKind::Confirm, QStringLiteral("Generare gli Ordini di Acquisto?"));
    lista->BOrdina->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(ordiniLetti(), prima);

    dialogs.expectConfirm(QStringLiteral("Generare gli Ordini di Acquisto?"), true)
        .expectInformation(QStringLiteral("Sono stati generati 3 Ordini!"));
    lista->BOrdinaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(lista->chkordinati->isChecked());

    const QStringList righe = ordiniLetti().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList attese = {
        "H 7 12 ''    '' None None None None None", // the order that was there
        "H 8 41 '' O 20/05/2026 20260520 '' None None 3.0000 0.6600 3.6600",
        "H 9 42 '5' O 20/05/2026 20260520 'CAFFÈ ROSSI' 20100 True 26.0000 5.0000 31.0000",
        "H 10 43 '9' O 20/05/2026 20260520 '' None None 6.0000 0.2400 6.2400",
        "L 41 5 C5 0.0 2.0 0.0 22.0 '' 20/05/2026",
        "L 41 6 C6 1.0 3.0 3.0 22.0 '' 20/05/2026",
        "L 42 1 C1 2.0 10.0 20.0 22.0 '5' 20/05/2026",
        "L 42 3 C3 1.5 4.0 6.0 10.0 '5' 20/05/2026",
        "L 43 4 C4 6.0 1.0 6.0 4.0 '9' 20/05/2026",
        "C 43",
    };
    EXPECT_EQ(righe.join('\n').toStdString(), attese.join('\n').toStdString());
}

TEST_F(DettaglioTest, NothingTypedWritesNoOrder)
{
    scorta({{"1", "ALFA", 5, QVariant(), 10.0, 22}});
    lista->FormShow();
    lista->chkordinati->setChecked(true);
    dialogs.expectError(QStringLiteral("Nessuna quantità è stata specificata!"));
    lista->BOrdinaClick();
    EXPECT_TRUE(lista->chkordinati->isChecked()); // kept as it was

    // Declining the question writes nothing either.
    lista->chkordinati->setChecked(false);
    db::Table t(&FDB->Database, QStringLiteral("SSCORTA"));
    t.open();
    t.first();
    t.edit();
    t["ORDINE"].setFloat(3);
    t.post();
    lista->FormShow();
    dialogs.expectConfirm(QStringLiteral("Generare"), false);
    lista->BOrdinaClick();
    db::Table o(&FDB->Database, QStringLiteral("ORDINI"));
    o.open();
    EXPECT_TRUE(o.isEmpty());
    EXPECT_EQ(NextCounter(FDB->Database, QStringLiteral("ACQUISTI"), 0), 1);
}

TEST_F(DettaglioTest, FiltersIgnoreCaseAndAzzeraEmptiesOnlyTheRowsInView)
{
    scorta({{"1", "Alfa", 5, 2, 1.0},
            {"2", "BETA", 5, 3, 1.0},
            {"3", "beta due", 9, 0, 1.0},
            {"4", "GAMMA", 9, QVariant(), 1.0}});
    lista->FormShow();
    lista->chkordinati->setChecked(true);
    EXPECT_EQ(lista->gScorta->model()->rowCount(), 3); // 0 typed counts as a quantity
    lista->ECerca->setText(QStringLiteral("be"));
    EXPECT_EQ(lista->gScorta->model()->rowCount(), 2);
    lista->BAzzeraClick();
    lista->ECerca->clear();
    lista->chkordinati->setChecked(false);
    db::Table t(&FDB->Database, QStringLiteral("SSCORTA"), QStringLiteral("DESCRIZION"));
    t.open();
    QStringList ordini;
    for (t.first(); !t.eof(); t.next())
        ordini << (t["ORDINE"].isNull() ? QStringLiteral("-") : t["ORDINE"].asString());
    EXPECT_EQ(ordini.join(' '), "2 - - -");
}

TEST_F(DettaglioTest, FillTakesTheFilteredArticlesUnderTheirMinimum)
{
    db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION"));
    a.open();
    struct Art {
        const char *codice, *descr, *numfor;
        double carico, scorta;
    };
    for (const Art &x : {Art{"1", "CAFFE", "5", 2, 5}, Art{"2", "CACAO", "", 10, 5},
                         Art{"3", "CANNELLA", "", 1, 4}, Art{"4", "ZUCCHERO", "5", 0, 3},
                         Art{"5", "CAMOMILLA", "0012", 0, 2}, Art{"6", "CARDAMOMO", "  7", 0, 2}}) {
        a.append();
        a["CODICE"].setString(QLatin1String(x.codice));
        a["DESCRIZION"].setString(QLatin1String(x.descr));
        a["NUMFOR"].setString(QLatin1String(x.numfor));
        a["CARICO"].setFloat(x.carico);
        a["SCORTA"].setFloat(x.scorta);
        a["PREZZOACQ"].setFloat(1.25);
        a["IVA"].setInteger(10);
        a.post();
    }
    std::fill(std::begin(Accum1), std::end(Accum1), 0.0);
    std::fill(std::begin(Accum2), std::end(Accum2), 0.0);
    Accum2[2] = 6; // CACAO down to 4, under its 5
    a.setFilter(db::Filter::prefix(QStringLiteral("DESCRIZION"), QStringLiteral("CA")));
    ASSERT_TRUE(RiempiSottoscorta(FDB->Database, a));

    db::Table s(&FDB->Database, QStringLiteral("SSCORTA"), QStringLiteral("DESCRIZION"));
    s.open();
    QStringList righe;
    for (s.first(); !s.eof(); s.next())
        righe << s["DESCRIZION"].asString() + QLatin1Char(' ') + s["DEPOSITO"].asString() + QLatin1Char(' ') +
                     (s["NUMFOR"].isNull() ? QStringLiteral("-") : s["NUMFOR"].asString()) +
                     QLatin1Char(' ') + (s["ORDINE"].isNull() ? QStringLiteral("-") : s["ORDINE"].asString());
    EXPECT_EQ(righe.join(" | ").toStdString(),
              "CACAO 4 - - | CAFFE 2 5 - | CAMOMILLA 0 12 - | CANNELLA 1 - - | CARDAMOMO 0 7 -");
}

// The texts go to the list without the blanks, tabs and line ends around them, accented letters
// and the euro sign as they are, a code of digits to the supplier's figure as its value; what
// python3-dbfread reads from the list.
TEST_F(DettaglioTest, FillCopiesEachTextAndFigureAsItsColumnTakesIt)
{
    db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION"));
    a.open();
    struct Art {
        const char *codice, *codedue, *descr, *fornitore, *numfor, *misura;
        double imballo;
    };
    for (const Art &x : {Art{"1", "\tC1 ", "  CAFFÈ\tMOKA € 250G\r\n", " ROSSI SRL\t", "  0012", "PZ", 6},
                         Art{"2", "C2", "TÈ VERDE\xc2\xa0", "", "", "\tKG", 0},
                         Art{" 3", "C3", "ZUCCHERO", "BIANCHI", "7", "", 2.5}}) {
        a.append();
        a["CODICE"].setString(QString::fromUtf8(x.codice));
        a["CODEDUE"].setString(QString::fromUtf8(x.codedue));
        a["BARCODE"].setString(QStringLiteral("80") + QString::fromUtf8(x.codice).trimmed());
        a["DESCRIZION"].setString(QString::fromUtf8(x.descr));
        a["FORNITORE"].setString(QString::fromUtf8(x.fornitore));
        a["NUMFOR"].setString(QString::fromUtf8(x.numfor));
        a["MISURA"].setString(QString::fromUtf8(x.misura));
        if (x.imballo != 0)
            a["IMBALLO"].setFloat(x.imballo);
        a["SCORTA"].setFloat(5);
        a["PREZZOACQ"].setFloat(1.25);
        a["IVA"].setInteger(22);
        a.post();
    }
    std::fill(std::begin(Accum1), std::end(Accum1), 0.0);
    std::fill(std::begin(Accum2), std::end(Accum2), 0.0);
    ASSERT_TRUE(RiempiSottoscorta(FDB->Database, a));
    const peers::Result r = peers::python(QStringLiteral(R"(
import sys, dbfread
for x in dbfread.DBF(sys.argv[1] + '/SSCORTA.DBF', encoding='cp1252'):
    print(repr([x[c] for c in ('CODICE', 'CODEDUE', 'BARCODE', 'DESCRIZION', 'FORNITORE', 'NUMFOR', 'MISURA',
                               'IMBALLO', 'SCORTA', 'PREZZOACQ', 'IVA', 'DEPOSITO', 'ORDINE')]))
)"),
                                          {dir.dati()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).toStdString(),
              "['1', 'C1', '801', 'CAFFÈ\\tMOKA € 250G', 'ROSSI SRL', 12, 'PZ', 6.0, 5.0, 1.25, 22, 0.0, None]\n"
              "['2', 'C2', '802', 'TÈ VERDE', '', None, 'KG', None, 5.0, 1.25, 22, 0.0, None]\n"
              "['3', 'C3', '803', 'ZUCCHERO', 'BIANCHI', 7, '', 2.5, 5.0, 1.25, 22, 0.0, None]\n");
}

namespace {

// The articles of the fills below: the stock is what each carries, SCORTA its minimum.
void articoliSottoscorta(db::Table &a)
{
    struct Art {
        const char *codice, *descr;
        double carico, scorta;
    };
    for (const Art &x : {Art{"3", "CAFFE", 2, 5}, Art{"2", "CACAO", 10, 5}, Art{"1", "ZUCCHERO", 1, 4}}) {
        a.append();
        a["CODICE"].setString(QLatin1String(x.codice));
        a["DESCRIZION"].setString(QLatin1String(x.descr));
        a["CARICO"].setFloat(x.carico);
        a["SCORTA"].setFloat(x.scorta);
        a.post();
    }
    std::fill(std::begin(Accum1), std::end(Accum1), 0.0);
    std::fill(std::begin(Accum2), std::end(Accum2), 0.0);
}

// SSCORTA in the order of its rows, as python3-dbfread reads it: description, stock, quantity.
QString scortaLetta(const QString &dati)
{
    const peers::Result r = peers::python(QStringLiteral(R"(
import sys, dbfread
for x in dbfread.DBF(sys.argv[1] + '/SSCORTA.DBF', encoding='cp1252'):
    print(x['DESCRIZION'], '%g' % x['DEPOSITO'], '-' if x['ORDINE'] is None else '%g' % x['ORDINE'])
)"),
                                          {dati});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).trimmed().replace(QLatin1Char('\n'), QStringLiteral(" | "));
}

} // namespace

// Clicked again with nothing changed, the list the last click made is what a new fill would write:
// the file is not emptied and written again (a new fill puts a new file in its place).
TEST_F(DettaglioTest, AFillFromWhatDidNotChangeLeavesTheListAsItIs)
{
    db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION"));
    a.open();
    articoliSottoscorta(a);
    ASSERT_TRUE(RiempiSottoscorta(FDB->Database, a));
    const QString file = dir.dati() + QStringLiteral("/SSCORTA.DBF");
    const QFileInfo prima(file);
    const QString letta = scortaLetta(dir.dati());
    EXPECT_EQ(letta.toStdString(), "CAFFE 2 - | ZUCCHERO 1 -");
    QCoreApplication::processEvents();
    ASSERT_TRUE(RiempiSottoscorta(FDB->Database, a));
    const QFileInfo dopo(file);
    EXPECT_EQ(dopo.fileTime(QFileDevice::FileModificationTime), prima.fileTime(QFileDevice::FileModificationTime));
    EXPECT_EQ(scortaLetta(dir.dati()), letta);
    struct stat st1 {}, st2 {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st1), 0);
    ASSERT_TRUE(RiempiSottoscorta(FDB->Database, a));
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st2), 0);
    EXPECT_EQ(st1.st_ino, st2.st_ino);
    EXPECT_EQ(st1.st_ctim.tv_nsec, st2.st_ctim.tv_nsec);
}

// Whatever the list is made from that changed between two clicks, the second click fills it again
// from what is there now: a quantity typed (emptied again, as every fill empties it), the stock,
// an article another program changed, the filter and the order of the articles, and the list's
// own file written by another program.
namespace {

struct CambioSottoscorta {
    const char *nome;
    std::function<void(db::Table &a, const QString &dati)> cambia;
    const char *attesa;
    const char *avviso = nullptr; // what the owner is told of it
};

const CambioSottoscorta kCambi[] = {
    {"QuantityTyped",
     [](db::Table &, const QString &) {
         db::Table s(&FDB->Database, QStringLiteral("SSCORTA"));
         s.open();
         s.first();
         s.edit();
         s["ORDINE"].setFloat(7);
         s.post();
     },
     "CAFFE 2 - | ZUCCHERO 1 -"},
    {"Stock", [](db::Table &, const QString &) { Accum2[2] = 6; }, "CACAO 4 - | CAFFE 2 - | ZUCCHERO 1 -"},
    {"ArticleChangedByAnotherProgram",
     [](db::Table &, const QString &dati) {
         altro::Scrittura w;
         w.inPosto = {{1, {{QStringLiteral("SCORTA"), QStringLiteral("20")}}}}; // CACAO under 20
         altro::scrivi(dati + QStringLiteral("/ARTICOLI.DBF"), w);
     },
     "CACAO 10 - | CAFFE 2 - | ZUCCHERO 1 -",
     "ARTICOLI.DBF è stato cambiato da un altro programma: il programma lo ha letto di nuovo com'è ora; "
     "controllare i dati mostrati."},
    {"Filter",
     [](db::Table &a, const QString &) {
         a.setFilter(db::Filter::prefix(QStringLiteral("DESCRIZION"), QStringLiteral("Z")));
     },
     "ZUCCHERO 1 -"},
    {"Order", [](db::Table &a, const QString &) { a.setIndexName(QStringLiteral("CODICE")); },
     "ZUCCHERO 1 - | CAFFE 2 -"},
    {"ListWrittenByAnotherProgram",
     [](db::Table &, const QString &dati) {
         altro::Scrittura w;
         w.inPosto = {{0, {{QStringLiteral("ORDINE"), QStringLiteral("3")}}}};
         altro::scrivi(dati + QStringLiteral("/SSCORTA.DBF"), w);
     },
     "CAFFE 2 - | ZUCCHERO 1 -"},
};

void PrintTo(const CambioSottoscorta &c, std::ostream *os)
{
    *os << c.nome;
}

class DettaglioCambioTest : public DettaglioTest, public ::testing::WithParamInterface<CambioSottoscorta> {};

} // namespace

TEST_P(DettaglioCambioTest, TheListIsFilledAgainWhenWhatItIsMadeFromChanged)
{
    db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION"));
    a.open();
    articoliSottoscorta(a);
    ASSERT_TRUE(RiempiSottoscorta(FDB->Database, a));
    EXPECT_EQ(scortaLetta(dir.dati()).toStdString(), "CAFFE 2 - | ZUCCHERO 1 -");
    QCoreApplication::processEvents();
    if (GetParam().avviso)
        dialogs.expectError(QString::fromUtf8(GetParam().avviso));
    GetParam().cambia(a, dir.dati());
    QCoreApplication::processEvents();
    ASSERT_TRUE(RiempiSottoscorta(FDB->Database, a));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(scortaLetta(dir.dati()).toStdString(), GetParam().attesa);
}

INSTANTIATE_TEST_SUITE_P(Cambi, DettaglioCambioTest, ::testing::ValuesIn(kCambi),
                         [](const ::testing::TestParamInfo<CambioSottoscorta> &i) { return std::string(i.param.nome); });

TEST_F(DettaglioTest, PrintOfTheRowsInView)
{
    FConfig->Ragione = QStringLiteral("BOTTEGA VERDI");
    {
        db::Table t(&FDB->Database, QStringLiteral("SSCORTA"));
        t.open();
        t.append();
        t["CODICE"].setString(QStringLiteral("1"));
        t["CODEDUE"].setString(QStringLiteral("0001"));
        t["DESCRIZION"].setString(QStringLiteral("CAFFÈ MOKA IN GRANI TOSTATURA MEDIA CONFEZIONE RISPARMIO"));
        t["FORNITORE"].setString(QStringLiteral("TORREFAZIONE ROSSI E FIGLI"));
        t["DEPOSITO"].setFloat(-2);
        t["SCORTA"].setFloat(5);
        t["PREZZOACQ"].setFloat(4.5);
        t["ORDINE"].setFloat(12);
        t.post();
    }
    lista->FormShow();
    const QString pdf = dir.file(QStringLiteral("scorta.pdf"));
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    lista->BStampaClick();
    plat::PrintJob::setCurrent(plat::PrintDestination{});
    const peers::Result r = peers::run(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
    expectGolden(QStringLiteral("articles/golden/sottoscorta.txt"), QString::fromUtf8(r.out));
}

TEST_F(DettaglioTest, ModificaTakesBackWhatTheCardSaved)
{
    {
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"));
        a.open();
        a.append();
        a["CODICE"].setString(QStringLiteral("4"));
        a["DESCRIZION"].setString(QStringLiteral("CACAO"));
        a.post();
    }
    scorta({{"4", "CACAO", 5, 2, 1.0}});
    Fcartella = new TFcartella;
    const auto cartella = TFArticoli::ApriCartella;
    QString inScheda;
    TFArticoli::ApriCartella = [&](int nuovo) {
        EXPECT_EQ(nuovo, 0);
        db::Table lavoro(&FDB->Database, QStringLiteral("ARTICOLO"));
        lavoro.open();
        lavoro.first();
        inScheda = lavoro["DESCRIZION"].asString();
        Fcartella->Descrizione = QStringLiteral("CACAO AMARO");
        Fcartella->CodeDue = QStringLiteral("K4");
        Fcartella->BarCode = QStringLiteral("8004");
        Fcartella->Fornitore.clear();
        Fcartella->NumFor.clear(); // no supplier any more
        Fcartella->PrezzoAcq = 2.5;
    };
    lista->FormShow();
    lista->BModificaClick();
    TFArticoli::ApriCartella = cartella;
    delete Fcartella;
    Fcartella = nullptr;
    EXPECT_EQ(inScheda, "CACAO");
    db::Table s(&FDB->Database, QStringLiteral("SSCORTA"));
    s.open();
    s.first();
    EXPECT_EQ(s["DESCRIZION"].asString(), "CACAO AMARO");
    EXPECT_EQ(s["CODEDUE"].asString(), "K4");
    EXPECT_TRUE(s["NUMFOR"].isNull());
    EXPECT_DOUBLE_EQ(s["PREZZOACQ"].asFloat(), 2.5);
    EXPECT_DOUBLE_EQ(s["ORDINE"].asFloat(), 2); // the quantity typed stays
}

// In the work panel of an 800 x 600 screen every caption of the list is whole, "Scorta min." and
// "Ordina Q.ta" among them.
TEST_F(DettaglioTest, EveryCaptionIsWholeAtEightHundredPixels)
{
    scorta({{QStringLiteral("1"), QStringLiteral("VITE 3MM"), 7, 5, 1.5}});
    QWidget pannello;
    pannello.resize(796, 540);
    lista->setParent(&pannello);
    lista->setGeometry(0, 0, pannello.width(), pannello.height());
    pannello.show();
    lista->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(lista->gScorta->model()->rowCount(), 1);
    TitoliInteri(lista->gScorta);
    lista->setParent(nullptr);
}

// "TOTALE ORDINI" follows every quantity typed into "Ordina Q.ta" and taken with Enter, before
// the cursor leaves the row: the sum of quantity x purchase price over the rows in view.
TEST_F(DettaglioTest, TotalFollowsEveryQuantityTakenWithEnter)
{
    scorta({{"1", "ALFA", 5, QVariant(), 10.0},
            {"2", "BETA", 5, QVariant(), 2.5},
            {"3", "GAMMA", 9, 4, 1.25}});
    QWidget finestra;
    mostraIn(finestra);
    EXPECT_EQ(lista->PTotale->text(), QStringLiteral("5,00")); // GAMMA: 4 x 1,25

    struct Passo {
        int riga;
        const char *quantita;
        const char *totale;
    };
    // Rows by description: ALFA at 10,00, BETA at 2,50, GAMMA at 1,25.
    const Passo passi[] = {{0, "2", "25,00"},   // + 2 x 10,00
                           {0, "3", "35,00"},   // the same row again: 3 x 10,00
                           {1, "1,5", "38,75"}, // + 1,5 x 2,50
                           {2, "10", "46,25"},  // GAMMA 4 -> 10: + 6 x 1,25
                           {1, "0", "42,50"}};  // BETA 0
    for (const Passo &p : passi) {
        SCOPED_TRACE(p.quantita);
        digita(p.riga, QLatin1String(p.quantita));
        EXPECT_EQ(lista->PTotale->text(), QLatin1String(p.totale));
    }
    // With only the ordered rows in view, a quantity taken still counts at once.
    lista->chkordinati->setChecked(true);
    EXPECT_EQ(lista->PTotale->text(), QStringLiteral("42,50"));
    digita(0, QStringLiteral("1"));
    EXPECT_EQ(lista->PTotale->text(), QStringLiteral("22,50"));
    lista->setParent(nullptr);
}

// "Ordina Q.ta" 1.000.000.000.000 typed in the list and "Ordina": the order's totals would not keep
// their cents in ORDINI's columns, so the order editor could never store that order. It is
// refused in the order editor's words and nothing is written (dbfread); a quantity it takes is
// ordered.
TEST_F(DettaglioTest, AnOrderTheOrderEditorWouldRefuseIsNotWritten)
{
    DecTot = 2;
    fornitore(5, QStringLiteral("CAFFÈ ROSSI"));
    scorta({{"1", "ALFA", 5, QVariant(), 17.13, 22}, {"2", "BETA", 5, QVariant(), 2.0, 22}});
    QWidget finestra;
    mostraIn(finestra);
    digita(0, QStringLiteral("1.000.000.000.000"));
    digita(1, QStringLiteral("3"));
    dialogs.expectConfirm(QStringLiteral("Generare gli Ordini di Acquisto?"), true)
        .expectError(QStringLiteral("Il documento non è stato salvato: i totali calcolati dalle righe non entrano "
                                    "nell'archivio. Correggere le quantità.\rTabella ORDINI: il totale "
                                    "17.130.000.000.006,00 non entra nella colonna IMPONIBILE (15,5) con 2 decimali"));
    QTest::mouseClick(lista->BOrdina, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0);
    for (const QString &l : ordiniLetti().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(l.startsWith(QLatin1String("C "))) << l.toStdString(); // no order header, no line

    digita(0, QStringLiteral("5"));
    dialogs.expectConfirm(QStringLiteral("Generare gli Ordini di Acquisto?"), true)
        .expectInformation(QStringLiteral("E' stato generato 1 Ordine!"));
    QTest::mouseClick(lista->BOrdina, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0);
    const QStringList righe = ordiniLetti().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(righe.size(), 3) << ordiniLetti().toStdString();
    EXPECT_TRUE(righe[0].endsWith(QStringLiteral(" 91.6500 20.1630 111.8130"))) << righe[0].toStdString();
    lista->setParent(nullptr);
}
