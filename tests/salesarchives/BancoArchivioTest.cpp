// The counter-sale archive: sales of the period with their lines, and the VAT summary of the
// period's lines against an independent computation from ARCART_D.
#include "ArchiviFixture.h"
#include "app/Archivio.h"
#include "foundation/shared/Routines.h"
#include "platform/DBGrid.h"
#include "salesarchives/members/RiepilogoIva.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Fixture for the counter-sale archive. Tests put sale heads in BANCO and sale lines in ARCART_D
// directly, tied by NUMREG, then open the archive and compare what it shows with the rows they
// wrote. The VAT summary is checked three ways for the same period: the figures from
// RiepilogoIvaBanco, the text in the on-screen grid, and a Python program reading the same DBF
// file.
class BancoArchivio : public ArchiviFixture {
  protected:
    // Writes the sale head alone. Its lines come from riga() with the same numReg, and nothing
    // here makes totale agree with them.
    void vendita(int numReg, int numero, const QString &data, double totale, double utile)
    {
        db::Table t(&FDB->Database, QStringLiteral("BANCO"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["NUMERO"].setInteger(numero);
        t["DATA"].setString(data);
        t["MYDATA"].setString(chiave(data));
        // The year followed by 100000 + numero: sale 1 of 02/03/2026 gives "2026" + "100001" =
        // 2026100001. The added 100000 keeps the number part at six digits, so that values sort by
        // year and then by number.
        t["NUMANNO"].setFloat(QString(data.right(4) + QString::number(100000 + numero)).toDouble());
        t["TOTALE"].setFloat(totale);
        t["UTILE"].setFloat(utile);
        t["PEZZI"].setInteger(3);
        t.post();
    }
    // The date is stored as the text given, unchecked, so a test can write an empty or impossible
    // one. iva is a percentage, and importo is the amount before tax.
    void riga(int numReg, const QString &data, double importo, double iva, const QString &descrizione = "X")
    {
        db::Table t(&FDB->Database, QStringLiteral("ARCART_D"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["DESCRIZION"].setString(descrizione);
        t["DATAREG"].setString(data);
        t["IMPORTO"].setFloat(importo);
        t["IVA"].setFloat(iva);
        t["QUANTITA"].setFloat(1);
        t.post();
    }

    // The summary worked out by Python from the same lines.
    QJsonArray python(const QString &da, const QString &a)
    {
        // Dates become yyyymmdd keys compared as text. An unreadable date becomes 10000000, below
        // even the widest period's start of 10000101, so that line is never counted. Zero amounts
        // are skipped before they can take a slot. The first four slots go to rates in the order
        // they first appear, with -1 marking a free one; any further rate is added to the fifth,
        // marked 99.
        const auto r = peers::python("import sys,json,datetime\n"
                                     "from dbfread import DBF\n"
                                     "da,a=sys.argv[2],sys.argv[3]\n"
                                     "def key(s):\n"
                                     "    try:\n"
                                     "        g,m,y=s.split('/')\n"
                                     "        y=y[:4]\n"
                                     "        if len(y)==2: y='20'+y\n"
                                     "        return datetime.date(int(y),int(m),int(g)).strftime('%Y%m%d')\n"
                                     "    except Exception: return '10000000'\n"
                                     "slots=[[-1,0.0,0.0] for _ in range(5)]\n"
                                     "for r in DBF(sys.argv[1],encoding='cp1252'):\n"
                                     "    k=key(r['DATAREG'] or '')\n"
                                     "    if k<da or k>a or not r['IMPORTO']: continue\n"
                                     "    v,p=r['IMPORTO'],r['IVA']\n"
                                     "    s=next((s for s in slots[:4] if s[0]<0 or s[0]==p),None)\n"
                                     "    if s is None: s=slots[4]; s[0]=99\n"
                                     "    else: s[0]=p\n"
                                     "    s[1]+=v; s[2]+=v*p/100\n"
                                     "print(json.dumps(slots))\n",
                                     {dir.dati() + QStringLiteral("/ARCART_D.DBF"), da, a});
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. If Python fails with no output, the array comes back empty and the
        // caller's size check stops the test.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).array();
    }

    QTableWidget *griglia() { return archivio->findChild<QTableWidget *>(QStringLiteral("grid")); }
};

TEST_F(BancoArchivio, TheVatSummaryAgreesWithAnIndependentComputation)
{
    // The rows cover the edges: both sides of the month's bounds, another year, unreadable and
    // empty dates, a zero amount, a negative one, a fractional rate and a rate of 0, which must
    // not be taken for a free slot.
    const struct {
        QString data;
        double importo, iva;
    } righe[] = {
        {"02/03/2026", 100, 22},  {"03/03/2026", 50, 10},  {"04/03/2026", 0, 4},      {"05/03/2026", 20.5, 4},
        {"06/03/2026", 10, 5.5},  {"07/03/2026", 30, 0},   {"08/03/2026", 12.34, 22}, {"31/03/2026", 7, 8},
        {"01/04/2026", 1000, 22}, {"28/02/2026", 200, 10}, {"xx/03/2026", 55, 22},    {"", 66, 22},
        {"15/06/2025", 40, 21},   {"10/03/2026", -5, 10},  {"09/03/2026", 3.33, 1},
    };
    int numReg = 1;
    // Each line gets its own NUMREG and no BANCO head is written, so the summary has to come from
    // the lines and their own dates.
    for (const auto &r : righe)
        riga(numReg++, r.data, r.importo, r.iva);
    apri(MembroBanco());
    ASSERT_NE(griglia(), nullptr);

    // periodo is the index in the period box; da and a are the bounds it should produce. Only
    // index 3 takes them from the typed dates; for the others, dal and al are filled with
    // 10/03/2026, which must not narrow the period.
    const struct {
        int periodo;
        QString dal, al, da, a;
    } casi[] = {{2, {}, {}, "20260301", "20260331"},
                {1, {}, {}, "20260101", "20261231"},
                {0, {}, {}, "10000101", "30001231"},
                {3, "28/02/2026", "05/03/2026", "20260228", "20260305"},
                {2, {}, {}, "20260301", "20260331"}}; // fewer rates than the one before: no leftovers
    for (const auto &c : casi) {
        SCOPED_TRACE(c.da.toStdString() + " " + c.a.toStdString());
        archivio->dal->setText(c.dal.isEmpty() ? QStringLiteral("10/03/2026") : c.dal);
        archivio->al->setText(c.al.isEmpty() ? QStringLiteral("10/03/2026") : c.al);
        archivio->cdata->setCurrentIndex(c.periodo);
        archivio->findChild<QToolButton *>(QStringLiteral("RxSpeedButton4"))->click();
        const QJsonArray atteso = python(c.da, c.a);
        const RiepilogoIva noi = RiepilogoIvaBanco(FDB->Database, c.da, c.a);
        // The loop below reads five slots, so a short or failed Python answer must stop here.
        ASSERT_EQ(atteso.size(), 5);
        for (int j = 0; j < 5; ++j) {
            const QJsonArray s = atteso[j].toArray();
            const double aliquota = s[0].toDouble(), imponibile = s[1].toDouble(), imposta = s[2].toDouble();
            // The rate is copied from a line, so it must match exactly; the amounts are sums of
            // doubles and get a small tolerance.
            EXPECT_EQ(noi[j].aliquota, aliquota) << j;
            EXPECT_NEAR(noi[j].imponibile, imponibile, 1e-6) << j;
            EXPECT_NEAR(noi[j].imposta, imposta, 1e-6) << j;
            QTableWidget *g = griglia();
            // An unused slot must show blank cells. The 28/02 to 05/03 case has three rates (22,
            // 10 and 4) and follows one that fills all five rows, so the last two must have been
            // cleared.
            if (aliquota < 0) {
                for (int col = 0; col < 4; ++col)
                    EXPECT_EQ(g->item(j + 1, col)->text(), QString()) << j;
                continue;
            }
            // Slot j is shown in grid row j + 1, with the columns net amount, rate, tax and gross.
            EXPECT_EQ(g->item(j + 1, 0)->text(), FormatImporto(false, imponibile)) << j;
            EXPECT_EQ(g->item(j + 1, 1)->text(),
                      aliquota == 99 ? QStringLiteral("varie") : QString::number(aliquota).replace('.', ','))
                << j;
            EXPECT_EQ(g->item(j + 1, 2)->text(), FormatImporto(false, imposta)) << j;
            EXPECT_EQ(g->item(j + 1, 3)->text(), FormatImporto(false, imponibile + imposta)) << j;
        }
        // The toolbar is off while the summary is up. Closing it in each pass means the next
        // case's check cannot succeed on a state left over from this one.
        EXPECT_FALSE(archivio->ToolBar->isEnabled());
        archivio->findChild<QToolButton *>(QStringLiteral("RxSpeedButton2"))->click();
        EXPECT_TRUE(archivio->ToolBar->isEnabled());
    }
    // March holds five rates besides the zero amount: the fifth and later ones are "varie".
    const RiepilogoIva marzo = RiepilogoIvaBanco(FDB->Database, "20260301", "20260331");
    // In March 22, 10, 4 and 5.5 take the four slots; the lines at 0, 8 and 1 fall together in the
    // fifth: 30 + 7 + 3.33 = 40.33.
    EXPECT_EQ(marzo[4].aliquota, 99);
}

TEST_F(BancoArchivio, TheLinesFollowTheSelectedSaleAndADeleteTakesThem)
{
    vendita(1, 1, QStringLiteral("02/03/2026"), 24.4, 4);
    vendita(2, 2, QStringLiteral("03/03/2026"), 12.2, 2);
    // Same number and year as sale 1, hence the same NUMANNO, but dated February: it must stay out
    // of the current month's count and total (24.4 + 12.2 = 36.6).
    vendita(3, 1, QStringLiteral("03/02/2026"), 99, 9);
    riga(1, QStringLiteral("02/03/2026"), 10, 22, QStringLiteral("PRIMA A"));
    riga(1, QStringLiteral("02/03/2026"), 10, 22, QStringLiteral("PRIMA B"));
    riga(2, QStringLiteral("03/03/2026"), 10, 22, QStringLiteral("SECONDA"));
    apri(MembroBanco());
    EXPECT_EQ(archivio->cdata->currentIndex(), 2); // "Mese Corrente" at every show
    EXPECT_EQ(archivio->TTable.recordCount(), 2);
    EXPECT_EQ(archivio->pt->text(), FormatImporto(false, 36.6));
    EXPECT_EQ(archivio->pt->objectName(), QStringLiteral("Ptotale"));
    auto *dettaglio = archivio->findChild<plat::DBGrid *>(QStringLiteral("g1"));
    ASSERT_NE(dettaglio, nullptr);
    // Latest first: sale 2, then sale 1.
    EXPECT_EQ(archivio->TTable["NUMREG"].asInteger(), 2);
    EXPECT_EQ(dettaglio->table()->recordCount(), 1);
    // Moving the cursor of the sales table is enough: the detail must follow with no further call.
    // It also makes sale 1 the one deleted below.
    archivio->TTable.locate(QStringLiteral("NUMREG"), 1);
    EXPECT_EQ(dettaglio->table()->recordCount(), 2);
    EXPECT_EQ(dettaglio->cellText(0, 1), QStringLiteral("PRIMA A"));

    dialogs.expectConfirm(QStringLiteral("Eliminare la vendita N° 1 del 02/03/2026?"), true);
    archivio->SpeedButton4Click();
    EXPECT_EQ(archivio->TTable.recordCount(), 1);
    EXPECT_EQ(archivio->pt->text(), FormatImporto(false, 12.2));
    // Read without the detail's filter, so lines of the deleted sale left behind would show up
    // here.
    const QJsonArray righe = leggi(QStringLiteral("ARCART_D"));
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0].toObject()[QStringLiteral("DESCRIZION")].toString(), QStringLiteral("SECONDA"));
}

// Left by "Uscita" and opened again from the archives menu on the same first sale, the detail
// still lists that sale's lines only.
TEST_F(BancoArchivio, ReopenedOnTheSameFirstSaleTheDetailShowsOnlyItsLines)
{
    vendita(1, 1, QStringLiteral("02/03/2026"), 24.4, 4);
    vendita(2, 2, QStringLiteral("03/03/2026"), 12.2, 2);
    riga(1, QStringLiteral("02/03/2026"), 10, 22, QStringLiteral("PRIMA A"));
    riga(1, QStringLiteral("02/03/2026"), 10, 22, QStringLiteral("PRIMA B"));
    riga(2, QStringLiteral("03/03/2026"), 10, 22, QStringLiteral("SECONDA"));
    pannello.resize(800, 600);
    CreaArchiviVendita(&pannello); // the archives and the menu are children of the work panel
    FArchivio = new TFArchivio(&pannello);
    // A Qt child counts as visible only when its ancestors are shown, so the isVisible() check
    // below needs the panel shown.
    pannello.show();
    FArchivio->show();
    auto *dettaglio = FArcBanco->findChild<plat::DBGrid *>(QStringLiteral("g1"));
    ASSERT_NE(dettaglio, nullptr);
    // The first pass is a plain opening; the next two reopen the same archive and grid on the same
    // sale.
    for (int volta = 0; volta < 3; ++volta) {
        SCOPED_TRACE(volta);
        FArchivio->b23->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(FArcBanco->isVisible());
        EXPECT_EQ(FArcBanco->TTable["NUMREG"].asInteger(), 2); // latest first
        // Counts the rows of the grid's model, what the user sees: 1 for sale 2, against 3 if the
        // filter were lost.
        ASSERT_EQ(dettaglio->model()->rowCount(), 1);
        EXPECT_EQ(dettaglio->cellText(0, 1), QStringLiteral("SECONDA"));
        FArcBanco->findChild<QToolButton *>(QStringLiteral("BUscita"))->click();
        EXPECT_TRUE(FArcBanco->isHidden());
    }
}

} // namespace
