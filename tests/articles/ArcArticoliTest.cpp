// The article archive: its price and stock columns, duplicating and deleting articles and the
// price-list export read back with Python's csv; duplicated barcodes checked with python-stdnum.

#include "articles/ArcArticoli.h"
#include "../foundation/Golden.h"
#include "FileBytes.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "articles/Dettaglio.h"
#include "articles/Etichette.h"
#include "articles/GrigliaArticoli.h"
#include "foundation/shared/Giacenze.h"
#include "articles/Inventar.h"
#include "articles/articoli.h"
#include "app/Archivio.h"
#include "foundation/shared/Counters.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/PrintJob.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <cstring>
#include <map>
#include <random>

namespace {

class ArcArticoliTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        makeConfig();
        std::fill(std::begin(Accum1), std::end(Accum1), 0.0);
        std::fill(std::begin(Accum2), std::end(Accum2), 0.0);
    }
    void TearDown() override
    {
        delete archivio;
        StartupFixture::TearDown();
    }

    // An article with its numbers; every other column as given.
    void articolo(int numero, const QString &descrizione,
                  const std::vector<std::pair<QString, QVariant>> &valori = {})
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numero);
        t["CODICE"].setString(QString::number(numero));
        t["CODEDUE"].setString(QStringLiteral("%1").arg(numero, 4, 10, QLatin1Char('0')));
        t["DESCRIZION"].setString(descrizione);
        for (const auto &[c, v] : valori)
            t[c].setValue(v);
        t.post();
        SetCounter(FDB->Database, QStringLiteral("ARTICOLI"), numero);
    }

    // A line of article 1 in `tabella`, of that date and quantity (and kind, when given).
    void linea(const char *tabella, const char *data, double quantita, const char *tipo = nullptr)
    {
        db::Table l(&FDB->Database, QLatin1String(tabella));
        l.open();
        l.append();
        l["NUMREG"].setInteger(1);
        l["CODICE"].setInteger(1);
        l["QUANTITA"].setFloat(quantita);
        if (tipo)
            l["TIPO"].setString(QLatin1String(tipo));
        l["DATAREG"].setString(QLatin1String(data));
        l["DESCRIZION"].setString(QStringLiteral("riga"));
        l.post();
    }

    // Article 1 with a stored load of 2, a purchase line of 5 and two sale lines of 5 (10/03/2026),
    // the tables closed.
    void caricoEDueVendite()
    {
        articolo(1, QStringLiteral("CAFFÈ"), {{"CARICO", 2.0}});
        for (const char *name : {"ARCART_A", "ARCART_F", "ARCART_F"}) {
            db::Table l(&FDB->Database, QLatin1String(name));
            l.open();
            l.append();
            l["NUMREG"].setInteger(1);
            l["CODICE"].setInteger(1);
            l["QUANTITA"].setFloat(5);
            l["DATAREG"].setString(QStringLiteral("10/03/2026"));
            l.post();
        }
        FDB->Database.close();
    }

    void apri(int set)
    {
        QRadioButton *r[] = {FConfig->rlistino1, FConfig->rlistino2, FConfig->rlistino3, FConfig->rlistino4};
        r[set - 1]->setChecked(true);
        archivio = new TFArcArticoli(&FDB->Database);
        archivio->FormShow();
    }

    // ARCHIVIO -> ARTICOLI as the owner opens it, in a work panel; the panel, to be deleted.
    QWidget *apriDaArchivio()
    {
        auto *pm = new QWidget;
        pm->resize(1000, 640);
        FArcArticoli = new TFArcArticoli(&FDB->Database, pm);
        FDettaglio = new TFDettaglio(&FDB->Database, pm);
        FArchivio = new TFArchivio(pm);
        pm->show();
        FArchivio->show();
        FArchivio->b11->click();
        return pm;
    }

    QStringList riga(int r)
    {
        QStringList out;
        for (int c = 0; c < 7; ++c)
            out << archivio->gArticoli->cellText(r, c);
        return out;
    }

    plat::Clock::Fixed clock{QDateTime(QDate(2026, 5, 20), QTime(10, 0))};
    TFArcArticoli *archivio = nullptr;
};

const std::vector<std::pair<QString, QVariant>> kPrezzi = {
    {"IVA", 22},          {"PREZZOACQ", 10.0},    {"SCOACQ", 10.0},
    {"SCONTO", 50.0},     {"PREZZO1", 20.0},      {"PRZBASE1", 24.40},
    {"CHECKIVA1", true},  {"PREZZO2", 30.0},      {"CHECKIVA2", false},
    {"PREZZO3", 40.0},    {"UBICAZIONE", "B3"},   {"CARICO", 7.0},
    {"CATEGORIA", "BAR"}, {"FORNITORE", "ROSSI"}, {"NOTE", "tostatura media – 250 g"},
};

} // namespace

