// The article prices that follow a purchase, and the totals of purchase documents checked against
// an independent computation in Python.

#include "AcquistoFixture.h"
#include "Peers.h"
#include "foundation/startup/Config.h"
#include "purchases/editor/Acquisto.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <random>

// Adds to the purchase fixture a way to put one article in a known state. The table-driven test
// calls the price update directly on it, while the other two tests go through the editor and use
// the fixture's own articles.
class PrezziAcquisto : public AcquistoFixture {
  protected:
    // Article 20 with the given purchase price, discount, opening stock, VAT, list 1.
    void articolo(double acquisto, double scoacq, double carico, double iva, double ricarico, double prezzo1,
                  double przbase1, bool checkiva1)
    {
        // Opened on the CODICE index because the lookup below searches by that key.
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
        t.open();
        // An article 20 left by the previous case is removed first, so the append below neither
        // duplicates the code nor inherits old field values.
        if (TrovaCodice(t, QStringLiteral("CODICE"), 20))
            t.deleteRecord();
        t.append();
        // The code is stored as text although the lookup and the price update take the number 20;
        // the readers below compare it as a string too.
        t["CODICE"].setString(QStringLiteral("20"));
        t["DESCRIZION"].setString(QStringLiteral("PROVA"));
        t["PREZZOACQ"].setFloat(acquisto);
        t["SCOACQ"].setFloat(scoacq);
        t["CARICO"].setFloat(carico);
        t["IVA"].setFloat(iva);
        t["RICARICO"].setFloat(ricarico);
        t["PREZZO1"].setFloat(prezzo1);
        t["PRZBASE1"].setFloat(przbase1);
        t["CHECKIVA1"].setBoolean(checkiva1);
        t.post();
    }
};

