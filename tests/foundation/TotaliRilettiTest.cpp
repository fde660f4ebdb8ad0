// Every screen that shows rows and figures computed from them, reached from the main window as the
// owner reaches it: another program (a child process) writes rows in place, in the first block of
// the table and past it, then appends rows, each time between the owner's turns; at the owner's
// next click the grid shows the file as it is now and so do the figures under it. What they should
// be is summed from the table by python3-dbfread.
#include "AltroProgramma.h"
#include "ProgrammaFixture.h"
#include "app/Archivio.h"
#include "app/Vendita.h"
#include "articles/ArcArticoli.h"
#include "articles/Dettaglio.h"
#include "articles/Inventar.h"
#include "articles/Storico.h"
#include "foundation/accounts/Clienti.h"
#include "foundation/cards/Agenti.h"
#include "platform/Clock.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "platform/PrintJob.h"
#include "reports/iva/Scadiva.h"
#include "reports/primanota/Primnota.h"
#include "reports/statistiche/Provvig.h"
#include "reports/statistiche/Vendite.h"
#include "reports/statistiche/VistaStatistiche.h"
#include "sales/deferred/Semplice.h"
#include "sales/till/Banco.h"
#include "salesarchives/acconti/Arcridi.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/rate/Arcpagam.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cctype>
#include <functional>
#include <string>

namespace {

// The checks rest on how these numbers stand to each other: kPrimoBlocco < kBlocco < kOltre <
// kRighe. Row 100 lies in the first block, row 16900 past row 16384 yet still among the 17000
// written. Change one and keep the order, or the write past the first block is no longer tried.
constexpr int kRighe = 17000;                     // rows of the table the grid shows: more than a block
constexpr int kBlocco = 16384;                    // the rows of a block
constexpr int kPrimoBlocco = 100, kOltre = 16900; // rows the other program writes in place
// Used twice: as the number of rows the child process adds, and in the print check, which looks
// for the name ending in kAggiunte - 1 = 29. Several sums below also take NUMREG or CODICE from
// 17001 on for these rows, the first number after kRighe.
constexpr int kAggiunte = 30;                     // rows it appends
constexpr double kMezzoCentesimo = 0.00501;       // a figure shown to the cent, rounded

// Needed before Schermo, whose functions take a TotaliRiletti &, while the class itself derives
// from WithParamInterface<Schermo> and so must come after it.
class TotaliRiletti;

// One screen: how its rows come to be, how the owner opens it, the table its grid shows and what
// the other program writes there, and the figures it shows beside the same figures summed by
// Python from `rows`.
struct Schermo {
    // Also becomes the test's name, once the characters gtest refuses are replaced, so two screens
    // must not share it.
    const char *nome;
    std::function<void(TotaliRiletti &)> prima; // the tables before the program starts
    // Opens the screen from the main window, runs `dentro` while it is up and leaves it.
    std::function<void(TotaliRiletti &, const std::function<void()> &dentro)> apri;
    // The table the grid stands on, which may differ from the ones `prima` fills. It is also the
    // file name without ".DBF", used both to write and to sum, and it appears in the message the
    // owner is expected to get.
    const char *tabella;
    // Column and value pairs. The values are Python text: in `aggiunte` they may use `i`, the
    // number of the appended row, and a string carries its own quotes inside the C++ ones, as in
    // "'X%d' % i".
    altro::Celle inPosto, aggiunte;
    // Must leave a list named `figure`, in the same order as `mostrate`, since the two are
    // compared by position.
    const char *somma; // Python: `figure` from `rows`
    // The texts are read from the widgets at each call, so one function serves all three
    // comparisons.
    std::function<QStringList()> mostrate;
    std::function<plat::DBGrid *()> griglia; // where the owner clicks
    // What follows the last check while the screen is still up (the article history's print).
    std::function<void(TotaliRiletti &, const std::vector<double> &figure)> poi;
};

// gtest finds this by argument lookup, so it must stay in the namespace of Schermo. Without it a
// failing test would print the parameter as raw bytes.
void PrintTo(const Schermo &s, std::ostream *os)
{
    *os << s.nome;
}

// The course of one test: SetUp fixes the date and starts the program over the tables `prima`
// wrote; the body hands `apri` a function that runs while the screen is up; that function
// compares, has the child process write, clicks, and compares again. Everything particular to a
// screen comes from GetParam(), so the steps here know nothing of the single forms.
// WithParamInterface is used because the fixture base already brings the gtest Test class.
class TotaliRiletti : public ProgrammaFixture, public ::testing::WithParamInterface<Schermo> {
  public:
    using ProgrammaFixture::conDialogo;
    using ProgrammaFixture::riga;