TEST_F(ArcArticoliTest, ColumnSetsWithVatAndDiscount)
{
    articolo(1, QStringLiteral("CAFFÈ"), kPrezzi);
    Accum1[1] = 5;
    Accum2[1] = 2.5;
    struct Case {
        int set;
        bool iva, sconto;
        const char *c3, *c4, *c5;
    };
    for (const Case &k : {
             Case{1, false, false, "20,00", "30,00", "40,00"},
             Case{1, true, false, "24,40", "36,60", "48,80"}, // the typed price when its flag is set
             Case{1, false, true, "10,00", "15,00", "20,00"}, // every list less SCONTO
             Case{2, false, false, "10,00", "20,00", "30,00"},
             Case{2, true, false, "12,20", "24,40", "36,60"},
             Case{2, false, true, "9,00", "10,00", "15,00"}, // the purchase price less SCOACQ
             Case{3, false, false, "20,00", "9,5", "B3"},
             Case{4, true, true, "10,98", "12,20", "9,5"},
         }) {
        delete archivio;
        writeIni(QStringLiteral("[GENERALI]\r\nVIEWCONIVA=%1\r\nPRSCONTATI=%2\r\n")
                     .arg(k.iva ? 1 : 0)
                     .arg(k.sconto ? 1 : 0)
                     .toLatin1());
        apri(k.set);
        if (k.set >= 3) { // the stock sets recount; put back the movements of this case
            Accum1[1] = 5;
            Accum2[1] = 2.5;
            archivio->gArticoli->cursorModel()->reload();
        }
        EXPECT_EQ(riga(0).mid(3, 3), QStringList({k.c3, k.c4, k.c5}))
            << "set " << k.set << " iva " << k.iva << " sconto " << k.sconto;
    }
    EXPECT_EQ(riga(0).at(6), "BAR");
    archivio->rFornitori->setChecked(true);
    EXPECT_EQ(riga(0).at(6), "ROSSI");
}

TEST_F(ArcArticoliTest, FiltersBySupplierAndTypedPrefixes)
{
    articolo(1, QStringLiteral("CAFFÈ"), {{"NUMFOR", "5"}, {"BARCODE", "800123"}});
    articolo(2, QStringLiteral("CACAO D'ORO"), {{"NUMFOR", "9"}});
    articolo(3, QStringLiteral("TÈ"), {{"NUMFOR", "5"}});
    {
        db::Table f(&FDB->Database, QStringLiteral("FORNITOR"));
        f.open();
        for (const auto &[codice, nome] : {std::pair{5, "ROSSI"}, std::pair{9, "BIANCHI"}}) {
            f.append();
            f["CODICE"].setInteger(codice);
            f["NOME"].setString(QLatin1String(nome));
            f.post();
        }
    }
    apri(1);
    EXPECT_EQ(archivio->gArticoli->model()->rowCount(), 3);
    archivio->cFornitore->setCurrentIndex(archivio->cFornitore->findText(QStringLiteral("ROSSI")));
    EXPECT_EQ(archivio->gArticoli->model()->rowCount(), 2);
    EXPECT_TRUE(archivio->BRimuoviFornitore->isEnabled());
    archivio->ECerca->setText(QStringLiteral("CA"));
    EXPECT_EQ(archivio->gArticoli->model()->rowCount(), 1);
    archivio->BRimuoviFornitore->click();
    EXPECT_EQ(archivio->gArticoli->model()->rowCount(), 2);
    archivio->ECerca->setText(QStringLiteral("CACAO D'"));
    EXPECT_EQ(archivio->gArticoli->model()->rowCount(), 1); // a quote typed stays a quote
    archivio->ECerca->clear();
    archivio->EBarcode->setText(QStringLiteral("8001"));
    EXPECT_EQ(riga(0).at(2), "CAFFÈ");
}

TEST_F(ArcArticoliTest, DuplicateGetsNewNumbersAndKeepsTheRest)
{
    FConfig->AutoBarCode->setChecked(true);
    articolo(1, QStringLiteral("CAFFÈ"), kPrezzi);
    articolo(27, QStringLiteral("ZUCCHERO"));
    apri(1);
    ASSERT_EQ(riga(0).at(2), "CAFFÈ");
    dialogs.expectConfirm(QStringLiteral("Duplicare l'articolo selezionato?"), true);
    archivio->BDuplicaClick();
    dialogs.expectConfirm(QStringLiteral("Duplicare"), true);
    archivio->BDuplicaClick();
    EXPECT_EQ(NextCounter(FDB->Database, QStringLiteral("ARTICOLI"), 0), 30);
    EXPECT_EQ(archivio->gArticoli->model()->rowCount(), 4);

    const peers::Result r = peers::python(QStringLiteral(R"(
import sys, dbfread
from stdnum import ean
for a in dbfread.DBF(sys.argv[1] + '/ARTICOLI.DBF', encoding='cp1252'):
    print(a['NUMREG'], a['CODICE'], a['CODEDUE'], a['BARCODE'], ean.is_valid(a['BARCODE']) if a['BARCODE'] else '-',
          a['DESCRIZION'], a['PREZZO1'], a['PRZBASE1'], a['CHECKIVA1'], a['UBICAZIONE'], a['CATEGORIA'], a['NOTE'])
)"),
                                          {dir.dati()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).toStdString(),
              "1 1 0001  - CAFFÈ 20.0 24.4 True B3 BAR tostatura media – 250 g\n"
              "27 27 0027  - ZUCCHERO None None None   None\n"
              "28 28 0028 8000000100283 True CAFFÈ 20.0 24.4 True B3 BAR tostatura media – 250 g\n"
              "29 29 0029 8000000100290 True CAFFÈ 20.0 24.4 True B3 BAR tostatura media – 250 g\n");
}

