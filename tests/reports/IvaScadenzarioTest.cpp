// The monthly VAT schedule against an independent sum by python3-dbfread, its screen and its two
// prints read back by pdftotext.
#include "../foundation/Golden.h"
#include "../platform/PdfWords.h"
#include "GridFit.h"
#include "PageText.h"
#include "ReportsFixture.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/DBGrid.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"
#include "reports/iva/CalcoloIva.h"
#include "reports/iva/Scadiva.h"
#include "reports/iva/StampaIva.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// Written from the rules of the schedule: sales are invoices (credit notes subtract), counter sales
// and receipts; purchases subtract their returns; a month shows its VAT only beside a taxable amount;
// the VAT to pay carries a credit of the month before; months after the last one are empty.
const char *Oracolo = R"PY(
import sys, os, json
from dbfread import DBF
dati, anno = sys.argv[1], sys.argv[2]
def tab(n):
    return DBF(os.path.join(dati, n + '.DBF'), encoding='cp1252', ignore_missing_memofile=True)
iv, tv, ia, ta = [0.0] * 13, [0.0] * 13, [0.0] * 13, [0.0] * 13
last = 0
for name, buy, rev in (('VENDITE', False, 'N'), ('BANCO', False, None), ('RICEVUTE', False, None), ('ACQUISTI', True, 'R')):
    for r in tab(name):
        k = r['MYDATA'] or ''
        if k[:4] != anno:
            continue
        m = int(k[4:6])
        s = -1.0 if rev and r.get('TIPO') == rev else 1.0
        if buy:
            ia[m] += s * (r['IMPONIBILE'] or 0); ta[m] += s * (r['IMPOSTA'] or 0)
        else:
            iv[m] += s * (r['IMPONIBILE'] or 0); tv[m] += s * (r['IMPOSTA'] or 0)
        last = max(last, m)
exp = []
prev = 0.0
for m in range(1, 13):
    row = {'DATAI': anno + '%02d01' % m, 'DATAF': anno + '%02d31' % m}
    if m > last:
        row.update(dict.fromkeys(['IMPONIB_A', 'IMPOSTA_A', 'IMPONIB_V', 'IMPOSTA_V', 'IMPOSTA_P', 'IMPOSTA_T']))
        exp.append(row); continue
    nz = lambda v: v if v != 0 else None
    row['IMPONIB_A'] = nz(ia[m]); row['IMPOSTA_A'] = nz(ta[m]) if ia[m] != 0 else None
    row['IMPONIB_V'] = nz(iv[m]); row['IMPOSTA_V'] = nz(tv[m]) if iv[m] != 0 else None
    d = tv[m] - ta[m]
    row['IMPOSTA_P'] = nz(d)
    if m == 1:
        t = d; row['IMPOSTA_T'] = t
    elif prev < 0:
        t = d + prev; row['IMPOSTA_T'] = t
    else:
        t = d; row['IMPOSTA_T'] = nz(t)
    prev = t
    exp.append(row)
got = sorted(tab('SCADIVAA'), key=lambda r: r['NUM'])
bad = []
for m, (g, e) in enumerate(zip(got, exp), 1):
    for c, v in e.items():
        w = g[c]
        if isinstance(v, str):
            if w != v: bad.append('%d %s: %r, expected %r' % (m, c, w, v))
        elif (v is None) != (w is None) or (v is not None and abs(v - w) > 1e-6):
            bad.append('%d %s: %r, expected %r' % (m, c, w, v))
print(json.dumps({'bad': bad, 'months': len(got)}))
)PY";