    void SetUp() override
    {
        // Fixed before the base SetUp, so that whatever starts there already sees 15 June 2026.
        // The rows below are dated to fit it: all in 2026, invoices from January to June, cash
        // movements no later than the 15th. Moving this date means moving those too.
        plat::Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 30)));
        ProgrammaFixture::SetUp();
        FMain->resize(1024, 768);
    }
    void TearDown() override
    {
        // The program is taken down first, still under the fixed date; the clock is released last,
        // so that the next test does not inherit it.
        ProgrammaFixture::TearDown();
        plat::Clock::clearFixed();
    }
    // The fixture's hook for filling the tables, passed on to the screen under test.
    void prima() override { GetParam().prima(*this); }

    // `quante` rows appended to `tabella` in one save, `riempi` writing the i-th.
    void tante(const QString &tabella, int quante, const std::function<void(db::Table &, int)> &riempi)
    {
        // One transaction around the whole loop, so 17000 rows make a single save. If `riempi`
        // throws, commit() is not reached.
        db::Transaction salva(FDB->Database, QStringLiteral("prova"));
        {
            // The inner scope ends the table's life before the commit below.
            db::Table t(&FDB->Database, tabella);
            t.open();
            for (int i = 0; i < quante; ++i) {
                t.append();
                // Runs between append and post with `i` counted from 0, so a field it does not set
                // stays as append() left it.
                riempi(t, i);
                t.post();
            }
        }
        salva.commit();
    }
    // The date as the tables' text columns carry it. The day must exist in the month, because
    // QDate turns an impossible date into an empty string; this is why the callers that spread
    // rows over several months stop at day 28.
    static QString data(int giorno, int mese) // "dd/mm/2026"
    {
        return QDate(2026, mese, giorno).toString(QStringLiteral("dd/MM/yyyy"));
    }
    // The same day as text that sorts and compares in date order: data(10, 3) is "10/03/2026",
    // chiave(10, 3) is "20260310". The Python sums select a period by comparing this form, so a
    // row needs both columns to agree.
    static QString chiave(int giorno, int mese)
    {
        return QDate(2026, mese, giorno).toString(QStringLiteral("yyyyMMdd"));
    }
    // The articles 1..quante, each with these figures.
    void articoli(int quante, const std::function<void(db::Table &, int)> &altro = {})
    {
        tante(QStringLiteral("ARTICOLI"), quante, [&](db::Table &t, int i) {
            t["CODICE"].setString(QString::number(i + 1));
            t["CODEDUE"].setString(QStringLiteral("C%1").arg(i + 1, 5, 10, QLatin1Char('0')));
            t["DESCRIZION"].setString(QStringLiteral("ARTICOLO %1").arg(i + 1, 5, 10, QLatin1Char('0')));
            t["IVA"].setFloat(22);
            // Purchase prices run from 1.5 to 13.5 and repeat every 13 articles, so neighbouring
            // rows differ and a figure taken from the wrong row shows up.
            t["PREZZOACQ"].setFloat(1.5 + i % 13);
            // Last before the post, so that a screen can add columns or replace the ones set
            // above.
            if (altro)
                altro(t, i);
        });
    }
    // One invoice for each of `quante` rows, of agent 1 and customer 1, in the first half of 2026.
    void fatture(int quante)
    {
        tante(QStringLiteral("VENDITE"), quante, [&](db::Table &t, int i) {
            // The month repeats every 6 rows and the day every 28, so the rows are not in date
            // order. For i = 16: month 5, day 17, taxable 100 + 16 + 2 * 0.25 = 116.50, VAT 25.63,
            // total 142.13.
            const int mese = 1 + i % 6, giorno = 1 + i % 28;
            const double imponibile = 100 + i % 50 + (i % 7) * 0.25;
            t["NUMREG"].setInteger(i + 1);
            t["NUMFAT"].setInteger(i + 1);
            t["TIPO"].setString(QStringLiteral("F"));
            t["NUMCLI"].setString(QStringLiteral("1"));
            t["CLIENTE"].setString(QStringLiteral("ROSSI MARIO"));
            t["NUMAGE"].setInteger(1);
            t["DATAFAT"].setString(data(giorno, mese));
            t["MYDATA"].setString(chiave(giorno, mese));
            t["IMPONIBILE"].setFloat(imponibile);
            t["IMPOSTA"].setFloat(imponibile * 0.22);
            t["TOTALE"].setFloat(imponibile * 1.22);
            t["PROVVIGIO"].setFloat(imponibile * 0.05);
            // One instalment for the whole total, due on the invoice's own date; the other
            // instalments are left unset.
            t["LRATA1"].setBoolean(true);
            t["PRATA1"].setFloat(imponibile * 1.22);
            t["DRATA1"].setDate(QDate(2026, mese, giorno));
        });
    }

    // The articles 1..kRighe, each sold to customer 1 in March.
    void articoliVenduti()
    {
        // The customer must be there before the sales that name it by code 1.
        riga(QStringLiteral("CLIENTI"), {{"CODICE", "1"}, {"NOME", "ROSSI MARIO"}});
        articoli(kRighe);
        tante(QStringLiteral("ARCART_V"), kRighe, [](db::Table &t, int i) {
            // One line for each article, with the purchase price repeating the formula in
            // articoli() so that line and article agree. For i = 7: quantity 3 at 17 gives 51,
            // bought at 8.50. A change to one formula needs the same change in the other.
            const double q = 1 + i % 5;
            t["NUMREG"].setInteger(1);
            t["CODICE"].setInteger(i + 1);
            t["QUANTITA"].setFloat(q);
            t["PREZZO"].setFloat(10 + i % 9);
            t["IMPORTO"].setFloat(q * (10 + i % 9));
            t["PREZZOACQ"].setFloat(1.5 + i % 13);
            t["TIPO"].setString(QStringLiteral("F"));
            t["NUMCLI"].setString(QStringLiteral("1"));
            t["DATAREG"].setString(data(10, 3));
        });
    }

    // Counter sale 1 of June 10th, without its lines.
    void venditaAlBanco()
    {
        // The sale to which the ARCART_D lines with NUMREG 1 belong. The date is in June, the
        // month of the fixed clock.
        riga(QStringLiteral("BANCO"), {{"NUMREG", "1"},
                                       {"NUMERO", "1"},
                                       {"NUMANNO", "2026100001"},
                                       {"DATA", "10/06/2026"},
                                       {"MYDATA", "20260610"}});
    }

    // Finds a widget at any depth below `w`; both the object name and the type T must match. A
    // missing one is reported with its name.
    template <class T = QToolButton> T *pulsante(QWidget *w, const char *nome)
    {
        T *b = w->findChild<T *>(QLatin1String(nome));
        EXPECT_NE(b, nullptr) << nome;
        return b;
    }
    // ARCHIVIO, then one of the archives.
    void archivio(const char *bottone)
    {
        // The first click brings up the archive panel, on which the second button sits, so the
        // order matters.
        pulsante(FMain, "pa")->click();
        pulsante(FArchivio, bottone)->click();
        QCoreApplication::processEvents();
    }
    // What is queued once the owner's action is done: the cursors shown again, the message, the
    // figures computed again.
    static void attendi()
    {
        // Several rounds, because handling one queued event may queue another: a message closed in
        // one round can leave the recomputing of the figures to the next.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    QString cartella(const QString &nome) const { return dir.file(nome); }
    QString file() const
    {
        // The file itself, so that the child process writes and Python sums what is on disk,
        // independent of what the program holds in memory.
        return dir.dati() + QLatin1Char('/') + QLatin1String(GetParam().tabella) + ".DBF";
    }

    // The figures shown against Python's sum of the table now.
    std::vector<double> confronta(const char *quando)
    {
        // Adds the phase, such as "rows appended", to every failure below; the same code is run
        // three times in a test.
        SCOPED_TRACE(quando);
        const std::vector<double> attese = altro::somme(file(), QLatin1String(GetParam().somma));
        const QStringList mostrate = GetParam().mostrate();
        // A difference in number is reported without stopping, and the loop then covers the
        // shorter of the two lists, so the figures present are still compared. For the VAT summary
        // the number itself is part of the check, since a new rate adds two figures.
        EXPECT_EQ(size_t(mostrate.size()), attese.size());
        for (qsizetype k = 0; k < mostrate.size() && size_t(k) < attese.size(); ++k)
            EXPECT_NEAR(altro::numero(mostrate[k]), attese[size_t(k)], kMezzoCentesimo)
                << "figure " << k << ": " << mostrate[k].toStdString();
        // Python's figures are returned, not the displayed ones, so that a later check such as the
        // print is held against the table as well.
        return attese;
    }

    // The other program writes while the program waits for the owner; the owner clicks the grid's
    // row `riga` (another than the current one), and is told of the change.
    void cambiaPoiClicca(const altro::Scrittura &s, int riga)
    {
        // The order is the point of the test: the file changes while the program is idle, the
        // message is announced to the fixture before it can appear, and the click is what makes
        // the program look at the file again.
        altro::scrivi(file(), s);
        dialogs.expectError(QLatin1String(GetParam().tabella) +
                            QStringLiteral(".DBF è stato cambiato da un altro programma"));
        plat::DBGrid *g = GetParam().griglia();
        // The index below must exist. This leaves only this function, hence the
        // ASSERT_NO_FATAL_FAILURE around the calls.
        ASSERT_GT(g->model()->rowCount(), riga);
        // A real mouse event on the viewport, at the centre of the row's first cell, so that the
        // grid goes through the same path as with the owner's click.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(riga, 0)).center());
        attendi();
        // Nothing may be left waiting: a pending message means the program did not tell the owner
        // of the change.
        EXPECT_EQ(dialogs.pending(), 0);
    }
};