TEST_F(ArcArticoliTest, DuplicateRefusesPastTheLastNumberAndStoredCodes)
{
    articolo(29999, QStringLiteral("ULTIMO"));
    apri(1);
    dialogs.expectConfirm(QStringLiteral("Duplicare"), true)
        .expectError(QStringLiteral("Raggiunto il massimo numero di articoli!\rContattare il fornitore"));
    archivio->BDuplicaClick();
    EXPECT_EQ(archivio->gArticoli->model()->rowCount(), 1);
    EXPECT_EQ(NextCounter(FDB->Database, QStringLiteral("ARTICOLI"), 0), 30000);

    // Without automatic barcodes the barcode is the number, which another article may carry.
    delete archivio;
    archivio = nullptr;
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        t.emptyTable();
    }
    SetCounter(FDB->Database, QStringLiteral("ARTICOLI"), 0);
    {
        db::Table c(&FDB->Database, QStringLiteral("COUNTERS"));
        c.open();
        c.first();
        c.edit();
        c["ARTICOLI"].setInteger(4);
        c.post();
    }
    articolo(5, QStringLiteral("PANE"), {{"BARCODE", "6"}});
    {
        db::Table c(&FDB->Database, QStringLiteral("COUNTERS"));
        c.open();
        c.first();
        c.edit();
        c["ARTICOLI"].setInteger(4);
        c.post();
    }
    FConfig->AutoBarCode->setChecked(false);
    apri(1);
    dialogs.expectConfirm(QStringLiteral("Duplicare"), true)
        .expectError(QStringLiteral("Il Barcode assegnato all'articolo è già presente in archivio"));
    archivio->BDuplicaClick(); // 5 is taken, so 6: its barcode "6" is PANE's
    EXPECT_EQ(archivio->gArticoli->model()->rowCount(), 1);
}

// An article whose sale discount the card refuses (stored by an older program, or by hand) is not
// duplicated: the card's words, and nothing written, the counter included.
TEST_F(ArcArticoliTest, DuplicateRefusesADiscountTheCardRefuses)
{
    for (const double sconto : {150.0, -5.0}) {
        SCOPED_TRACE(sconto);
        articolo(1, QStringLiteral("CAFFÈ"), {{"SCONTO", sconto}});
        apri(1);
        const auto leggiTutto = [this] {
            QStringList out;
            for (const char *t : {"ARTICOLI", "COUNTERS"})
                out << QString::fromLatin1(readAll(dir.dati() + "/" + t + ".DBF").toHex());
            return out;
        };
        const QStringList prima = leggiTutto();
        dialogs.expectConfirm(QStringLiteral("Duplicare l'articolo selezionato?"), true)
            .expectError(QStringLiteral("L'articolo non è stato duplicato"));
        archivio->BDuplica->click();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(dialogs.texts().last().toStdString(),
                  QStringLiteral("L'articolo non è stato duplicato: lo \"Sconto Vendita %\" è %1 %, ma uno "
                                 "sconto deve essere compreso tra 0 e 100 %.")
                      .arg(sconto > 0 ? QStringLiteral("150") : QStringLiteral("-5"))
                      .toStdString());
        EXPECT_EQ(leggiTutto(), prima);
        const peers::Result r = peers::python(
            "import sys, dbfread\n"
            "print([a['CODICE'] for a in dbfread.DBF(sys.argv[1] + '/ARTICOLI.DBF', encoding='cp1252')])\n",
            {dir.dati()});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.trimmed().toStdString(), "['1']");
        EXPECT_EQ(archivio->gArticoli->model()->rowCount(), 1);
        delete archivio;
        archivio = nullptr;
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        t.emptyTable();
    }
}

TEST_F(ArcArticoliTest, DeleteAsksAgainOnlyForArticlesWithPurchases)
{
    articolo(1, QStringLiteral("A SENZA BARCODE"));
    articolo(2, QStringLiteral("B CARICATO"), {{"BARCODE", "8001"}});
    articolo(3, QStringLiteral("C VENDUTO"), {{"BARCODE", "8002"}});
    {
        db::Table l(&FDB->Database, QStringLiteral("ARCART_A"));
        l.open();
        for (const char *b : {"", "8001"}) { // a purchase line without barcode, and one of B
            l.append();
            l["NUMREG"].setInteger(1);
            l["BARCODE"].setString(QLatin1String(b));
            l["DESCRIZION"].setString(QStringLiteral("riga"));
            l.post();
        }
    }
    apri(1);
    dialogs.expectConfirm(QStringLiteral("Eliminare l'articolo selezionato?"), true);
    archivio->BEliminaClick(); // A: the blank barcode of the line does not count
    ASSERT_EQ(riga(0).at(2), "B CARICATO");
    dialogs.expectConfirm(QStringLiteral("Eliminare"), true)
        .expectConfirm(QStringLiteral("L'articolo presenta dei carichi in archivio!\rEliminare comunque?"),
                       false);
    archivio->BEliminaClick();
    EXPECT_EQ(archivio->gArticoli->model()->rowCount(), 2);
    dialogs.expectConfirm(QStringLiteral("Eliminare"), false);
    archivio->BEliminaClick();
    EXPECT_EQ(archivio->gArticoli->model()->rowCount(), 2);
    EXPECT_EQ(dialogs.pending(), 0);

    // Enter on each question, from the archive's buttons, is the way back: nothing deleted, nothing
    // duplicated (dbfread).
    dialogs.expectEnter(plat::DialogKind::Confirm, QStringLiteral("Eliminare l'articolo selezionato?"));
    QTest::mouseClick(archivio->BElimina, Qt::LeftButton);
    dialogs.expectConfirm(QStringLiteral("Eliminare"), true)
        .expectEnter(plat::DialogKind::Confirm, QStringLiteral("L'articolo presenta dei carichi"));
    QTest::mouseClick(archivio->BElimina, Qt::LeftButton);
    dialogs.expectEnter(plat::DialogKind::Confirm, QStringLiteral("Duplicare l'articolo selezionato?"));
    QTest::mouseClick(archivio->BDuplica, Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0);
    const peers::Result r = peers::python(
        QStringLiteral("import sys, dbfread\n"
                       "print(sorted(a['DESCRIZION'] for a in dbfread.DBF(sys.argv[1] + '/ARTICOLI.DBF', "
                       "encoding='cp1252')))"),
        {dir.dati()});
    EXPECT_EQ(r.out.trimmed().toStdString(), "['B CARICATO', 'C VENDUTO']");
}