TEST_F(PrezziAcquisto, ArticleFollowsThePurchase)
{
    // The rows below are filled by position, so the order of these fields is part of the table:
    // inserting or moving one silently shifts the figures after it, since most are plain doubles.
    struct Caso {
        const char *nome;
        // article
        double acquisto, scoacq, carico, carichi, iva, ricarico, prezzo1, przbase1;
        // When set, PRZBASE1 is the list price with VAT: 10 at 20 % gives 12. When clear, it
        // equals PREZZO1.
        bool checkiva1;
        // purchase line and options
        double prezzo, sconto, quantita;
        // With medio the new cost is the average weighted by stock, (10 x 5 + 10 x 7) / 20 = 6,
        // taken on net costs and stored with discount 0: 10 less 50 % and 10 less 10 %, one piece
        // each, give (5 + 9) / 2 = 7. With vendita the mark-up stays and the list prices are
        // recomputed, 8 x 1.25 = 10; without it the list prices stay and the mark-up is
        // recomputed, (10 / 8 - 1) x 100 = 25.
        bool medio, vendita;
        // expected
        double prezzoAcq, scoAcq, ricaricoAtteso, prezzo1Atteso, przbase1Atteso;
    };
    // A list price of 0 with mark-ups following the cost gives a mark-up of -100.
    const Caso casi[] = {
        {"same price and discount: untouched",
         5,
         0,
         10,
         0,
         20,
         25,
         6.25,
         6.25,
         false,
         5,
         0,
         3,
         true,
         true,
         5,
         0,
         25,
         6.25,
         6.25},
        {"price 0: untouched",
         5,
         0,
         10,
         0,
         20,
         25,
         6.25,
         6.25,
         false,
         0,
         0,
         3,
         true,
         true,
         5,
         0,
         25,
         6.25,
         6.25},
        {"average: stock 10 at 5, 10 at 7",
         5,
         0,
         4,
         6,
         20,
         0,
         0,
         0,
         false,
         7,
         0,
         10,
         true,
         false,
         6,
         0,
         -100,
         0,
         0},
        {"average: stock -3 counts one piece",
         6,
         0,
         -3,
         0,
         20,
         0,
         0,
         0,
         false,
         8,
         0,
         1,
         true,
         false,
         7,
         0,
         -100,
         0,
         0},
        {"average: stock 0 counts one piece",
         6,
         0,
         0,
         0,
         20,
         0,
         0,
         0,
         false,
         8,
         0,
         1,
         true,
         false,
         7,
         0,
         -100,
         0,
         0},
        {"average: stock plus quantity not above 0",
         6,
         0,
         2,
         0,
         20,
         0,
         0,
         0,
         false,
         8,
         0,
         -2,
         true,
         false,
         7,
         0,
         -100,
         0,
         0},
        {"average of net costs with discounts",
         10,
         50,
         1,
         0,
         20,
         0,
         0,
         0,
         false,
         10,
         10,
         1,
         true,
         false,
         7,
         0,
         -100,
         0,
         0},
        {"list prices follow: mark-up 25 on 8",
         5,
         0,
         0,
         0,
         20,
         25,
         0,
         0,
         true,
         8,
         0,
         1,
         false,
         true,
         8,
         0,
         25,
         10,
         12},
        {"list prices follow a discounted cost",
         5,
         0,
         0,
         0,
         20,
         25,
         0,
         0,
         false,
         10,
         20,
         1,
         false,
         true,
         10,
         20,
         25,
         10,
         10},
        {"mark-ups follow the list price",
         5,
         0,
         0,
         0,
         20,
         0,
         10,
         12,
         true,
         8,
         0,
         1,
         false,
         false,
         8,
         0,
         25,
         10,
         12},
        {"mark-ups follow: cost 0 gives mark-up 0",
         5,
         0,
         0,
         0,
         20,
         40,
         10,
         12,
         true,
         8,
         100,
         1,
         false,
         false,
         8,
         100,
         0,
         10,
         12},
        {"list prices follow: cost 0 gives list 0",
         5,
         0,
         0,
         0,
         20,
         25,
         10,
         12,
         true,
         8,
         100,
         1,
         false,
         true,
         8,
         100,
         25,
         0,
         0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        articolo(c.acquisto, c.scoacq, c.carico, c.iva, c.ricarico, c.prezzo1, c.przbase1, c.checkiva1);
        // Stock is the article's CARICO plus what these accumulators hold for its code, as in the
        // case with 4 + 6 = 10 pieces. They live outside the table, so both are set for each case;
        // otherwise the previous case's movements would enter the average.
        Accum1[20] = c.carichi;
        Accum2[20] = 0;
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
        t.open();
        AggiornaPrezzi(t, 20, c.prezzo, c.sconto, c.quantita, {c.medio, c.vendita, 2});
        // The result is read back from the stored table rather than from the open cursor, so the
        // check covers what was really written.
        const QJsonArray righe = leggi(QStringLiteral("ARTICOLI"));
        QJsonObject a;
        for (const QJsonValue &v : righe)
            if (v.toObject()[QStringLiteral("CODICE")].toString() == QLatin1String("20"))
                a = v.toObject();
        // Checked before the figures because a missing field reads as 0, which several cases
        // expect, and a lost article could then pass.
        ASSERT_FALSE(a.isEmpty());
        EXPECT_NEAR(a[QStringLiteral("PREZZOACQ")].toDouble(), c.prezzoAcq, 1e-9);
        EXPECT_NEAR(a[QStringLiteral("SCOACQ")].toDouble(), c.scoAcq, 1e-9);
        EXPECT_NEAR(a[QStringLiteral("RICARICO")].toDouble(), c.ricaricoAtteso, 1e-9);
        EXPECT_NEAR(a[QStringLiteral("PREZZO1")].toDouble(), c.prezzo1Atteso, 1e-9);
        EXPECT_NEAR(a[QStringLiteral("PRZBASE1")].toDouble(), c.przbase1Atteso, 1e-9);
    }
    // An article that no longer exists: nothing happens.
    db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    t.open();
    // Both options are on, so a missing article has to be caught before either the average or the
    // list prices are worked out.
    EXPECT_NO_THROW(AggiornaPrezzi(t, 999, 5, 0, 1, {true, true, 2}));
}

TEST_F(PrezziAcquisto, NewInvoiceUpdatesPricesAndAModifiedOneDoesNot)
{
    // All three options are needed: the first turns on the price update, the second averages the
    // cost and the third makes the list price follow it.
    setOpzione(&TFConfig::AGGPRZACQ, true);
    setOpzione(&TFConfig::CalcPrzMed, true);
    setOpzione(&TFConfig::CalcPrzVnd, true);
    // VITE: stock 10 at 5, mark-up 25. Bought 10 at 7: average 6, list 1 7.50.
    apri(0);
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    perBarcode(QStringLiteral("8001234567890"));
    // The line is changed through the editor's own table, and the post is what hands over quantity
    // and price before the save.
    page->TElementi.first();
    page->TElementi.edit();
    page->TElementi["QUANTITA"].setFloat(10);
    page->TElementi["PREZZO"].setFloat(7);
    page->TElementi.post();
    numero(QStringLiteral("P1"));
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());
    // Reads the table anew at each call, so the same helper serves before and after the second
    // save. If the article is missing it returns an empty object, whose figures read as 0 and fail
    // the checks.
    const auto vite = [this] {
        for (const QJsonValue &v : leggi(QStringLiteral("ARTICOLI")))
            if (v.toObject()[QStringLiteral("CODICE")].toString() == QLatin1String("1"))
                return v.toObject();
        return QJsonObject();
    };
    EXPECT_DOUBLE_EQ(vite()[QStringLiteral("PREZZOACQ")].toDouble(), 6);
    EXPECT_DOUBLE_EQ(vite()[QStringLiteral("PREZZO1")].toDouble(), 7.5);

    // Changed and saved again: no new pricing.
    apri(0, 0, 1);
    page->TElementi.first();
    page->TElementi.edit();
    page->TElementi["PREZZO"].setFloat(9);
    page->TElementi.post();
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());
    // Pricing again at 9 would have moved the cost above 6, so an unchanged 6 shows that saving an
    // existing invoice leaves the article alone.
    EXPECT_DOUBLE_EQ(vite()[QStringLiteral("PREZZOACQ")].toDouble(), 6);
}