TEST_P(TotaliRiletti, TheFiguresFollowTheRowsAnotherProgramChanged)
{
    const Schermo &s = GetParam();
    // Tells a screen that passed its checks from one that did not reach them: `apri` may return
    // early, or its dialog may not open, and then the function below is not run.
    bool dentro = false;
    // A failed ASSERT inside this lambda leaves the lambda alone; `apri` then goes on to its
    // closing click, so the screen does not stay open.
    s.apri(*this, [&] {
        dentro = true;
        attendi();
        // Makes sure the table really is longer than a block. Some of these tables are filled by
        // the program itself from others, so the number written in `prima` does not prove it.
        EXPECT_GT(altro::somme(file(), QStringLiteral("figure = [len(rows)]")).at(0), kBlocco);
        confronta("as opened");

        altro::Scrittura inPosto;
        // The same values go into both rows, one on each side of the block boundary, so a program
        // that rereads a single block gets a wrong sum.
        inPosto.inPosto = {{kPrimoBlocco, s.inPosto}, {kOltre, s.inPosto}};
        ASSERT_NO_FATAL_FAILURE(cambiaPoiClicca(inPosto, 1));
        confronta("rows written in place");

        altro::Scrittura aggiunte;
        // Row 100 is the pattern for the new rows; `nuove` gives the columns that differ. The row
        // has already been written in place by now, which is why some screens set a changed column
        // again.
        aggiunte.modello = kPrimoBlocco;
        aggiunte.aggiunte = kAggiunte;
        aggiunte.nuove = s.aggiunte;
        // Row 2, because the previous click left row 1 current and the click has to move to
        // another row.
        ASSERT_NO_FATAL_FAILURE(cambiaPoiClicca(aggiunte, 2));
        const std::vector<double> figure = confronta("rows appended");
        if (s.poi)
            s.poi(*this, figure);
    });
    EXPECT_TRUE(dentro) << "the screen did not come up";
}