TEST_F(ArcArticoliTest, ExportReadsBackWithTheFiguresOfTheGrid)
{
    articolo(1, QStringLiteral("CAFFÈ\tTAB"), kPrezzi);
    articolo(2, QStringLiteral("ZUCCHERO"), {{"CARICO", 1.5}, {"PREZZO1", 1234.5}, {"CATEGORIA", "DOLCI"}});
    Accum1[1] = 5;
    writeIni("[GENERALI]\r\nVIEWCONIVA=1\r\n");
    apri(4);
    Accum1[1] = 5;
    const QString file = dir.file(QStringLiteral("listino.XLS"));
    dialogs.expectSaveFile(file).expectInformation(
        QStringLiteral("Esportazione dati eseguita con successo."));
    archivio->BEsportaClick();
    const peers::Result r = peers::python(QStringLiteral(R"(
import sys, csv
with open(sys.argv[1], encoding='cp1252', newline='') as f:
    for row in csv.reader(f, delimiter='\t'):
        print('|'.join(row))
)"),
                                          {file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).toStdString(),
              "Listino Articoli - (prezzi IVA inclusa) 20/05/2026\n"
              " \n"
              "CODICE|ARTICOLO|Prezzo A.|Listino 1|Giacenza|CATEGORIA\n"
              "'0001|CAFFÈ TAB|12,20|24,40|12|BAR\n"
              "'0002|ZUCCHERO|0,00|1.234,50|1,5|DOLCI\n");
}

TEST_F(ArcArticoliTest, StockColumnIsRecountedWhenTheInventoryCloses)
{
    articolo(1, QStringLiteral("CAFFÈ"), {{"CARICO", 2.0}});
    {
        db::Table l(&FDB->Database, QStringLiteral("ARCART_A"));
        l.open();
        for (const char *data : {"10/03/2025", "10/03/2026"}) {
            l.append();
            l["NUMREG"].setInteger(1);
            l["CODICE"].setInteger(1);
            l["QUANTITA"].setFloat(5);
            l["DATAREG"].setString(QLatin1String(data));
            l["DESCRIZION"].setString(QStringLiteral("riga"));
            l.post();
        }
    }
    QWidget pannello;
    pannello.resize(800, 600);
    FInventario = new TFInventario(&FDB->Database, &pannello);
    FConfig->rlistino4->setChecked(true);
    archivio = new TFArcArticoli(&FDB->Database, &pannello);
    pannello.show();
    archivio->show();
    EXPECT_EQ(riga(0).at(5), "12");
    archivio->BInventarioClick();
    ASSERT_TRUE(FInventario->isVisible());
    FInventario->BUscitaClick();                    // its recount split the year: this year's load alone is 5
    archivio->ECerca->setText(QStringLiteral("C")); // the grid read again
    EXPECT_EQ(riga(0).at(5), "12");
    delete archivio;
    archivio = nullptr;
    delete FInventario;
    FInventario = nullptr;
}