TEST_F(PrezziAcquisto, TotalsAgreeWithAnIndependentComputation)
{
    // Worked examples first.
    const auto tot = [](double sc, double sp, double impoSpe, std::vector<std::pair<double, double>> righe) {
        std::vector<RigaTotali> r;
        for (auto [importo, iva] : righe) {
            RigaTotali x;
            x.importo = importo;
            x.iva = iva;
            r.push_back(x);
        }
        return CalcolaTotaliAcquisto(sc, sp, impoSpe, r, 2);
    };
    // The document discount lowers the taxable amount before VAT: 100 less 10 % is 90, VAT 18,
    // total 108.
    TotaliAcquisto t = tot(10, 0, 20, {{100, 20}});
    EXPECT_DOUBLE_EQ(t.imponibile, 90);
    EXPECT_DOUBLE_EQ(t.imposta, 18);
    EXPECT_DOUBLE_EQ(t.totale, 108);
    // Expenses are added after the discount and taxed at their own rate: netto stays 100, the
    // taxable amount is 110 and VAT is 20 + 2.
    t = tot(0, 10, 20, {{100, 20}});
    EXPECT_DOUBLE_EQ(t.netto, 100);
    EXPECT_DOUBLE_EQ(t.imponibile, 110);
    EXPECT_DOUBLE_EQ(t.imposta, 22);
    // With mixed rates the discount applies to each line before its VAT: 90 at 20 % gives 18, 45
    // at 10 % gives 4.5, and expenses of 10 at 20 % give 2, so 24.5 in all.
    t = tot(10, 10, 20, {{100, 20}, {50, 10}});
    EXPECT_DOUBLE_EQ(t.netto, 135);
    EXPECT_DOUBLE_EQ(t.imponibile, 145);
    EXPECT_DOUBLE_EQ(t.imposta, 24.5);
    EXPECT_DOUBLE_EQ(t.totale, 169.5);

    // Generated documents saved through the editor, their totals recomputed by Python from the
    // stored lines and header.
    std::mt19937 gen(7);
    // The fixed seed makes the documents repeat from run to run with the same standard library.
    // Adding, removing or reordering a draw changes those generated after it.
    std::uniform_int_distribution<int> righe(1, 12), art(1, 3), qta(1, 40), cent(0, 99999);
    std::uniform_int_distribution<int> sconto(0, 25), spese(0, 3000);
    for (int d = 0; d < 12; ++d) {
        apri(0);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        const int n = righe(gen);
        for (int i = 0; i < n; ++i) {
            page->AddPicked(art(gen));
            // Moves to the first empty row and then one back, which lands on the line just picked;
            // the edits below would otherwise hit another row.
            primaRigaVuota();
            page->TElementi.prior();
            page->TElementi.edit();
            // Quarter pieces and prices in thousandths produce amounts with more than two
            // decimals, so the rounding of each line is exercised.
            page->TElementi["QUANTITA"].setFloat(qta(gen) / 4.0);
            page->TElementi["PREZZO"].setFloat(cent(gen) / 1000.0);
            // Two separate draws: the first decides whether the line has a discount, the second
            // gives its value, which may itself be 0.
            page->TElementi["SCONTO"].setFloat(sconto(gen) % 3 == 0 ? sconto(gen) : 0);
            page->TElementi.post();
        }
        type(page->dbsconto, QString::number(sconto(gen) % 4 == 0 ? 5 : 0));
        // Typed as a user would, with a decimal comma; the range is 0,00 to 30,00.
        type(page->dbspesei,
             QString::number(spese(gen) / 100.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
        numero(QStringLiteral("G%1").arg(d));
        page->BSalvaClick();
        ASSERT_TRUE(page->isHidden()) << d;
    }
    // The script groups the lines by NUMREG and rounds each line amount to two decimals, but sums
    // the discounted amounts and their VAT unrounded and rounds once at the end. Rounding VAT line
    // by line would give different cents. Expenses are taxed at a fixed 20 %, so the editor must
    // use that same rate here.
    const peers::Result r = peers::python(QStringLiteral(R"PY(
import sys
from dbfread import DBF
def rnd(v, d):
    return float('%.*f' % (d, v))
lines = {}
for l in DBF(sys.argv[1] + '/ARCART_A.DBF'):
    lines.setdefault(l['NUMREG'], []).append(l)
bad = 0
for h in DBF(sys.argv[1] + '/ACQUISTI.DBF'):
    sc = h['SCONTO'] or 0
    sp = h['SPESEI'] or 0
    imp = 0.0
    tax = 0.0
    for l in lines.get(h['NUMREG'], []):
        a = rnd((l['QUANTITA'] or 0) * (l['PREZZO'] or 0) * (1 - (l['SCONTO'] or 0) * 0.01), 2)
        v = a * (1 - sc * 0.01)
        imp += v
        tax += v * (l['IVA'] or 0) * 0.01
    imp += sp
    tax += sp * 20 * 0.01
    i, t = rnd(imp, 2), rnd(tax, 2)
    if abs(i - h['IMPONIBILE']) > 1e-9 or abs(t - h['IMPOSTA']) > 1e-9 or abs(i + t - h['TOTALE']) > 1e-9:
        bad += 1
        print(h['NUMERO'], i, t, h['IMPONIBILE'], h['IMPOSTA'], h['TOTALE'])
print('checked', len(list(DBF(sys.argv[1] + '/ACQUISTI.DBF'))), 'bad', bad)
)PY"),
                                          {dir.dati()});
    // A script that failed to run is reported with its error text before its output is judged.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The count matters as much as the mismatches: with no documents stored the script would also
    // find none bad. It must follow the number of loops above.
    EXPECT_TRUE(r.out.contains("checked 12 bad 0")) << r.out.toStdString();
}