// The sales statistics in the work panel, opened by `apri` (which may write what it needs first):
// every article sold in March, to customer 1.
Schermo statistiche(const char *nome, void (*apri)(TotaliRiletti &))
{
    return {
        nome,
        [](TotaliRiletti &f) { f.articoliVenduti(); },
        [apri](TotaliRiletti &f, const std::function<void()> &dentro) {
            apri(f);
            // Returns before `dentro`, and the test then also reports that the screen did not come
            // up.
            ASSERT_TRUE(FVendite->isVisible());
            dentro();
            FVendite->BUscita->click();
        },
        "TABLE5",
        {{"INCASSO", "98765.43"}, {"UTILE", "1234.5"}, {"QUANTITA", "77"}},
        {{"ARTICOLO", "'ZZ AGGIUNTO %d' % i"}, {"INCASSO", "500 + i"}, {"UTILE", "50.5"}, {"QUANTITA", "3"}},
        R"(
figure = [sum(n(x[c]) for x in rows) for c in ('QUANTITA', 'INCASSO', 'UTILE')]
)",
        [] {
            const VistaStatistiche *v = FVendite->vista;
            // Same order as the Python list: quantity, takings, profit. The 30 appended rows add
            // 90 to the first, 15435 to the second and 1515 to the third.
            return QStringList{v->lquantita->text(), v->ltotali->text(), v->lutile->text()};
        },
        [] { return FVendite->vista->grid; },
        {},
    };
}