// Each test writes its documents with documento and then has the year calculated, either by
// verifica or by opening the form. valore reads whatever year was calculated last, because
// SCADIVAA holds one year at a time.
class IvaScadenzario : public ReportsFixture {
  protected:
    // data is written day/month/year. tipo reaches only VENDITE and ACQUISTI, and nome reaches
    // every table but BANCO, so callers pass an empty tipo for counter sales and receipts.
    void documento(const QString &tabella, const QString &data, const QString &tipo, double imponibile,
                   double imposta, const QString &nome = QStringLiteral("Bianchi Srl"))
    {
        // One counter serves all four tables, so a number is not repeated between them and the
        // first document of a test is 1.
        ++numreg;
        const bool acquisti = tabella == QLatin1String("ACQUISTI");
        const bool testata = acquisti || tabella == QLatin1String("VENDITE");
        db::Table t(&FDB->Database, tabella);
        t.open();
        t.append();
        t["NUMREG"].setInteger(numreg);
        // The oracle takes the year from the first four characters of this key and the month from
        // the next two, so 10/03/2026 has to give a key beginning with 202603.
        t["MYDATA"].setString(chiave(data));
        t["IMPONIBILE"].setFloat(imponibile);
        t["IMPOSTA"].setFloat(imposta);
        t["TOTALE"].setFloat(imponibile + imposta);
        if (testata) {
            // The document's date and number go into different fields by table: DATAFAT and NUMFAT
            // for invoices and purchases, DATA and NUMERO for counter sales and receipts.
            t["DATAFAT"].setString(data);
            t["NUMFAT"].setInteger(numreg);
            t["TIPO"].setString(tipo);
            t[acquisti ? "FORNITORE" : "CLIENTE"].setString(nome);
            // In ACQUISTI NUMERO is text, here F1, F2 and so on, while in the other branch it is
            // an integer. The accounting flag test recognises its rows by this text.
            if (acquisti)
                t["NUMERO"].setString(QStringLiteral("F%1").arg(numreg));
        } else {
            t["DATA"].setString(data);
            t["NUMERO"].setInteger(numreg);
            t["PEZZI"].setInteger(3);
            if (tabella == QLatin1String("RICEVUTE"))
                t["CLIENTE"].setString(nome);
        }
        t.post();
    }
    // The calculation has to run first, since the script reads its result from SCADIVAA in the
    // same data folder as the documents. Each differing cell becomes a failure of its own, so one
    // run lists them all.
    void verifica(const QString &anno)
    {
        CalcoloAnnuale(FDB->Database, anno);
        const QJsonObject o = pythonJson(QString::fromUtf8(Oracolo), {dir.dati(), anno});
        // The script pairs computed and expected months with zip, which stops at the shorter list,
        // so missing rows would go unnoticed without this count. A result without the key reads as
        // 0 and fails too.
        EXPECT_EQ(o.value(QStringLiteral("months")).toInt(), 12);
        for (const QJsonValue &b : o.value(QStringLiteral("bad")).toArray())
            ADD_FAILURE() << anno.toStdString() << ": " << b.toString().toStdString();
    }
    // vuoto tells an empty field from a stored 0, which the schedule keeps apart: a credit exactly
    // set off is 0, a month after the last document is empty.
    double valore(int mese, const char *colonna, bool *vuoto = nullptr)
    {
        db::Table t(&FDB->Database, QStringLiteral("SCADIVAA"), QStringLiteral("NUM"));
        t.open();
        t.findKey(mese);
        if (vuoto)
            *vuoto = t[colonna].isNull();
        return t[colonna].asFloat();
    }
    // A year of a shop: every kind of document on days spread through the months, February empty.
    void annoGenerato()
    {
        // The fixed seed gives the same documents at every run, so a failure can be repeated. Each
        // call of caso moves the sequence on, so adding or reordering calls changes all the
        // documents after that point.
        unsigned seme = 7;
        const auto caso = [&seme](int n) {
            // Unsigned arithmetic wraps by definition, and the upper bits are used because the low
            // bits of such a generator repeat quickly. From 7 the first value is 3429651764,
            // shifted to 52332, so caso(10) gives 2 and the first month is March.
            seme = seme * 1103515245u + 12345u;
            return int((seme >> 16) % unsigned(n));
        };
        const QString tabelle[4] = {QStringLiteral("VENDITE"), QStringLiteral("BANCO"),
                                    QStringLiteral("RICEVUTE"), QStringLiteral("ACQUISTI")};
        for (int i = 0; i < 160; ++i) {
            // Months go from 1 to 10 and February is moved to March. This leaves an empty month
            // inside the year and at least two after its last document, which the schedule treats
            // differently.
            int mese = 1 + caso(10);
            if (mese == 2)
                mese = 3;
            // Days stop at 28 so that the date exists in whatever month is drawn; day 5 is padded
            // to 05.
            const QString data = QStringLiteral("%1/%2/2025")
                                     .arg(1 + caso(28), 2, 10, QLatin1Char('0'))
                                     .arg(mese, 2, 10, QLatin1Char('0'));
            const QString &tab = tabelle[caso(4)];
            QString tipo = QStringLiteral("F");
            // About one sale in five is a credit note and a third of the others are S, which the
            // oracle adds like F. About one purchase in five is a return.
            if (tab == QLatin1String("VENDITE"))
                tipo = caso(5) == 0   ? QStringLiteral("N")
                       : caso(3) == 0 ? QStringLiteral("S")
                                      : QStringLiteral("F");
            else if (tab == QLatin1String("ACQUISTI"))
                tipo = caso(5) == 0 ? QStringLiteral("R") : QStringLiteral("A");
            // Amounts are whole cents, and the shift in caso leaves at most 65535, so they lie
            // between 0.01 and 655.36. The VAT is 22% rounded to the cent: 123.45 * 22 is 2715.9,
            // rounded to 2716, hence 27.16.
            const double imponibile = (1 + caso(100000)) / 100.0;
            documento(tab, data, tipo, imponibile, std::round(imponibile * 22) / 100.0);
        }
        // These two fall on the day before and the day after the year, so a wrong comparison at
        // either end would add 220 of VAT to 2025.
        documento(QStringLiteral("VENDITE"), QStringLiteral("31/12/2024"), QStringLiteral("F"), 1000, 220);
        documento(QStringLiteral("ACQUISTI"), QStringLiteral("01/01/2026"), QStringLiteral("A"), 1000, 220);
    }
    // googletest builds a new fixture for each test, so numbering starts again every time.
    int numreg = 0;
};