// The stock column of ten articles against python3-dbfread's sums over the line files, which hold
// several blocks of rows each; then a quantity rewritten in place by another program
// (python3-dbf, the file's time set back) and the archive opened again.
TEST_F(ArcArticoliTest, StockColumnIsTheSumAnotherReaderMakesOfTheLineFiles)
{
    std::mt19937 rng(11);
    for (int n = 1; n <= 10; ++n)
        articolo(n, QStringLiteral("ARTICOLO %1").arg(n, 2, 10, QLatin1Char('0')),
                 {{"CARICO", double(rng() % 50)}});
    for (const char *name : {"ARCART_A", "ARCART_C", "ARCART_R", "ARCART_D", "ARCART_F", "ARCART_V", "ARCART_B"}) {
        const int quante = std::strcmp(name, "ARCART_A") == 0 || std::strcmp(name, "ARCART_V") == 0 ? 2500 : 300;
        db::Transaction tx(FDB->Database, QStringLiteral("righe di prova"));
        db::Table t(&FDB->Database, QLatin1String(name));
        t.open();
        for (int i = 0; i < quante; ++i) {
            t.append();
            t["NUMREG"].setInteger(1 + i / 10);
            t["CODICE"].setInteger(1 + int(rng() % 12)); // 11 and 12 name no article
            t["QUANTITA"].setFloat(double(rng() % 400) / 2.0);
            t["TIPO"].setString(rng() % 5 == 0 ? QStringLiteral("N") : QStringLiteral("F"));
            t["DATAREG"].setString(QStringLiteral("01/02/20%1").arg(20 + rng() % 7));
            t.post();
        }
        tx.commit();
    }
    FConfig->scaprev->setChecked(false);
    const QString somme = QStringLiteral(R"py(
import sys, dbfread
dati = sys.argv[1]
def table(name):
    return dbfread.DBF(dati + '/' + name + '.DBF', encoding='cp1252')
stock = {}
for r in table('ARTICOLI'):
    stock[int(r['CODICE'])] = r['CARICO'] or 0
for name, sign in (('ARCART_A', 1), ('ARCART_C', 1), ('ARCART_R', -1), ('ARCART_D', -1),
                   ('ARCART_F', -1), ('ARCART_V', -1), ('ARCART_B', -1)):
    for r in table(name):
        if r['CODICE'] in stock:
            q = r['QUANTITA'] or 0
            if name == 'ARCART_V' and r['TIPO'] == 'N':
                q = -q
            stock[r['CODICE']] += sign * q
for code in sorted(stock):
    print(code, repr(float(stock[code])))
)py");
    const auto confronta = [&] {
        const peers::Result res = peers::python(somme, {dir.dati()});
        ASSERT_EQ(res.exitCode, 0) << res.err.toStdString();
        std::map<int, double> attese;
        for (const QByteArray &line : res.out.split('\n'))
            if (const QList<QByteArray> p = line.trimmed().split(' '); p.size() == 2)
                attese[p[0].toInt()] = p[1].toDouble();
        ASSERT_EQ(attese.size(), 10u);
        ASSERT_EQ(archivio->gArticoli->model()->rowCount(), 10);
        for (int r = 0; r < 10; ++r) { // by description: row r is article r + 1
            QString shown = archivio->gArticoli->cellText(r, 5);
            shown.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            EXPECT_NEAR(shown.toDouble(&ok), attese[r + 1], 1e-9) << "article " << r + 1;
            EXPECT_TRUE(ok) << archivio->gArticoli->cellText(r, 5).toStdString();
        }
    };
    apri(4);
    confronta();
    delete archivio;
    archivio = nullptr;

    const peers::Result scritto = peers::python(QStringLiteral(R"py(
import dbf, os, sys
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open(dbf.READ_WRITE)
for rec in t:
    if rec['codice'] == 3:
        dbf.write(rec, quantita=1000)
        break
t.close()
s = os.stat(sys.argv[1])
os.utime(sys.argv[1], ns=(s.st_atime_ns, s.st_mtime_ns - 3600 * 10**9))
)py"),
                                                {dir.dati() + QStringLiteral("/ARCART_V.DBF")});
    ASSERT_EQ(scritto.exitCode, 0) << scritto.err.toStdString();
    apri(4);
    confronta();
}

// A line file another program is still writing (its rows end before its header's count): the
// owner is told, the stock column shows no figure rather than the sum of the other files, and the
// file is left as it is.
TEST_F(ArcArticoliTest, StockOfALineFileStillBeingWrittenIsNotShownInPart)
{
    caricoEDueVendite();
    QFile f(dir.dati() + QStringLiteral("/ARCART_F.DBF"));
    const qint64 intero = f.size();
    ASSERT_TRUE(f.resize(intero - 1 - 40)); // past the end mark, into the second row
    dialogs.expectError(QStringLiteral("ARCART_F"));
    apri(4);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(riga(0).at(2), QStringLiteral("CAFFÈ"));
    EXPECT_EQ(riga(0).at(5), QString()); // not 7, the load without the two sales
    EXPECT_EQ(QFileInfo(f).size(), intero - 1 - 40);
}

// The stock is counted from the moment ARCHIVIO shows; a sale line rewritten by another program
// (python3-dbf, the file's time set back) before the click on ARTICOLI is in the stock shown.
TEST_F(ArcArticoliTest, StockCountedAheadShowsALineChangedBeforeTheClick)
{
    articolo(1, QStringLiteral("CAFFÈ"), {{"CARICO", 20.0}});
    for (const char *name : {"ARCART_A", "ARCART_V"}) {
        db::Table l(&FDB->Database, QLatin1String(name));
        l.open();
        l.append();
        l["NUMREG"].setInteger(1);
        l["CODICE"].setInteger(1);
        l["QUANTITA"].setFloat(5);
        l["TIPO"].setString(QStringLiteral("F"));
        l["DATAREG"].setString(QStringLiteral("10/03/2026"));
        l.post();
    }
    FConfig->rlistino4->setChecked(true);
    // Files written this moment are counted again at every look; these are older.
    QThread::msleep(300);
    auto *pm = new QWidget;
    pm->resize(1000, 640);
    FArcArticoli = new TFArcArticoli(&FDB->Database, pm);
    FDettaglio = new TFDettaglio(&FDB->Database, pm);
    FArchivio = new TFArchivio(pm);
    pm->show();
    FArchivio->show(); // 20 + 5 - 5 counted now
    const peers::Result scritto = peers::python(QStringLiteral(R"py(
import dbf, os, sys
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open(dbf.READ_WRITE)
for rec in t:
    dbf.write(rec, quantita=2)
t.close()
s = os.stat(sys.argv[1])
os.utime(sys.argv[1], ns=(s.st_atime_ns, s.st_mtime_ns - 3600 * 10**9))
)py"),
                                                {dir.dati() + QStringLiteral("/ARCART_V.DBF")});
    ASSERT_EQ(scritto.exitCode, 0) << scritto.err.toStdString();
    QThread::msleep(300);
    FArchivio->b11->click();
    ASSERT_TRUE(FArcArticoli->isVisible());
    EXPECT_EQ(FArcArticoli->gArticoli->cellText(0, 5), QStringLiteral("23"));
    delete pm;
}