// Each entry is filled by position, so the order of the fields in Schermo must be kept. The list
// is built before any program runs: the lambdas may name FMain and the other forms, but must not
// read them until they are called.
std::vector<Schermo> schermi()
{
    std::vector<Schermo> out;

    // The net figure is total less VAT, not the IMPONIBILE column, which the writes leave alone:
    // the row put at 12345.67 with 2000 of VAT counts 10345.67. The appended rows add 30435 to the
    // total and 5400 to the VAT, so 25035 to the net.
    out.push_back({
        "commissions",
        [](TotaliRiletti &f) {
            // fatture() gives every invoice to agent 1, so the agent must exist for its
            // commissions to be opened.
            f.riga(QStringLiteral("AGENTI"), {{"NUMREG", "1"}, {"AGENTE", "AGENTE UNO"}});
            f.fatture(kRighe);
        },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.archivio("b14");
            FAgenti->RxSpeedButton1->click();
            ASSERT_TRUE(FProvvigioni->isVisible());
            dentro();
            FProvvigioni->BUscita->click();
        },
        "VENDITE",
        {{"TOTALE", "12345.67"}, {"IMPOSTA", "2000"}, {"PROVVIGIO", "300.5"}},
        {{"NUMREG", "17001 + i"},
         {"NUMFAT", "17001 + i"},
         {"TOTALE", "1000 + i"},
         {"IMPOSTA", "180"},
         {"PROVVIGIO", "50.25"}},
        R"(
r = [x for x in rows if x['NUMAGE'] == 1 and '20260101' <= x['MYDATA'] <= '20261231']
s = lambda c: sum(n(x[c]) for x in r)
figure = [s('TOTALE') - s('IMPOSTA'), s('IMPOSTA'), s('TOTALE'), s('PROVVIGIO')]
)",
        [] {
            return QStringList{FProvvigioni->pi->text(), FProvvigioni->pv->text(), FProvvigioni->pt->text(),
                               FProvvigioni->pp->text()};
        },
        [] { return FProvvigioni->g1; },
        {},
    });

    out.push_back(statistiche("statistics by article", [](TotaliRiletti &f) {
        f.archivio("b11");
        FArcArticoli->findChild<QToolButton *>(QStringLiteral("BVendite"))->click();
    }));

    // The first figure is a count and the second a sum, so the in-place writes move just the sum,
    // while the appended rows move both.
    out.push_back({
        "instalment list",
        [](TotaliRiletti &f) {
            f.riga(QStringLiteral("CLIENTI"), {{"CODICE", "1"}, {"NOME", "ROSSI MARIO"}});
            f.fatture(kRighe);
        },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.archivio("b21");
            f.pulsante(FArcAcqVnd, "BArcRiba")->click();
            // The pointer is tested first, as the form may not have been created.
            ASSERT_TRUE(FArcPagam && FArcPagam->isVisible());
            dentro();
            FArcPagam->BUscita->click();
        },
        "TABLE3",
        {{"PDATA", "4321.5"}},
        {{"PDATA", "1000 + i * 0.5"}, {"NUMERO", "'X%d' % i"}},
        R"(
r = [x for x in rows if '20260101' <= x['MYDATA'] <= '20261231']
figure = [len(r), sum(n(x['PDATA']) for x in r)]
)",
        [] {
            return QStringList{FArcPagam->pnumero->text(), FArcPagam->ptotale->text()};
        },
        [] { return FArcPagam->g1; },
        {},
    });

    out.push_back({
        "cash journal balances",
        [](TotaliRiletti &f) {
            // Ten movements of May brought forward, the rest in June up to today.
            for (const char *giornale : {"BANK0", "BANK1", "BANK3"})
                f.tante(QLatin1String(giornale), 10, [](db::Table &t, int i) {
                    t["DESCRIZION"].setString(QStringLiteral("MAGGIO %1").arg(i));
                    t["DATA"].setString(TotaliRiletti::data(2 + i, 5));
                    t["MYDATA"].setString(TotaliRiletti::chiave(2 + i, 5));
                    t["IMPORTOI"].setFloat(1000 + i);
                    t["IMPORTOU"].setFloat(i % 2 ? 250.5 : 0);
                });
            f.tante(QStringLiteral("BANK0"), kRighe, [](db::Table &t, int i) {
                // Days 1 to 15, the last being the fixed today. Only BANK0 receives these, so the
                // other two balances start from what May left.
                const int giorno = 1 + i % 15;
                t["DESCRIZION"].setString(QStringLiteral("MOVIMENTO %1").arg(i));
                t["DATA"].setString(TotaliRiletti::data(giorno, 6));
                t["MYDATA"].setString(TotaliRiletti::chiave(giorno, 6));
                // Every third movement goes out, the others come in, and the opposite column stays
                // unset: i = 1 brings in 11.25, i = 3 takes out 23.50.
                if (i % 3)
                    t["IMPORTOI"].setFloat(10 + i % 100 + 0.25);
                else
                    t["IMPORTOU"].setFloat(20 + i % 70 + 0.5);
            });
        },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.pulsante(FMain, "pp")->click();
            ASSERT_TRUE(FPrimaNota->isVisible());
            dentro();
            // Closes the journal.
            FPrimaNota->RxSpeedButton11->click();
        },
        "PRIMANOT",
        {{"BANK0E", "55555.55"}, {"BANK0U", "0"}},
        {{"DESCRIZION", "'AGGIUNTO %d' % i"}, {"BANK0E", "0"}, {"BANK0U", "100 + i"}, {"BANK1E", "7.5"}},
        // The balance brought forward and every movement; the period row totals the movements.
        R"(
live = [x for x in rows if x['MYDATA'] != '30000000']
saldo = lambda e, u: sum(n(x[e]) - n(x[u]) for x in live)
figure = [saldo('BANK0E', 'BANK0U'), saldo('BANK1E', 'BANK1U'), saldo('BANK3E', 'BANK3U')]
)",
        [] {
            // Receipts less payments for BANK0, BANK1 and BANK3 in turn. The appended rows add
            // 3435 to BANK0U and 225 to BANK1E, so two balances have to follow and not just the
            // one of the column written in place.
            return QStringList{FPrimaNota->t1->text(), FPrimaNota->t2->text(), FPrimaNota->t4->text()};
        },
        [] { return FPrimaNota->DBGrid; },
        {},
    });

    out.push_back({
        "inventory",
        [](TotaliRiletti &f) {
            f.articoli(kRighe, [](db::Table &t, int i) {
                // From -2 to 6, so some articles are below zero. They lower the total stock but
                // are left out of the value: i = 0 counts -2 and no money, while i = 4 has 2
                // pieces at 5.50 less 5%, worth 10.45.
                t["CARICO"].setFloat(i % 9 - 2);
                t["SCOACQ"].setFloat((i % 3) * 5);
            });
        },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.archivio("b11");
            FArcArticoli->findChild<QToolButton *>(QStringLiteral("BInventario"))->click();
            ASSERT_TRUE(FInventario->isVisible());
            dentro();
            FInventario->BUscita->click();
        },
        "ARTICOLI",
        {{"CARICO", "250"}, {"PREZZOACQ", "12.5"}},
        {{"CODICE", "str(17001 + i)"},
         {"DESCRIZION", "'ZZ NUOVO %d' % i"},
         {"CARICO", "7 - i % 3"},
         {"PREZZOACQ", "3.25"},
         {"SCOACQ", "10"}},
        // No document moved them: the stock is what each article carries.
        R"(
g = [(n(x['CARICO']), n(x['PREZZOACQ']) * (1 - n(x['SCOACQ']) / 100)) for x in rows]
figure = [sum(q for q, p in g), sum(q * p for q, p in g if q > 0)]
)",
        [] {
            // Stock first, value second, as in the Python list.
            return QStringList{FInventario->TGiacenza->text(), FInventario->TValore->text()};
        },
        [] { return FInventario->gInventario; },
        {},
    });

    out.push_back({
        "under-stock orders",
        [](TotaliRiletti &f) {
            f.articoli(kRighe, [](db::Table &t, int i) {
                // Between 0 and 3 against a minimum of 10, so each article is short and the order
                // list is as long as the table of articles.
                t["CARICO"].setFloat(i % 4);
                t["SCORTA"].setFloat(10);
            });
        },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.archivio("b11");
            FArcArticoli->findChild<QToolButton *>(QStringLiteral("BSottoscorta"))->click();
            ASSERT_TRUE(FDettaglio->isVisible());
            dentro();
            FDettaglio->BUscita->click();
        },
        "SSCORTA",
        {{"ORDINE", "12"}},
        {{"DESCRIZION", "'ZZ AGGIUNTO %d' % i"}, {"ORDINE", "2 + i"}, {"PREZZOACQ", "4.5"}},
        R"(
figure = [sum(n(x['ORDINE']) * n(x['PREZZOACQ']) for x in rows)]
)",
        [] { return QStringList{FDettaglio->PTotale->text()}; },
        [] { return FDettaglio->gScorta; },
        {},
    });

    out.push_back({
        "article history",
        [](TotaliRiletti &f) {
            // One article and one invoice are enough, as all the lines belong to them; what has to
            // be long is the list of lines.
            f.articoli(1);
            f.riga(QStringLiteral("VENDITE"), {{"NUMREG", "1"},
                                               {"NUMFAT", "1"},
                                               {"TIPO", "F"},
                                               {"NUMCLI", "1"},
                                               {"CLIENTE", "ROSSI MARIO"},
                                               {"DATAFAT", "10/03/2026"},
                                               {"MYDATA", "20260310"}});
            f.tante(QStringLiteral("ARCART_V"), kRighe, [](db::Table &t, int i) {
                // Quantities 1 to 4 in turn, 10 for every four lines, so 42500 over the 17000
                // lines.
                const double q = 1 + i % 4;
                t["NUMREG"].setInteger(1);
                t["CODICE"].setInteger(1);
                t["NUMCLI"].setString(QStringLiteral("1"));
                t["QUANTITA"].setFloat(q);
                t["PREZZO"].setFloat(2);
                t["IMPORTO"].setFloat(2 * q);
                t["TIPO"].setString(QStringLiteral("F"));
                t["DATAREG"].setString(QStringLiteral("10/03/2026"));
            });
        },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.archivio("b11");
            // This screen is a dialog, so the checks go in the function handed to conDialogo and
            // the click that opens it comes second. The function also has to close the dialog.
            f.conDialogo(
                [&](QWidget *d) {
                    // Guards against running the checks on some other dialog that came up instead.
                    ASSERT_EQ(d, FStorico);
                    dentro();
                    FStorico->RxSpeedButton4->click();
                },
                [] { FArcArticoli->findChild<QToolButton *>(QStringLiteral("BStorico"))->click(); });
        },
        "TABLE2",
        {{"QUANTITA", "400"}},
        {{"CLIENTE", "'NUOVO CLIENTE %d' % i"}, {"QUANTITA", "5 + i"}},
        R"(
r = [x for x in rows if x['TD'] != 'A' and '20260101' <= x['MYDATA'] <= '20261231']
figure = [sum(n(x['QUANTITA']) for x in r)]
)",
        [] { return QStringList{FStorico->PTotale->text()}; },
        [] { return FStorico->g1; },
        // The print: the rows as they are now, with their total under them.
        [](TotaliRiletti &f, const std::vector<double> &figure) {
            const QString pdf = f.cartella(QStringLiteral("storico.pdf"));
            // Set before the print button is pressed, so that the job goes to this file.
            plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
            FStorico->RxSpeedButton11->click();
            // "-layout" keeps the total on the same line as its label, which the search below
            // depends on; "-" sends the text to standard output.
            const peers::Result r =
                peers::run(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
            const QString testo = QString::fromUtf8(r.out);
            // The name of the last appended row, number 29: the print must reach the end of the
            // table as it is now.
            EXPECT_TRUE(testo.contains(QStringLiteral("NUOVO CLIENTE %1").arg(kAggiunte - 1)));
            // The last occurrence, since the word may also stand earlier in the page, for instance
            // in a heading. Without the ASSERT below, a missing label would give -1 and the cut
            // would start at a random place.
            const qsizetype totale = testo.lastIndexOf(QStringLiteral("TOTALE"));
            ASSERT_GE(totale, 0);
            // 6 is the length of "TOTALE": what follows it up to the end of the line is the
            // printed figure.
            const QString riga = testo.mid(totale + 6).section(QLatin1Char('\n'), 0, 0).trimmed();
            ASSERT_FALSE(figure.empty());
            EXPECT_NEAR(altro::numero(riga), figure[0], kMezzoCentesimo) << riga.toStdString();
        },
    });

    out.push_back({
        "monthly VAT schedule",
        [](TotaliRiletti &f) { f.fatture(kRighe); },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.pulsante(FMain, "pp")->click();
            // The schedule is opened from the cash journal, so there are two screens to leave: the
            // dialog inside the function, the journal after it.
            f.conDialogo(
                [&](QWidget *d) {
                    ASSERT_EQ(d, FScadIva);
                    // The grid to be clicked is on this page, and a click needs it visible.
                    FScadIva->notebook->setCurrentIndex(1); // the sales invoices of the month
                    dentro();
                    FScadIva->RxSpeedButton1->click();
                },
                [] { FPrimaNota->bscadiva->click(); });
            FPrimaNota->RxSpeedButton11->click();
        },
        "VENDITE",
        {{"IMPONIBILE", "9999.99"}, {"IMPOSTA", "2200.5"}},
        {{"NUMREG", "17001 + i"}, {"IMPONIBILE", "100 + i"}, {"IMPOSTA", "22 + i * 0.5"}},
        R"(
r = [x for x in rows if x['MYDATA'][:4] == '2026']
figure = []
for m in range(1, 7):
    mese = [x for x in r if int(x['MYDATA'][4:6]) == m]
    figure += [sum(n(x['IMPONIBILE']) for x in mese), sum(n(x['IMPOSTA']) for x in mese)]
)",
        [] {
            QStringList out;
            // Rows 0 to 5 are January to June, the months fatture() fills. Each gives taxable and
            // VAT, so twelve figures in the order of the Python loop; a row counted in the wrong
            // month fails in two places.
            for (int mese = 0; mese < 6; ++mese)
                out << FScadIva->g1->cellText(mese, 3) << FScadIva->g1->cellText(mese, 4);
            return out;
        },
        [] { return FScadIva->gVendite; },
        {},
    });

    out.push_back(statistiche("statistics of one customer", [](TotaliRiletti &f) {
        // The table holds a single customer, so the button acts on the one all the sales belong
        // to.
        f.archivio("b12");
        FClienti->bvendite->click();
    }));

    out.push_back({
        "customer balances",
        [](TotaliRiletti &f) {
            f.tante(QStringLiteral("CLIENTI"), kRighe, [](db::Table &t, int i) {
                t["CODICE"].setInteger(i + 1);
                t["NOME"].setString(QStringLiteral("CLIENTE %1").arg(i + 1, 5, 10, QLatin1Char('0')));
                // Opening debits from 100.50 to 136.50. With no documents the credit must stay 0
                // through both writes, while debit and balance move together; the appended rows
                // add 2100 to each.
                t["DARE"].setFloat(100 + i % 37 + 0.5);
            });
        },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.archivio("b12");
            ASSERT_TRUE(FClienti->isVisible());
            dentro();
            f.pulsante(FClienti, "RxSpeedButton4")->click();
        },
        "CLIENTI",
        {{"DARE", "8888.8"}},
        {{"CODICE", "17001 + i"}, {"NOME", "'ZZ NUOVO %d' % i"}, {"DARE", "55.5 + i"}},
        // No document billed or paid: each balance is the customer's opening debit.
        R"(
dare = sum(n(x['DARE']) for x in rows)
figure = [dare, 0, dare]
)",
        [] {
            return QStringList{FClienti->pd->text(), FClienti->pa->text(), FClienti->ps->text()};
        },
        [] { return FClienti->g1; },
        {},
    });

    out.push_back({
        "down payments of a customer",
        [](TotaliRiletti &f) {
            // The down payments are reached from the customer archive, so the customer they name
            // must be there.
            f.riga(QStringLiteral("CLIENTI"), {{"CODICE", "1"}, {"NOME", "ROSSI MARIO"}});
            f.tante(QStringLiteral("ACCONTI"), kRighe, [](db::Table &t, int i) {
                t["NUMREG"].setInteger(i + 1);
                t["NUMCLI"].setString(QStringLiteral("1"));
                t["CLIENTE"].setString(QStringLiteral("ROSSI MARIO"));
                // Python counts a row when both this flag and customer 1 match; the appended rows
                // do not set either among their own columns.
                t["ISCLIENTE"].setBoolean(true);
                t["COMMENTO"].setString(QStringLiteral("Contanti"));
                t["DATA"].setString(TotaliRiletti::data(1 + i % 28, 1 + i % 6));
                t["MYDATA"].setString(TotaliRiletti::chiave(1 + i % 28, 1 + i % 6));
                t["ACCONTO"].setFloat(10 + i % 90 + 0.5);
            });
        },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.archivio("b12");
            f.conDialogo(
                [&](QWidget *d) {
                    ASSERT_EQ(d, FArcRidi);
                    dentro();
                    FArcRidi->BUscita->click();
                },
                [&] { f.pulsante(FClienti, "bacconti")->click(); });
        },
        "ACCONTI",
        {{"ACCONTO", "777.77"}},
        {{"NUMREG", "17001 + i"}, {"ACCONTO", "20 + i"}},
        // No document settled against them and no receipt: the balance is what was paid ahead.
        R"(
a = sum(n(x['ACCONTO']) for x in rows if x['NUMCLI'].strip() == '1' and x['ISCLIENTE'])
figure = [a, -a]
)",
        [] {
            // The same sum twice with opposite sign: paid ahead, and the balance as a credit of
            // the customer.
            return QStringList{FArcRidi->LATotale->text(), FArcRidi->LCredito->text()};
        },
        [] { return FArcRidi->g2; },
        {},
    });

    out.push_back({
        "counter sale being typed",
        [](TotaliRiletti &f) {
            // The sale comes first, then its 17000 lines, which point to it by NUMREG 1.
            f.venditaAlBanco();
            f.tante(QStringLiteral("ARCART_D"), kRighe, [](db::Table &t, int i) {
                // The price includes VAT and the net is derived from it. For i = 4: 2 pieces at
                // 6.50 make 13.00 with VAT and about 10.66 without.
                const double q = 1 + i % 3, prezzo = 2.5 + i % 10;
                t["NUMREG"].setInteger(1);
                t["CODICE"].setInteger(30000);
                t["DESCRIZION"].setString(QStringLiteral("VOCE %1").arg(i));
                t["QUANTITA"].setFloat(q);
                t["PREZZOIVA"].setFloat(prezzo);
                t["IMPORTIVA"].setFloat(q * prezzo);
                t["PREZZO"].setFloat(prezzo / 1.22);
                t["IMPORTO"].setFloat(q * prezzo / 1.22);
                t["IVA"].setFloat(22);
                t["DATAREG"].setString(QStringLiteral("10/06/2026"));
            });
        },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.archivio("b23");
            // Reopens the stored sale for typing. The grid then stands on ELEMENTI, the table that
            // is written and summed here, not on ARCART_D.
            FArcBanco->BModifica->click();
            ASSERT_TRUE(FBanco && FBanco->isVisible() && FBanco->Aperto());
            dentro();
            // Leaves by cancelling, so the altered lines are not confirmed as a sale.
            FBanco->bannulla->click();
        },
        "ELEMENTI",
        {{"QUANTITA", "40"}, {"PREZZO", "12.5"}},
        {{"DESCRIZION", "'AGGIUNTA %d' % i"}, {"QUANTITA", "2"}, {"PREZZO", "3.25 + i"}},
        // The amount of each described line, with VAT; no discount.
        R"(
figure = [sum(round(n(x['QUANTITA']) * n(x['PREZZO']), 2) for x in rows if (x['DESCRIZION'] or '').strip())]
)",
        [] { return QStringList{FBanco->dbtotale->text()}; },
        [] { return FBanco->gvendita; },
        {},
    });

    out.push_back({
        "counter sales VAT summary",
        [](TotaliRiletti &f) {
            f.venditaAlBanco();
            f.tante(QStringLiteral("ARCART_D"), kRighe, [](db::Table &t, int i) {
                t["NUMREG"].setInteger(1);
                t["CODICE"].setInteger(30000);
                t["DESCRIZION"].setString(QStringLiteral("VOCE %1").arg(i));
                t["QUANTITA"].setFloat(1);
                t["IMPORTO"].setFloat(2.5 + i % 10);
                // Even lines at 22%, odd ones at 10%, so 22 is met first and leads the list. The
                // appended lines bring a third rate, 4%, with 735 net and 29.40 VAT, and the
                // figures go from four to six.
                t["IVA"].setFloat(i % 2 ? 10 : 22);
                t["DATAREG"].setString(QStringLiteral("10/06/2026"));
            });
        },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.archivio("b23");
            f.pulsante(FArcBanco, "RxSpeedButton4")->click(); // "Riep. IVA"
            auto *pannello = FArcBanco->findChild<QWidget *>(QStringLiteral("pgrid"));
            ASSERT_TRUE(pannello && pannello->isVisible());
            dentro();
            // Looked up below the panel, not the whole form, so a button of the same name
            // elsewhere is not taken by mistake.
            f.pulsante(pannello, "RxSpeedButton2")->click(); // "Chiudi"
            FArcBanco->BUscita->click();
        },
        "ARCART_D",
        {{"IMPORTO", "999.5"}},
        {{"DESCRIZION", "'AGGIUNTA %d' % i"}, {"IMPORTO", "10 + i"}, {"IVA", "4"}},
        // The lines of June by rate, each rate in the order it is first met; net and VAT.
        R"(
aliquote, netti = [], {}
for x in rows:
    g, m, a = x['DATAREG'].split('/')
    if a + m != '202606' or not n(x['IMPORTO']):
        continue
    if n(x['IVA']) not in netti:
        aliquote.append(n(x['IVA']))
        netti[n(x['IVA'])] = 0
    netti[n(x['IVA'])] += n(x['IMPORTO'])
figure = [v for r in aliquote for v in (netti[r], netti[r] * r / 100)]
)",
        [] {
            QStringList out;
            auto *g = FArcBanco->findChild<QTableWidget *>(QStringLiteral("grid"));
            // Row 0 is passed over, and so are rows with no rate in column 1. Of the rest, column
            // 0 gives the net and column 2 the VAT, matching Python's pairs. If the grid is not
            // found the list stays empty and the comparison of sizes fails.
            for (int r = 1; g && r < g->rowCount(); ++r)
                if (!g->item(r, 1)->text().isEmpty())
                    out << g->item(r, 0)->text() << g->item(r, 2)->text();
            return out;
        },
        [] {
            // The search starts from PDettaglio because what is wanted is the grid of lines under
            // it, which stands on ARCART_D, and not the summary grid the figures are read from.
            return FArcBanco->findChild<QWidget *>(QStringLiteral("PDettaglio"))
                ->findChild<plat::DBGrid *>(QStringLiteral("g1"));
        },
        {},
    });

    out.push_back({
        "deferred invoice of a delivery note",
        [](TotaliRiletti &f) {
            f.riga(QStringLiteral("CLIENTI"), {{"CODICE", "1"}, {"NOME", "ROSSI MARIO"}});
            // The note must be in customer 1's name to be offered once that customer is chosen
            // below.
            f.riga(QStringLiteral("BOLLE"), {{"NUMREG", "1"},
                                             {"NUMFAT", "1"},
                                             {"TIPO", "B"},
                                             {"NUMCLI", "1"},
                                             {"CLIENTE", "ROSSI MARIO"},
                                             {"NRIFPERBOL", "0"},
                                             {"DATAFAT", "02/06/2026"},
                                             {"MYDATA", "20260602"}});
            f.tante(QStringLiteral("ARCART_B"), kRighe, [](db::Table &t, int i) {
                // Net prices here, with no VAT inside: for i = 4, 2 pieces at 6.50 make 13.00 net,
                // at 22%.
                const double q = 1 + i % 3, prezzo = 2.5 + i % 10;
                t["NUMREG"].setInteger(1);
                t["CODICE"].setInteger(30000);
                t["DESCRIZION"].setString(QStringLiteral("VOCE %1").arg(i));
                t["QUANTITA"].setFloat(q);
                t["PREZZO"].setFloat(prezzo);
                t["IMPORTO"].setFloat(q * prezzo);
                t["IVA"].setFloat(i % 2 ? 10 : 22);
                t["TIPO"].setString(QStringLiteral("B"));
                t["DATAREG"].setString(QStringLiteral("02/06/2026"));
            });
        },
        [](TotaliRiletti &f, const std::function<void()> &dentro) {
            f.pulsante(FMain, "pv")->click();
            FVendita->b21->click();
            ASSERT_TRUE(FSemplice && FSemplice->isVisible());
            const int cliente = FSemplice->DBCliente->findText(QStringLiteral("ROSSI MARIO"));
            ASSERT_GE(cliente, 0);
            FSemplice->DBCliente->setCurrentIndex(cliente);
            // Qt sends activated() for a choice made by the user, not for setCurrentIndex(), so it
            // is sent by hand to let the form react to the customer.
            emit FSemplice->DBCliente->activated(cliente);
            FSemplice->ts->setCurrentIndex(0); // the delivery notes
            FSemplice->b1->click();            // "Aggiungi": the note goes into the invoice
            // The note must be in the invoice before the checks start, otherwise there would be no
            // lines to total.
            ASSERT_EQ(FSemplice->gbolle->model()->rowCount(), 1);
            dentro();
            FSemplice->BAnnulla->click();
        },
        "ARCART_B",
        {{"QUANTITA", "40"}, {"IMPORTO", "500.5"}},
        {{"DESCRIZION", "'AGGIUNTA %d' % i"}, {"IMPORTO", "3.25 + i"}, {"IVA", "4"}},
        // The lines of the note as they are now: net and VAT.
        R"(
r = [x for x in rows if x['NUMREG'] == 1]
figure = [sum(n(x['IMPORTO']) for x in r), sum(n(x['IMPORTO']) * n(x['IVA']) / 100 for x in r)]
)",
        [] {
            // The amount stored in each line counts, not quantity times price: the rows written in
            // place weigh 500.50 each whatever their price. The appended lines add 532.50 net and,
            // at 4%, 21.30 VAT.
            return QStringList{FSemplice->dbimponibile->text(), FSemplice->dbimposta->text()};
        },
        [] { return FSemplice->gdettaglio; },
        {},
    });
    return out;
}

// One test for each entry of schermi(); a screen added there needs nothing more here.
INSTANTIATE_TEST_SUITE_P(Schermi, TotaliRiletti, ::testing::ValuesIn(schermi()),
                         [](const ::testing::TestParamInfo<Schermo> &i) {
                             std::string n = i.param.nome;
                             // gtest accepts only letters, digits and underscores in a name, so
                             // "statistics by article" becomes "statistics_by_article". The cast
                             // is needed because isalnum() is undefined for negative char values.
                             for (char &c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