TEST_F(IvaScadenzario, AGeneratedYearAgreesMonthByMonthWithAnIndependentSum)
{
    annoGenerato();
    verifica(QStringLiteral("2025"));
    // The only document of 2024 is in December, so the earlier months lie within the span without
    // amounts. The oracle expects a VAT to pay of 0 for January, empty from February to November,
    // and 220 for December.
    verifica(QStringLiteral("2024"));
    verifica(QStringLiteral("2023")); // no document: every amount empty
    bool vuoto = false;
    // This reads the 2023 schedule, the last one calculated. With no document at all even January
    // is empty, whereas a January before the last month would store 0.
    valore(1, "IMPOSTA_T", &vuoto);
    EXPECT_TRUE(vuoto);
}

TEST_F(IvaScadenzario, ACreditIsCarriedIntoTheMonthsAfterIt)
{
    // January: purchases' VAT above sales' (a credit of 100); February nothing; March +300.
    documento(QStringLiteral("VENDITE"), QStringLiteral("10/01/2026"), QStringLiteral("F"), 500, 110);
    documento(QStringLiteral("ACQUISTI"), QStringLiteral("11/01/2026"), QStringLiteral("A"), 955, 210);
    documento(QStringLiteral("BANCO"), QStringLiteral("03/03/2026"), QString(), 1000, 220);
    documento(QStringLiteral("RICEVUTE"), QStringLiteral("04/03/2026"), QString(), 400, 88);
    // The credit note is subtracted: 220 + 88 - 8 makes the 300 of March.
    documento(QStringLiteral("VENDITE"), QStringLiteral("05/03/2026"), QStringLiteral("N"), 40, 8);
    // April: a new credit of 100 (part of its purchases' VAT has no taxable amount); May: a
    // difference of 0, the credit goes on; June: the credit exactly set off.
    documento(QStringLiteral("ACQUISTI"), QStringLiteral("02/04/2026"), QStringLiteral("A"), 100, 22);
    documento(QStringLiteral("ACQUISTI"), QStringLiteral("02/04/2026"), QStringLiteral("A"), 0,
              78); // VAT only
    documento(QStringLiteral("VENDITE"), QStringLiteral("10/05/2026"), QStringLiteral("F"), 100, 22);
    documento(QStringLiteral("ACQUISTI"), QStringLiteral("12/05/2026"), QStringLiteral("A"), 100, 22);
    // The return brings May's purchase VAT to 22 - 11 = 11, and the negative VAT on the next sale
    // brings the sales to 11 as well.
    documento(QStringLiteral("ACQUISTI"), QStringLiteral("13/05/2026"), QStringLiteral("R"), 50, 11);
    documento(QStringLiteral("VENDITE"), QStringLiteral("14/05/2026"), QStringLiteral("F"), 50, -11);
    documento(QStringLiteral("VENDITE"), QStringLiteral("15/06/2026"), QStringLiteral("F"), 454.55, 100);
    verifica(QStringLiteral("2026"));

    bool vuoto = false;
    EXPECT_DOUBLE_EQ(valore(1, "IMPOSTA_T"), -100);
    // February has no document but lies before the last month, so it must show the credit of
    // January and not be empty.
    EXPECT_DOUBLE_EQ(valore(2, "IMPOSTA_T", &vuoto), -100);
    EXPECT_FALSE(vuoto);
    EXPECT_DOUBLE_EQ(valore(3, "IMPOSTA_V"), 300);
    EXPECT_DOUBLE_EQ(valore(3, "IMPOSTA_T"), 200);
    // Only a negative total passes to the next month. If the 200 due for March were carried as
    // well, April would come to 100.
    EXPECT_DOUBLE_EQ(valore(4, "IMPOSTA_T"), -100);
    // 22 + 78: the VAT without a taxable amount is shown because the other purchase gives the
    // month one.
    EXPECT_DOUBLE_EQ(valore(4, "IMPOSTA_A"), 100);
    EXPECT_DOUBLE_EQ(valore(5, "IMPOSTA_T"), -100);
    // A difference of 0 is stored as empty, although the total beside it still carries the credit.
    valore(5, "IMPOSTA_P", &vuoto);
    EXPECT_TRUE(vuoto);
    // Here -100 + 100 is written as a real 0, because a credit was carried in; without one a total
    // of 0 would be left empty.
    EXPECT_DOUBLE_EQ(valore(6, "IMPOSTA_T", &vuoto), 0);
    EXPECT_FALSE(vuoto);
    valore(7, "IMPOSTA_T", &vuoto);
    EXPECT_TRUE(vuoto); // after the last month nothing is carried on
}

