// The invoice archive's filters and totals against an independent sum of the same rows read
// by python3-dbfread.
#include "ArchiviFixture.h"
#include "foundation/shared/Routines.h"
#include "platform/DBGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>

#include <iterator>
#include <type_traits>
#include <vector>

namespace {

// Sets the archive's filter controls and compares the resulting rows, grid and total panels with
// sums Python makes from VENDITE.DBF. SetUp() writes the rows before it opens the archive, and
// python() applies each filter again to the file itself, so neither side borrows its figures from
// the other. Further tests cover what a new showing resets, how a new order moves the selected
// row, and how the number is displayed. The last two tests use the bare fixture with rows of their
// own and measure the widths of the total panels and the customer box.
class Filtri : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        ArchiviFixture::SetUp();
        const QString suffissi[] = {QString(), QStringLiteral("/A"), QStringLiteral("O'K")};
        const int clienti[] = {1, 2, 3, 12};
        const QString nomi[] = {QStringLiteral("ALFA SRL"), QStringLiteral("BETA SNC"),
                                QStringLiteral("GAMMA"), QStringLiteral("DODICI")};
        // The remainders of i mix the fields so that the filters overlap in known ways. Even i
        // gives 2025 with customers 1 and 3, odd i gives 2026 with customers 2 and 12. The 12
        // multiples of 10 are of type N, which leaves 108 invoices.
        for (int i = 0; i < 120; ++i) {
            const int anno = i % 2 ? 2026 : 2025;
            // Every fifth row is forced into March. The formula alone yields March only for i = 2,
            // 14, 26 and so on, all even and therefore in 2025, so the current-month case would
            // find nothing in March 2026.
            const int mese = i % 5 == 0 ? 3 : 1 + (i * 7) % 12;
            const double totale = 100 + i * 1.25;
            // Numbers run from 1 to 20 and then repeat, so a number alone finds several invoices.
            // The day is at most 28 and so exists in every month. The tax is 18% of the total
            // rounded to cents: for i = 1, 101.25 * 18 = 1822.5 rounds to 1823, giving 18.23.
            const Documento d(i + 1, 1 + i % 20, suffissi[i % 3],
                              i % 10 == 0  ? QStringLiteral("N")
                              : i % 7 == 0 ? QStringLiteral("S")
                                           : QStringLiteral("F"),
                              clienti[i % 4], nomi[i % 4],
                              QDate(anno, mese, 1 + i % 28).toString(QStringLiteral("dd/MM/yyyy")), totale,
                              std::round(totale * 18) / 100, i * 0.5);
            documento(QStringLiteral("VENDITE"), d);
        }
        apri(MembroFatture());
    }

    struct Somme {
        double totale = 0, imposta = 0, utile = 0;
        int righe = 0;
    };

    // The invoices a filter selects, summed by Python from the file.
    // `principale`: the blank item of "Numeraz.", the series with no suffix.
    Somme python(qint64 cliente, const QString &numero, const QString &da, const QString &a,
                 const QString &suffisso, bool principale = false)
    {
        // A negative customer or an empty number or start date switches that filter off. An empty
        // suffix means every series unless `principale` is set, when only rows with a blank suffix
        // count. A number that is not a whole integer rejects every row, so "15/A" gives zeros.
        // Dates are compared as yyyymmdd integers with both ends included.
        const auto r = peers::python(
            "import sys,re\n"
            "from dbfread import DBF\n"
            "cliente,numero,da,a,suffisso=int(sys.argv[2]),sys.argv[3],sys.argv[4],sys.argv[5],sys.argv[6]\n"
            "principale=sys.argv[7]=='1'\n"
            "t=s=u=0.0; n=0\n"
            "for r in DBF(sys.argv[1],encoding='cp1252'):\n"
            "    if r['TIPO']=='N': continue\n"
            "    if cliente>=0 and int(r['NUMCLI'].strip() or -1)!=cliente: continue\n"
            "    if numero:\n"
            "        if not re.fullmatch(r'\\s*[+-]?\\d+\\s*',numero): continue\n"
            "        if r['NUMFAT']!=int(numero): continue\n"
            "    if da and not (int(da)<=int(r['MYDATA'] or 0)<=int(a)): continue\n"
            "    if (suffisso or principale) and (r['SUFFISSO'] or '').strip()!=suffisso: continue\n"
            "    t+=r['TOTALE']; s+=r['IMPOSTA']; u+=r['UTILE']; n+=1\n"
            "print('%.2f %.2f %.2f %d'%(t,s,u,n))\n",
            {dir.dati() + QStringLiteral("/VENDITE.DBF"), QString::number(cliente), numero, da, a, suffisso,
             principale ? QStringLiteral("1") : QStringLiteral("0")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList p = QString::fromUtf8(r.out).split(QLatin1Char(' '));
        Somme s;
        // Output of any other shape leaves the sums at zero.
        if (p.size() == 4) {
            s.totale = p[0].toDouble();
            s.imposta = p[1].toDouble();
            s.utile = p[2].toDouble();
            s.righe = p[3].trimmed().toInt();
        }
        return s;
    }
};

TEST_F(Filtri, TotalsAgreeWithAnIndependentSumOfTheSameRows)
{
    // Each case states one choice twice: as settings for the controls and as keys for Python. For
    // "tutto", customer 3, number 3 and suffix O'K meet only at i = 2 and i = 62, so two rows
    // total 102.5 + 177.5 = 280. `cliente` only tells whether a customer is chosen; the combo
    // entry itself is looked up by `codice`.
    const struct {
        const char *nome;
        int cliente; // index in the combo, 0 none
        QString numero;
        int periodo;
        QString dal, al;
        QString suffisso;
        qint64 codice;
        QString da, a; // the keys Python filters on
        bool principale = false; // the blank item of "Numeraz."
    } casi[] = {
        {"anno corrente", 0, {}, 1, {}, {}, {}, -1, "20260101", "20261231"},
        {"qualsiasi", 0, {}, 0, {}, {}, {}, -1, {}, {}},
        {"mese corrente", 0, {}, 2, {}, {}, {}, -1, "20260301", "20260331"},
        {"dal al", 0, {}, 3, "15/02/2025", "20/03/2026", {}, -1, "20250215", "20260320"},
        {"cliente", 2, {}, 0, {}, {}, {}, 2, {}, {}},
        {"cliente dodici", 4, {}, 1, {}, {}, {}, 12, "20260101", "20261231"},
        {"numero", 0, "15", 0, {}, {}, {}, -1, {}, {}},
        {"numero con blanchi", 0, " 7 ", 0, {}, {}, {}, -1, {}, {}},
        {"numero con suffisso", 0, "15/A", 0, {}, {}, {}, -1, {}, {}},
        {"numero con apice", 0, "1'", 0, {}, {}, {}, -1, {}, {}},
        {"suffisso", 0, {}, 0, {}, {}, "/A", -1, {}, {}},
        {"suffisso con apice", 0, {}, 0, {}, {}, "O'K", -1, {}, {}},
        {"tutto", 1, "3", 0, {}, {}, "O'K", 3, {}, {}},
        {"serie principale", 0, {}, 0, {}, {}, {}, -1, {}, {}, true},
        {"serie principale, numero", 0, "4", 0, {}, {}, {}, -1, {}, {}, true},
    };
    // Every choice, then every one again the other way: a choice made again finds its rows and
    // totals as the first time, whatever came between.
    std::vector<const std::remove_reference_t<decltype(casi[0])> *> ordine;
    // Pointers suffice because casi outlives the list. The second pass runs backwards, so each
    // case follows a different neighbour, except the last one, which is run twice in a row.
    for (const auto &c : casi)
        ordine.push_back(&c);
    for (auto c = std::rbegin(casi); c != std::rend(casi); ++c)
        ordine.push_back(&*c);
    for (const auto *caso : ordine) {
        const auto &c = *caso;
        SCOPED_TRACE(c.nome);
        // The controls keep their values from the previous case, so each one is set again here,
        // even where the case has no use for it.
        archivio->ENumFat->clear();
        archivio->dal->setText(c.dal.isEmpty() ? QStringLiteral("10/03/2026") : c.dal);
        archivio->al->setText(c.al.isEmpty() ? QStringLiteral("10/03/2026") : c.al);
        archivio->cdata->setCurrentIndex(c.periodo);
        if (c.principale) {
            // The blank item after "<Tutte>", chosen by the keyboard as an owner does.
            ASSERT_EQ(archivio->cnum->itemText(1), QString());
            // Starting from index 0, a single Down key lands on the blank item at index 1.
            archivio->cnum->setCurrentIndex(0);
            archivio->cnum->setFocus();
            QKeyEvent giu(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(archivio->cnum, &giu);
            ASSERT_EQ(archivio->cnum->currentIndex(), 1);
        } else {
            archivio->cnum->setCurrentIndex(c.suffisso.isEmpty() ? 0 : archivio->cnum->findText(c.suffisso));
        }
        if (c.cliente > 0) {
            const int i = archivio->CCliente->findData(c.codice);
            // findData() gives -1 for an unknown code, and index 0 is the entry for no customer,
            // so only a positive index is a real match.
            ASSERT_GT(i, 0);
            archivio->CCliente->setCurrentIndex(i);
        } else {
            archivio->bclearClick();
        }
        archivio->ENumFat->setText(c.numero); // a number that is no number: no box, no rows
        EXPECT_EQ(dialogs.pending(), 0);

        const Somme s = python(c.codice, c.numero, c.da, c.a, c.suffisso, c.principale);
        EXPECT_EQ(archivio->TTable.recordCount(), s.righe);
        EXPECT_EQ(archivio->g1->model()->rowCount(), s.righe); // the grid shows the same rows
        // The panels are compared as formatted text, so the format has to agree as well as the
        // amount. The pi panel shows total less tax.
        EXPECT_EQ(archivio->pt->text(), FormatImporto(false, s.totale));
        EXPECT_EQ(archivio->pv->text(), FormatImporto(false, s.imposta));
        EXPECT_EQ(archivio->pi->text(), FormatImporto(false, s.totale - s.imposta));
        const TotaliArchivio t = SommaInVista(archivio->TTable);
        // Python prints its sums rounded to two decimals, hence the tolerance of half a cent.
        EXPECT_NEAR(t.utile, s.utile, 0.005);
        // Apart from the two numbers that are not integers, every case must find rows; otherwise
        // two empty results would pass as agreement.
        if (QString(c.nome) == "numero con suffisso" || QString(c.nome) == "numero con apice")
            EXPECT_EQ(s.righe, 0);
        else
            EXPECT_GT(s.righe, 0);
    }
}

TEST_F(Filtri, EachShowingResetsPeriodOrderAndSuffixButKeepsCustomerAndNumber)
{
    // Each control is moved away from the value it should return to, so that the reset can be
    // seen: period and order go back to index 1, the suffix to index 0.
    archivio->cdata->setCurrentIndex(0);
    archivio->cordine->setCurrentIndex(0);
    archivio->cnum->setCurrentIndex(1);
    archivio->CCliente->setCurrentIndex(archivio->CCliente->findData(qint64(3)));
    archivio->ENumFat->setText(QStringLiteral("4"));
    EXPECT_TRUE(archivio->bclear->isEnabled());

    archivio->BUscitaClick();
    EXPECT_TRUE(archivio->isHidden());
    archivio->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(archivio->cdata->currentIndex(), 1);
    EXPECT_EQ(archivio->cordine->currentIndex(), 1);
    EXPECT_EQ(archivio->TTable.indexName(), QStringLiteral("NUMFAT"));
    EXPECT_EQ(archivio->cnum->currentIndex(), 0);
    EXPECT_EQ(archivio->CCliente->currentData().toLongLong(), 3);
    EXPECT_EQ(archivio->ENumFat->text(), QStringLiteral("4"));
    EXPECT_EQ(archivio->TTable.recordCount(),
              python(3, QStringLiteral("4"), "20260101", "20261231", {}).righe);

    // Activating the window again (after a message box, say) is no new showing: the choices stay.
    archivio->cdata->setCurrentIndex(0);
    QEvent attivo(QEvent::WindowActivate);
    QCoreApplication::sendEvent(archivio, &attivo);
    // Qt sends no show event to a widget that is already visible, so this call must not trigger
    // the reset either.
    archivio->show();
    EXPECT_EQ(archivio->cdata->currentIndex(), 0);
}

TEST_F(Filtri, BackspaceInTheCustomerComboDropsTheCustomer)
{
    // Customer 1 has invoices only in 2025, so the period must be unrestricted for the count to
    // mean anything: 24 rows with the customer, 108 once it is dropped.
    archivio->cdata->setCurrentIndex(0);
    archivio->CCliente->setCurrentIndex(archivio->CCliente->findData(qint64(1)));
    const int conCliente = archivio->TTable.recordCount();
    QKeyEvent tasto(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(archivio->CCliente, &tasto);
    EXPECT_EQ(archivio->CCliente->currentIndex(), 0);
    EXPECT_FALSE(archivio->bclear->isEnabled());
    EXPECT_GT(archivio->TTable.recordCount(), conCliente);
}

TEST_F(Filtri, ANewOrderStartsTheInvoicesFromTheirFirstRowAndKeepsTheCreditNoteSelected)
{
    archivio->cdata->setCurrentIndex(0);
    // Starting from the last row tells a return to the first row apart from a selection that never
    // moved.
    archivio->TTable.last();
    archivio->cordine->setCurrentIndex(2);
    EXPECT_EQ(archivio->TTable.indexName(), QStringLiteral("NUMANNO"));
    EXPECT_EQ(archivio->TTable.recNo(), 1);

    apri(MembroNote());
    archivio->cdata->setCurrentIndex(0);
    ASSERT_GT(archivio->TTable.recordCount(), 2);
    archivio->TTable.last();
    // NUMREG is i + 1 and so unique in these rows; it identifies the note even though its position
    // may change under the new index.
    const int numReg = archivio->TTable["NUMREG"].asInteger();
    archivio->cordine->setCurrentIndex(0);
    EXPECT_EQ(archivio->TTable.indexName(), QStringLiteral("CLIENTE"));
    EXPECT_EQ(archivio->TTable["NUMREG"].asInteger(), numReg);
}

TEST_F(Filtri, TheGridShowsNumberAndSuffix)
{
    archivio->cdata->setCurrentIndex(0);
    // The suffix is chosen in its own combo and the number typed alone; rows i = 34 and i = 94
    // satisfy both. The grid then joins the two parts in one cell.
    archivio->cnum->setCurrentIndex(archivio->cnum->findText(QStringLiteral("/A")));
    archivio->ENumFat->setText(QStringLiteral("15"));
    ASSERT_GT(archivio->TTable.recordCount(), 0);
    EXPECT_EQ(archivio->g1->cellText(0, 3), QStringLiteral("15/A"));
}

} // namespace

namespace {

// On an 800 x 600 screen, the sums of ten years of large invoices show every figure: a panel made
// for millions widens for hundreds of millions.
TEST_F(ArchiviFixture, LargeTotalsShowWholeAtEightHundredPixels)
{
    // Forty invoices of 9999999.99 add up to 399999999.6, the amount expected in the total panel.
    for (int i = 0; i < 40; ++i)
        documento(QStringLiteral("VENDITE"),
                  Documento(i + 1, i + 1, QString(), QStringLiteral("F"), 1, QStringLiteral("ALFA SRL"),
                            QStringLiteral("10/01/2026"), 9999999.99, 1803278.67, 8888888.88));
    // The panel takes its small size before the archive opens, so the layout is made for 800
    // pixels from the start.
    pannello.resize(800, 600);
    apri(MembroFatture());
    archivio->cdata->setCurrentIndex(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(archivio->pt->text(), FormatImporto(false, 399999999.6));
    for (const QLabel *p : {archivio->pi, archivio->pv, archivio->pt, archivio->pu}) {
        SCOPED_TRACE(p->objectName().toStdString());
        if (p == archivio->pu && !p->isVisible())
            continue; // the profit only where the settings show it
        // The room for text is the contents rectangle less the label's margin on both sides; a
        // narrower label would cut off figures.
        EXPECT_GE(p->contentsRect().width() - 2 * p->margin(),
                  QFontMetrics(p->font()).horizontalAdvance(p->text()));
        EXPECT_GE(p->geometry().left(), 0);
        EXPECT_LE(p->geometry().right(), archivio->width());
    }
    // Narrower totals afterwards still fit what the panels became.
    archivio->cdata->setCurrentIndex(2); // this month: none
    QCoreApplication::processEvents();
    EXPECT_EQ(archivio->pt->text(), FormatImporto(false, 0));
}

// The customer box is as wide as its widest name, as a box fitted to its names is, whichever of
// many names is widest: one of wide letters, one of many narrow letters, one with accents.
TEST_F(ArchiviFixture, TheCustomerBoxIsAsWideAsItsWidestName)
{
    const QString larghi = QStringLiteral("MWMWMWMW MWMWMW SRL");
    const QString lunghi = QStringLiteral("iliilliiliil illi ilii lilli iii ll");
    const QString accenti = QStringLiteral("ÀÈÉÌÒÙ ÀÈÉÌÒÙ € SNC");
    struct Caso {
        const char *caso;
        QString nome;
    } casi[] = {{"wide letters", larghi}, {"many narrow letters", lunghi}, {"accents", accenti}};
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.caso);
        {
            db::Table t(&FDB->Database, QStringLiteral("CLIENTI"));
            t.open();
            // The wide name sits at position 37 of 60, so measuring only the first or last entries
            // would miss it.
            for (int i = 0; i < 60; ++i) {
                t.append();
                t["CODICE"].setInteger(100 + i);
                t["NOME"].setString(i == 37 ? k.nome : QStringLiteral("CLIENTE NUMERO %1").arg(i));
                t.post();
            }
        }
        apri(MembroFatture());
        QComboBox *box = archivio->CCliente;
        // A plain combo with the same parent, font and items serves as the reference. It is shown
        // before being measured because Qt's default policy fits a combo to its contents on first
        // show.
        QComboBox atteso(box->parentWidget());
        atteso.setFont(box->font());
        for (int i = 0; i < box->count(); ++i)
            atteso.addItem(box->itemText(i));
        atteso.show();
        ASSERT_GE(box->findText(k.nome), 0);
        EXPECT_EQ(box->sizeHint(), atteso.sizeHint());
        EXPECT_EQ(box->minimumSizeHint(), atteso.minimumSizeHint());
        EXPECT_GE(box->width(), box->minimumSizeHint().width());
        db::Table t(&FDB->Database, QStringLiteral("CLIENTI"));
        t.open();
        // The added customers, codes 100 to 159, are removed so that the next pass neither repeats
        // their codes nor inherits this wide name. next() is called only for a row that is kept,
        // because the loop relies on deleteRecord() leaving the table on the following row.
        for (t.first(); !t.eof();)
            if (t["CODICE"].asInteger() >= 100)
                t.deleteRecord();
            else
                t.next();
    }
}

} // namespace