// The inventory and the archive count the stock each their own way, one after the other; a line
// stored between two openings (and older than the file clock's tick) is in both counts after it.
TEST_F(ArcArticoliTest, InventoryAndStockColumnOpenedAgainCountALineStoredMeanwhile)
{
    articolo(1, QStringLiteral("CAFFÈ"), {{"CARICO", 2.0}});
    linea("ARCART_A", "10/03/2025", 5);
    linea("ARCART_A", "10/03/2026", 5);
    QThread::msleep(250); // the files' times tell the counts apart from now on
    QWidget pannello;
    pannello.resize(800, 600);
    FInventario = new TFInventario(&FDB->Database, &pannello);
    FConfig->rlistino4->setChecked(true);
    archivio = new TFArcArticoli(&FDB->Database, &pannello);
    pannello.show();
    archivio->show();
    const auto inventario = [&] {
        archivio->BInventarioClick();
        EXPECT_TRUE(FInventario->isVisible());
        QStringList celle;
        for (int c = 3; c < 7; ++c) // Giac. Prec., Carico, Scarico, Giacenza
            celle << FInventario->gInventario->cellText(0, c);
        FInventario->BUscitaClick();
        archivio->ECerca->setText(QStringLiteral("C")); // the grid read again
        return celle.join(' ') + QStringLiteral(" | ") + riga(0).at(5);
    };
    EXPECT_EQ(inventario().toStdString(), "7 5 0 12 | 12");
    EXPECT_EQ(inventario().toStdString(), "7 5 0 12 | 12");
    linea("ARCART_V", "11/03/2026", 3);
    linea("ARCART_A", "11/03/2024", 1);
    QThread::msleep(250);
    EXPECT_EQ(inventario().toStdString(), "8 5 3 10 | 10");
    delete archivio;
    archivio = nullptr;
    delete FInventario;
    FInventario = nullptr;
}

// A line file another program is still writing: the inventory tells it and shows no stock figures
// for the article, not its stored load as if nothing had moved.
TEST_F(ArcArticoliTest, InventoryOfALineFileStillBeingWrittenShowsNoFigures)
{
    caricoEDueVendite();
    QFile f(dir.dati() + QStringLiteral("/ARCART_F.DBF"));
    const qint64 intero = f.size();
    ASSERT_TRUE(f.resize(intero - 1 - 40)); // past the end mark, into the second row
    QWidget pannello;
    pannello.resize(800, 600);
    FInventario = new TFInventario(&FDB->Database, &pannello);
    pannello.show();
    dialogs.expectError(QStringLiteral("ARCART_F"));
    FInventario->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0);
    QStringList celle;
    for (int c = 3; c < 7; ++c) // Giac. Prec., Carico, Scarico, Giacenza
        celle << FInventario->gInventario->cellText(0, c);
    EXPECT_EQ(celle.join('|').toStdString(), "|||");
    EXPECT_EQ(QFileInfo(f).size(), intero - 1 - 40);
    delete FInventario;
    FInventario = nullptr;
}

// The inventory opened from the article archive takes its count by year from the same pass over
// the line files that counted the archive's stock (begun beside the archive's opening when it
// shows no stock column); a sale line rewritten by another program (python3-dbf, the file's time
// set back) is in both screens' figures after it, and each state of the files is read once.
TEST_F(ArcArticoliTest, InventoryFromTheArchiveTakesItsCountFromTheArchivesPass)
{
    articolo(1, QStringLiteral("CAFFÈ"), {{"CARICO", 2.0}});
    linea("ARCART_A", "10/03/2025", 5, "F");
    linea("ARCART_A", "10/03/2026", 5, "F");
    linea("ARCART_V", "11/03/2026", 3, "F");
    const auto vendita = [&](int quantita) {
        const peers::Result scritto = peers::python(QStringLiteral(R"py(
import dbf, os, sys
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open(dbf.READ_WRITE)
for rec in t:
    dbf.write(rec, quantita=int(sys.argv[2]))
t.close()
s = os.stat(sys.argv[1])
os.utime(sys.argv[1], ns=(s.st_atime_ns, s.st_mtime_ns - 3600 * 10**9))
)py"),
                                                    {dir.dati() + QStringLiteral("/ARCART_V.DBF"),
                                                     QString::number(quantita)});
        EXPECT_EQ(scritto.exitCode, 0) << scritto.err.toStdString();
        QThread::msleep(300); // a file written this moment is read again at every look
    };
    struct Caso {
        int set;
        const char *prima, *dopo; // Giac. Prec., Carico, Scarico, Giacenza | the archive's stock
    };
    for (const Caso &k : {Caso{4, "7 5 3 9 | 9", "7 5 1 11 | 11"}, Caso{1, "7 5 3 9 |", "7 5 1 11 |"}}) {
        SCOPED_TRACE(k.set);
        vendita(3);
        QRadioButton *r[] = {FConfig->rlistino1, FConfig->rlistino2, FConfig->rlistino3, FConfig->rlistino4};
        r[k.set - 1]->setChecked(true);
        FInventario = new TFInventario(&FDB->Database);
        const int letture = LettureRigheGiacenze();
        QWidget *pm = apriDaArchivio();
        ASSERT_TRUE(FArcArticoli->isVisible());
        EXPECT_EQ(LettureRigheGiacenze() - letture, 1);
        const auto inventario = [&] {
            FArcArticoli->BInventario->click();
            EXPECT_TRUE(FInventario->isVisible());
            QStringList celle;
            for (int c = 3; c < 7; ++c) // Giac. Prec., Carico, Scarico, Giacenza
                celle << FInventario->gInventario->cellText(0, c);
            FInventario->BUscita->click();
            QCoreApplication::processEvents();
            return (celle.join(' ') + QStringLiteral(" |") +
                    (k.set == 4 ? QStringLiteral(" ") + FArcArticoli->gArticoli->cellText(0, 5) : QString()))
                .toStdString();
        };
        EXPECT_EQ(inventario(), k.prima);
        EXPECT_EQ(LettureRigheGiacenze() - letture, 1);
        vendita(1);
        EXPECT_EQ(inventario(), k.dopo);
        EXPECT_EQ(LettureRigheGiacenze() - letture, 2);
        delete pm;
    }
}