TEST_F(IvaScadenzario, ScreenFollowsTheYearAndTheMonthSelected)
{
    documento(QStringLiteral("VENDITE"), QStringLiteral("10/03/2026"), QStringLiteral("F"), 100, 22);
    documento(QStringLiteral("ACQUISTI"), QStringLiteral("11/03/2026"), QStringLiteral("A"), 50, 11);
    documento(QStringLiteral("RICEVUTE"), QStringLiteral("12/04/2026"), QString(), 10, 2.2);
    documento(QStringLiteral("BANCO"), QStringLiteral("20/04/2025"), QString(), 80, 17.6);
    FConfig->buonicons->setChecked(true);
    TFScadIva f(&FDB->Database);
    // exec blocks until the form closes, so the checks are queued beforehand and run inside its
    // event loop. They use EXPECT because a failed ASSERT would leave the lambda before the
    // closing click and exec would go on waiting.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(f.CAnno->count(), 3);
        EXPECT_EQ(f.CAnno->itemText(0).toStdString(), "2026");
        EXPECT_EQ(f.CAnno->itemText(2).toStdString(), "2024");
        // Qt marks the shortcut letter of a tab with an ampersand, which is removed before
        // comparing.
        EXPECT_EQ(f.notebook->tabText(2).remove(QLatin1Char('&')).toStdString(), "Buoni Consegna");
        // Grid rows count from 0 and months from 1, so row 2 is March and row 3, read further
        // down, is April.
        EXPECT_EQ(f.g1->cellText(2, 5), FormatNumero(11, DecTot));
        // Moving to a month's record is what refills the document lists; the receipt of April must
        // not appear under March.
        f.TScadIvaA.findKey(3);
        EXPECT_EQ(f.QVendite.recordCount(), 1);
        EXPECT_EQ(f.QAcquisti.recordCount(), 1);
        EXPECT_EQ(f.QRicevute.recordCount(), 0);
        f.TScadIvaA.findKey(4);
        EXPECT_EQ(f.QRicevute.recordCount(), 1);
        EXPECT_EQ(f.QVendite.recordCount(), 0);
        // The second entry is 2025, whose only document is the counter sale of April with VAT
        // 17.6.
        f.CAnno->setCurrentIndex(1);
        EXPECT_EQ(f.g1->cellText(3, 4), FormatNumero(17.6, DecTot));
        f.TScadIvaA.findKey(4);
        EXPECT_EQ(f.QBanco.recordCount(), 1);
        f.RxSpeedButton1->click();
    });
    f.exec();
}

// On an 800 x 600 screen every caption of the schedule and of the four tabs is whole, the
// columns without a title of their own carry their column names, and the schedule and the
// purchases list need no sideways scrolling.
TEST_F(IvaScadenzario, CaptionsAreWholeOnAnOldScreen)
{
    // The amounts are large on purpose, since the width checks at the end measure the January row.
    documento(QStringLiteral("VENDITE"), QStringLiteral("10/01/2026"), QStringLiteral("F"), 1586282, 348982.04);
    documento(QStringLiteral("ACQUISTI"), QStringLiteral("11/01/2026"), QStringLiteral("A"), 36424.17, 8013.32);
    documento(QStringLiteral("RICEVUTE"), QStringLiteral("12/01/2026"), QString(), 10, 2.2);
    documento(QStringLiteral("BANCO"), QStringLiteral("20/01/2026"), QString(), 80, 17.6);
    TFScadIva f(&FDB->Database);
    f.show();
    // Pending events are handled first so that the layout is settled before sizes are read.
    QCoreApplication::processEvents();
    EXPECT_LE(f.width(), 800);
    EXPECT_LE(f.height(), 600);
    ASSERT_EQ(f.QAcquisti.recordCount(), 1);
    QStringList titoli;
    for (int c = 0; c < f.gAcquisti->model()->columnCount(); ++c)
        titoli << f.gAcquisti->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titoli.join(QLatin1Char('|')).toStdString(),
              "Fornitore|TD|Data|Numero|Imponibile|Imposta|Totale|ISCONTAB|NUMERO");
    EXPECT_EQ(f.gRicevute->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("PEZZI"));
    // A grid on a hidden tab is skipped by the visibility check below, so each tab is brought
    // forward and laid out before its captions are measured.
    for (int tab = 0; tab < f.notebook->count(); ++tab) {
        f.notebook->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        for (plat::DBGrid *g : {f.g1, f.gAcquisti, f.gVendite, f.gRicevute, f.gBanco})
            if (g->isVisible())
                TitoliInteri(g);
    }
    for (plat::DBGrid *g : {f.g1, f.gAcquisti})
        EXPECT_LE(FineColonne(g), g->viewport()->width()) << g->objectName().toStdString();
    // Row 0 is January, the month with the large amounts; each amount column must hold its text
    // whole.
    for (int c = 1; c < 7; ++c)
        EXPECT_LE(SpazioCella(f.g1, 0, c), f.g1->columnWidth(c)) << c;
    f.BUscitaClick();
}