TEST_F(ArcArticoliTest, PriceListPrintedAndSettingsKept)
{
    FConfig->Ragione = QStringLiteral("BOTTEGA VERDI");
    FConfig->PIva = QStringLiteral("01234567890");
    articolo(1, QStringLiteral("CAFFÈ"), kPrezzi);
    articolo(2, QStringLiteral("ZUCCHERO"),
             {{"PREZZO1", 1.5}, {"PREZZO2", 1.8}, {"PREZZO3", 2.0}, {"CATEGORIA", "DOLCI"}});
    writeIni("[GENERALI]\r\nVIEWCONIVA=0\r\n");
    apri(1);
    const QString pdf = dir.file(QStringLiteral("listino.pdf"));
    QString errore;
    ASSERT_TRUE(
        archivio->LayoutStampa().report(archivio->TArticoli).print(plat::PrintDestination::pdf(pdf), &errore))
        << errore.toStdString();
    const peers::Result r = peers::run(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
    expectGolden(QStringLiteral("articles/golden/listino-articoli.txt"), QString::fromUtf8(r.out));

    archivio->chkconiva->click();
    archivio->BUscitaClick();
    QFile ini(dir.file(QStringLiteral("Dati.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString testo = QString::fromLatin1(ini.readAll());
    EXPECT_TRUE(testo.contains(QStringLiteral("VIEWCONIVA=1"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("[ARCART]"))) << testo.toStdString();
}

TEST_F(ArcArticoliTest, ModificaHandsTheCurrentRowToTheCard)
{
    articolo(1, QStringLiteral("CAFFÈ"), kPrezzi);
    articolo(2, QStringLiteral("ZUCCHERO"));
    apri(1);
    archivio->TArticoli->last();
    QString inScheda;
    int nuovo = -1;
    const auto cartella = TFArticoli::ApriCartella;
    TFArticoli::ApriCartella = [&](int n) {
        nuovo = n;
        db::Table lavoro(&FDB->Database, QStringLiteral("ARTICOLO"));
        lavoro.open();
        lavoro.first();
        inScheda = lavoro["DESCRIZION"].asString();
    };
    archivio->BModificaClick();
    EXPECT_EQ(nuovo, 0);
    EXPECT_EQ(inScheda, "ZUCCHERO");
    archivio->BNuovoClick();
    EXPECT_EQ(nuovo, 1);
    TFArticoli::ApriCartella = cartella;
}

TEST_F(ArcArticoliTest, EtichetteOpensTheLabelsScreenWithEveryArticle)
{
    articolo(1, QStringLiteral("CAFFÈ"), {});
    QWidget pannello;
    pannello.resize(800, 600);
    FBarcode = new TFBarcode(&FDB->Database, &pannello);
    FBarcode->chow->setChecked(false);
    archivio = new TFArcArticoli(&FDB->Database, &pannello);
    pannello.show();
    archivio->show();
    archivio->BEtichette->click();
    EXPECT_TRUE(FBarcode->isVisible());
    EXPECT_TRUE(FBarcode->chow->isChecked());
    delete archivio;
    archivio = nullptr;
    delete FBarcode;
    FBarcode = nullptr;
}

// On an 800 x 600 screen every button and sort option of the archive shows its whole caption.
TEST_F(ArcArticoliTest, CaptionsStayWholeOnASmallScreen)
{
    apri(1);
    archivio->resize(790, 480);
    archivio->show();
    QCoreApplication::processEvents();
    for (const QAbstractButton *b : archivio->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
}

namespace {

// A whole EAN-13 fits the barcode column of the archive and of the grids that share its columns,
// also when Dati.ini keeps the narrow width of the old screen and the grid is narrow.
TEST_F(ArcArticoliTest, BarcodeColumnHoldsAnEan13)
{
    writeIni("[ARCART]\r\nC0=85\r\n");
    articolo(1, QStringLiteral("CAFFÈ"), {{"BARCODE", "8001234567895"}});
    apri(1);
    archivio->resize(1270, 900);
    archivio->show();
    QCoreApplication::processEvents();
    plat::DBGrid *g = archivio->gArticoli;
    ASSERT_EQ(g->cellText(0, 0), QStringLiteral("8001234567895"));
    QStyleOptionViewItem opzioni;
    opzioni.initFrom(g);
    opzioni.font = g->font();
    opzioni.fontMetrics = g->fontMetrics();
    const QModelIndex cella = g->model()->index(0, 0);
    const int serve = g->itemDelegate()->sizeHint(opzioni, cella).width();
    EXPECT_GE(g->columnWidth(0), serve);

    plat::DBGrid altra(QStringLiteral("gAltra"), nullptr);
    altra.setColumns(ColonneArticolo());
    altra.resize(300, 200);
    EXPECT_GE(altra.columnWidth(0), serve);
}

// The widths "Dati.ini" keeps for the code and the first price come back where the room allows
// beside the whole description; on a screen of 800, where the description is short of its room,
// they give way to it.
TEST_F(ArcArticoliTest, KeptWidthsComeBackWhereTheRoomAllows)
{
    writeIni("[ARCART]\r\nC1=150\r\nC3=140\r\n");
    articolo(1, QStringLiteral("BULLONE 3/8\" ZINCATO CONF. 100 PZ"), {{"CODEDUE", "A1"}});
    apri(1);
    plat::DBGrid *g = archivio->gArticoli;
    const struct {
        int larghezza;
        bool tenute; // the kept widths fit beside the whole description
    } casi[] = {{1270, true}, {790, false}};
    for (const auto &k : casi) {
        SCOPED_TRACE(k.larghezza);
        archivio->resize(k.larghezza, 600);
        archivio->show();
        QCoreApplication::processEvents();
        QStyleOptionViewItem o;
        o.initFrom(g);
        o.font = g->font();
        o.fontMetrics = g->fontMetrics();
        QStyledItemDelegate semplice; // the description in the list's own type
        const int descrizione = semplice.sizeHint(o, g->model()->index(0, 2)).width();
        if (k.tenute) {
            EXPECT_GE(g->columnWidth(2), descrizione);
            EXPECT_GE(g->columnWidth(1), 150);
            EXPECT_GE(g->columnWidth(3), 140);
        } else {
            // The description short of its room: the kept widths give way.
            EXPECT_LT(g->columnWidth(2), descrizione);
            EXPECT_LT(g->columnWidth(1), 150);
            EXPECT_LT(g->columnWidth(3), 140);
        }
    }
}

} // namespace

// ARCHIVIO -> ARTICOLI, left with "Uscita", then the work panel goes with every screen in it, as at
// the program's end: the archive, shown and raised last, goes after its under-stock list. No screen
// reaches one already gone, and no global names a screen that is gone.
TEST_F(ArcArticoliTest, TheWorkPanelGoesWithTheArchiveAndItsUnderStockList)
{
    articolo(1, QStringLiteral("CAFFÈ"), kPrezzi);
    QWidget *pm = apriDaArchivio();
    ASSERT_TRUE(FArcArticoli->isVisible());
    FArcArticoli->BUscitaClick();
    EXPECT_FALSE(FArcArticoli->isVisible());
    delete pm;
    EXPECT_EQ(FArcArticoli, nullptr);
    EXPECT_EQ(FDettaglio, nullptr);
    EXPECT_EQ(FArchivio, nullptr);
}

namespace {

// The child below, in a process of its own: a read of a page past the end of a file cut short
// would end it with SIGBUS.
class ArcArticoliCambiatoChild : public ArcArticoliTest {};

} // namespace

// ARCHIVIO → ARTICOLI open on more than one block of articles, an older 1,000-row ARTICOLI.DBF
// copied over the live file by another program (cp, as a file manager or a share client writes in
// place), then a click in the grid: the owner is told, the grid shows the file as it is now and the
// program goes on.
TEST(ArcArticoliCambiato, AnOlderCopyWrittenOverTheOpenArchiveIsToldAndShown)
{
    const std::vector<ChildResult> r = runChildren(QStringLiteral("ArcArticoliCambiatoChild.*"),
                                                   {{{QStringLiteral("ZEST_ARTICOLI_CAMBIATI"), QStringLiteral("1")}}}, 1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].exitCode, 0) << r[0].out.toStdString();
}

TEST_F(ArcArticoliCambiatoChild, Run)
{
    if (qgetenv("ZEST_ARTICOLI_CAMBIATI").isEmpty())
        GTEST_SKIP() << "run by ArcArticoliCambiato";
    dialogs.setFailureHandler(childFailed);
    const QString live = dir.dati() + QStringLiteral("/ARTICOLI.DBF");
    const QString older = dir.file(QStringLiteral("ARTICOLI-1000.DBF"));
    const auto scrivi = [&](int da, int a) {
        db::Transaction tx(FDB->Database, QStringLiteral("articoli di prova"));
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        for (int n = da; n <= a; ++n) {
            t.append();
            t["NUMREG"].setInteger(n);
            t["CODICE"].setString(QString::number(n));
            t["DESCRIZION"].setString(QStringLiteral("ARTICOLO %1").arg(n, 5, 10, QLatin1Char('0')));
            t.post();
        }
        tx.commit();
    };
    scrivi(1, 1000);
    ASSERT_TRUE(QFile::copy(live, older));
    scrivi(1001, 17000);
    FDB->Database.close(); // read again from the file: its first 16,384 rows mapped in place

    apriDaArchivio();
    ASSERT_TRUE(FArcArticoli->isVisible());
    plat::DBGrid *g = FArcArticoli->gArticoli;
    QCoreApplication::processEvents();
    ASSERT_EQ(g->model()->rowCount(), 17000);
    // The owner is on an article far down the list, past the rows of the older copy, among the
    // rows mapped from the file.
    const QModelIndex giu = g->model()->index(8000, 2);
    g->scrollTo(giu);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(giu).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(FArcArticoli->TArticoli->fieldByName("DESCRIZION").asString(), g->cellText(8000, 2));

    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {older, live}), 0);
    dialogs.expectError(QStringLiteral("ARTICOLI.DBF è stato cambiato da un altro programma: il programma lo ha "
                                       "letto di nuovo com'è ora; controllare i dati mostrati."));
    const QModelIndex riga = g->model()->index(7995, 2);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(riga).center());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(g->model()->rowCount(), 1000);
    // And on: a row of the older file chosen and read.
    const QModelIndex altra = g->model()->index(10, 2);
    g->scrollTo(altra);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(altra).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(FArcArticoli->TArticoli->fieldByName("DESCRIZION").asString(), g->cellText(10, 2));
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
}