// The purchases' accounting flag reads "Si" when set and nothing otherwise, never "True".
TEST_F(IvaScadenzario, ThePurchasesAccountingFlagReadsSiOrNothing)
{
    documento(QStringLiteral("ACQUISTI"), QStringLiteral("11/01/2026"), QStringLiteral("A"), 100, 22);
    documento(QStringLiteral("ACQUISTI"), QStringLiteral("12/01/2026"), QStringLiteral("A"), 200, 44);
    {
        // The inner block ends the life of this table before the form opens its own view of the
        // purchases.
        db::Table t(&FDB->Database, QStringLiteral("ACQUISTI"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            // The second purchase gets an explicit false, so the test covers a flag stored as not
            // set.
            t["ISCONTAB"].setBoolean(t["NUMREG"].asInteger() == 1);
            t.post();
        }
    }
    TFScadIva f(&FDB->Database);
    f.show();
    QCoreApplication::processEvents();
    f.TScadIvaA.findKey(1);
    ASSERT_EQ(f.QAcquisti.recordCount(), 2);
    // Column 8 is NUMERO and column 7 ISCONTAB, the order checked in the captions test.
    QStringList letti;
    for (int r = 0; r < 2; ++r)
        letti << f.gAcquisti->cellText(r, 8) + QLatin1Char('=') + f.gAcquisti->cellText(r, 7);
    // Sorting makes the comparison independent of the order of the rows in the grid.
    letti.sort();
    EXPECT_EQ(letti.join(QLatin1Char('|')).toStdString(), "F1=Si|F2=");
    f.BUscitaClick();
}

TEST_F(IvaScadenzario, YearAndMonthPrintsMatchTheirGoldenTexts)
{
    documento(QStringLiteral("VENDITE"), QStringLiteral("10/01/2026"), QStringLiteral("F"), 500, 110,
              QStringLiteral("Verdi Giuseppe"));
    documento(QStringLiteral("ACQUISTI"), QStringLiteral("11/01/2026"), QStringLiteral("A"), 955, 210);
    documento(QStringLiteral("VENDITE"), QStringLiteral("10/03/2026"), QStringLiteral("F"), 150, 33,
              QStringLiteral("Verdi Giuseppe"));
    documento(QStringLiteral("VENDITE"), QStringLiteral("11/03/2026"), QStringLiteral("N"), 50, 11,
              QStringLiteral("Verdi Giuseppe"));
    documento(QStringLiteral("BANCO"), QStringLiteral("12/03/2026"), QString(), 1000, 220);
    documento(QStringLiteral("RICEVUTE"), QStringLiteral("13/03/2026"), QString(), 40, 8.8,
              QStringLiteral("Rossi Mario"));
    // A return alone in its month makes the purchases negative. March's difference is 33 - 11 +
    // 220 + 8.8 + 4.4 = 255.2, and the credit of 100 from January leaves 155.2 to pay.
    documento(QStringLiteral("ACQUISTI"), QStringLiteral("14/03/2026"), QStringLiteral("R"), 20, 4.4);
    TFScadIva f(&FDB->Database);
    const QString anno = dir.file(QStringLiteral("anno.pdf")), mese = dir.file(QStringLiteral("mese.pdf"));
    QTimer::singleShot(0, [&] {
        // The print destination is shared by the whole process, so it is set before each click and
        // cleared after the second print, or later prints would go to the same file.
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(anno));
        f.RxSpeedButton3->click();
        // The month print needs its month selected first; March has documents in all four lists.
        f.TScadIvaA.findKey(3);
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(mese));
        f.RxSpeedButton2->click();
        plat::PrintJob::setCurrent({});
        f.RxSpeedButton1->click();
    });
    f.exec();
    expectGolden(QStringLiteral("reports/golden/scadiva-anno.txt"), pdfWordsText(pdfWords(anno), 0));
    expectGolden(QStringLiteral("reports/golden/scadiva-mese.txt"), pdfWordsText(pdfWords(mese), 0));
}

TEST_F(IvaScadenzario, AMonthPrintRunningOverAPageRepeatsTheSectionHeading)
{
    // The days go round from 1 to 28, so all 140 purchases stay in March and the section is long
    // enough to pass a page.
    for (int i = 0; i < 140; ++i)
        documento(QStringLiteral("ACQUISTI"),
                  QStringLiteral("%1/03/2026").arg(1 + i % 28, 2, 10, QLatin1Char('0')), QStringLiteral("A"),
                  10 + i, 2.2);
    db::Table acquisti(&FDB->Database, QStringLiteral("ACQUISTI"), QStringLiteral("MYDATA"));
    acquisti.open();
    // The drawing function is called directly on a canvas that keeps the texts with their
    // positions, so neither the form nor a PDF is needed. Only the purchases are given to it.
    plat::RecordingCanvas canvas;
    MeseIva m;
    m.mese = 3;
    m.anno = QStringLiteral("2026");
    m.acquisti = &acquisti;
    DisegnaMeseIva(canvas, m);
    const auto &pages = canvas.pages();
    // The checks below index the second page, so the test must stop here if there is only one.
    ASSERT_GE(pages.size(), 2u);
    const auto *tipo = pages[1].find(QStringLiteral("Tipo"));
    ASSERT_TRUE(tipo);
    // The height is checked as well as the text, since the heading has to stand at its place on
    // the new page.
    EXPECT_EQ(tipo->y, 70);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Nominativo/Ragione Sociale")));
    EXPECT_TRUE(pages.back().contains(QStringLiteral("FATTURE EMESSE")));
    EXPECT_TRUE(pages.back().contains(QStringLiteral("RICEVUTE FISCALI")));
    // Sections with no document print their totals of 0.
    EXPECT_EQ(pages.back().textList().filter(QStringLiteral("TOTALI")).size() +
                  (pages.size() > 1
                       ? pages[pages.size() - 2].textList().filter(QStringLiteral("TOTALI")).size()
                       : 0),
              4);
}

} // namespace
