// Totals and VAT summary of deferred invoices against an independent computation in Python.

#include "Peers.h"
#include "foundation/shared/Iva.h"
#include "sales/deferred/FatturaDifferita.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <random>

namespace {

// The Python side: the values rounded the same way (written with n decimals and read back), the
// slots filled by first appearance of a rate, the expenses first on slot 1.
const char *const kPython = R"PY(
import sys, json
def r(v, n): return float("%.*f" % (n, v))
out = []
for c in json.load(sys.stdin):
    dd, dt = c["decDet"], c["decTot"]
    sc, si, st, isp = c["sconto"], c["spesei"], c["speset"], c["impospe"]
    f = 1 - sc * 0.01
    tax = si + st
    vat = isp * 0.01 * (si + st)
    net = comm = marg = 0.0
    caselle = []
    if si + st > 0:
        caselle.append([isp, si + st, (si + st) * isp * 0.01])
    def add(a, rate):
        if a == 0: return
        for s in caselle[:4]:
            if s[0] == rate:
                s[1] += a; s[2] += a * rate * 0.01; return
        if len(caselle) < 4:
            caselle.append([rate, a, a * rate * 0.01]); return
        if len(caselle) == 4: caselle.append([99, 0.0, 0.0])
        caselle[4][1] += a; caselle[4][2] += a * rate * 0.01
    for g in c["merce"]:
        a = r(g["importo"], dd) * f
        net += a; comm += a * g["provvigio"] * 0.01; tax += a; vat += a * g["iva"] * 0.01
        marg += a - g["quantita"] * g["prezzoacq"]
    for g in c["merce"]:
        add(g["importo"] * f, g["iva"])
    part = net
    for v in c["voci"]:
        a = r((1 - v["sconto"] * 0.01) * (v["quantita"] * v["prezzo"]), dd) if v["quantita"] != 0 else 0.0
        net += a * f; tax += a * f; vat += a * f * v["iva"] * 0.01
        add(a * f, v["iva"])
    imponibile, imposta = r(tax, dt), r(vat, dt)
    out.append({"imponibile": imponibile, "imposta": imposta, "totale": imponibile + imposta,
                "utile": r(marg, dt), "provvigione": comm, "netto": net, "parziale": net - part,
                "slots": caselle})
print(json.dumps(out))
)PY";

// One invoice as input for both sides: the head figures, the goods rows, the extra lines, and the
// decimals for rounding line amounts (decDet) and totals (decTot).
struct Caso {
    SpeseTestata t;
    std::vector<RigaTotali> merce;
    // Kept as raw figures, so that each side works out the line's amount by itself.
    struct Voce {
        double quantita, prezzo, sconto, iva;
    };
    std::vector<Voce> voci;
    int decDet = 2, decTot = 2;
};

// Two fixed cases come first, then 60 drawn ones, so a traced index of 0 or 1 means a fixed case.
std::vector<Caso> casi()
{
    // The fixed seed repeats the same cases on each run with one standard library. The engine's
    // output is set by the C++ standard but the distributions' is not, so another library may draw
    // other cases.
    std::mt19937 rng(20260310);
    // Picks one listed value with equal chance per entry, so a repeated entry weighs more: {0, 0,
    // 5, 10, 12.5} gives 0 two times in five.
    const auto pick = [&](std::initializer_list<double> v) {
        return *(v.begin() + std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng));
    };
    const auto cents = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng) / 100.0;
    };
    std::vector<Caso> out;
    // No notes and no extra lines: only the expenses.
    Caso solo;
    // In order: head discount, collection expenses, transport expenses, VAT rate of the expenses.
    // Here 3.5 + 12.4 = 15.9 taxable and 3.498 VAT, which rounds to 3.50.
    solo.t = {0, 3.5, 12.4, 22};
    out.push_back(solo);
    // A VAT-exempt customer: expenses at rate 0 on slot 1.
    Caso esente;
    esente.t = {0, 2, 5, 0};
    // The first row has rate 0 like the expenses, so it joins them on slot 1 (2 + 5 + 10.005 =
    // 17.005), and the row at 22 opens slot 2.
    esente.merce = {{10.005, 0, 0, 4, 1}, {7.333, 22, 0, 2, 1}};
    out.push_back(esente);
    for (int n = 0; n < 60; ++n) {
        Caso c;
        c.decDet = int(pick({2, 3}));
        c.decTot = 2;
        // Braced initialisers are evaluated left to right, so the draws come in a fixed order.
        // Moving them into function arguments would lose that guarantee.
        c.t = {pick({0, 0, 5, 10, 12.5}), pick({0, 0, 1.5, 3}), pick({0, 7.5, 10}), pick({22, 10, 0})};
        const int righe = std::uniform_int_distribution<int>(0, 12)(rng);
        for (int i = 0; i < righe; ++i) {
            // Stored amounts with more decimals than the detail rounding keeps.
            const double q = pick({1, 2, 3, 0.5, 1.25});
            // For example 1.234 times 1.25 is 1.5425, of which a detail rounding of 2 decimals
            // keeps 1.54.
            const double importo = std::uniform_int_distribution<int>(1, 500000)(rng) / 1000.0 * q;
            c.merce.push_back({importo, pick({22, 10, 4, 5, 0}), pick({0, 5, 8}), cents(0, 3000), q});
        }
        const int voci = std::uniform_int_distribution<int>(0, 4)(rng);
        // Quantity 0 is among the choices so that lines without an amount are drawn too.
        for (int i = 0; i < voci; ++i)
            c.voci.push_back({pick({0, 1, 2, 1.5}), cents(1, 20000), pick({0, 10, 33}), pick({22, 10, 4})});
        out.push_back(c);
    }
    return out;
}

} // namespace

TEST(DifferitaTotali, AgreeWithAnIndependentComputation)
{
    const std::vector<Caso> cc = casi();
    QJsonArray input;
    for (const Caso &c : cc) {
        // These keys are the ones the script reads; renaming one here alone makes the script fail
        // with a missing key.
        QJsonObject o{{"decDet", c.decDet},         {"decTot", c.decTot},           {"sconto", c.t.sconto},
                      {"spesei", c.t.speseIncasso}, {"speset", c.t.speseTrasporto}, {"impospe", c.t.impoSpe}};
        QJsonArray merce, voci;
        for (const RigaTotali &g : c.merce)
            merce.append(QJsonObject{{"importo", g.importo.value_or(0)},
                                     {"iva", g.iva},
                                     {"provvigio", g.provvigio},
                                     {"prezzoacq", g.prezzoAcq},
                                     {"quantita", g.quantita}});
        for (const Caso::Voce &v : c.voci)
            voci.append(QJsonObject{
                {"quantita", v.quantita}, {"prezzo", v.prezzo}, {"sconto", v.sconto}, {"iva", v.iva}});
        o["merce"] = merce;
        o["voci"] = voci;
        input.append(o);
    }
    const peers::Result r = peers::python(QString::fromUtf8(kPython), {}, QJsonDocument(input).toJson());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray atteso = QJsonDocument::fromJson(r.out).array();
    // The loop below pairs cases and answers by index, so the counts must agree first.
    ASSERT_EQ(atteso.size(), qsizetype(cc.size()));

    bool centesimo = false; // some case where the grid's VAT differs from the invoice's by a cent
    for (size_t i = 0; i < cc.size(); ++i) {
        const Caso &c = cc[i];
        std::vector<VoceDifferita> voci;
        // The amount is worked out and rounded to decDet here, while the script does the same from
        // the raw figures.
        for (const Caso::Voce &v : c.voci)
            voci.push_back({ImportoVoce(v.quantita, v.prezzo, v.sconto, c.decDet), v.iva});
        const TotaliDifferita t = CalcolaFatturaDifferita(c.t, c.merce, voci, c.decDet, c.decTot);
        const QJsonObject e = atteso[qsizetype(i)].toObject();
        SCOPED_TRACE(i);
        // The figures rounded to decTot must agree to within a few units in the last place. The
        // three below stay unrounded, so they get a tolerance for sums built up in a different
        // order.
        EXPECT_DOUBLE_EQ(t.imponibile, e["imponibile"].toDouble());
        EXPECT_DOUBLE_EQ(t.imposta, e["imposta"].toDouble());
        EXPECT_DOUBLE_EQ(t.totale, e["totale"].toDouble());
        EXPECT_DOUBLE_EQ(t.utile, e["utile"].toDouble());
        EXPECT_NEAR(t.provvigione, e["provvigione"].toDouble(), 1e-9);
        EXPECT_NEAR(t.netto, e["netto"].toDouble(), 1e-9);
        EXPECT_NEAR(t.parziale, e["parziale"].toDouble(), 1e-9);

        // Fills the shared Iva arrays read below, replacing what the previous case left there, so
        // it must run for each case before the checks.
        RiepilogoIvaDifferita(c.t, c.merce, voci);
        const QJsonArray caselle = e["slots"].toArray();
        double grigliaIva = 0;
        // The Iva slots count from 1 and the script's list from 0. Slots 1 to 4 hold one rate
        // each; a fifth distinct rate goes to slot 5 under the marker 99.
        for (int k = 1; k <= 5; ++k) {
            if (k > caselle.size()) {
                // An unused slot must read -1, because 0 is a real rate; a leftover from an
                // earlier case would show here.
                EXPECT_EQ(IvaAliquota[size_t(k)], -1) << "slot " << k;
                continue;
            }
            const QJsonArray s = caselle[k - 1].toArray();
            EXPECT_EQ(IvaAliquota[size_t(k)], s[0].toDouble()) << "slot " << k;
            EXPECT_NEAR(IvaImponibile[size_t(k)], s[1].toDouble(), 1e-9) << "slot " << k;
            EXPECT_NEAR(IvaImposta[size_t(k)], s[2].toDouble(), 1e-9) << "slot " << k;
            grigliaIva += std::round(IvaImposta[size_t(k)] * 100) / 100;
        }
        // Both figures are whole cents, so half a cent separates a real difference from
        // floating-point noise. Slots of 1.004 and 2.004 print as 1.00 + 2.00 = 3.00, while their
        // sum 3.008 rounds to 3.01.
        if (std::abs(grigliaIva - t.imposta) > 0.005)
            centesimo = true;
        // Without expenses, slot 1 goes to the first rate that appears, so the check holds only
        // when there are some.
        if (c.t.speseIncasso + c.t.speseTrasporto > 0) {
            EXPECT_EQ(IvaAliquota[1], c.t.impoSpe); // the expenses hold slot 1
        }
    }
    // This checks the drawn cases, not the calculation: a new seed or new ranges can fail it with
    // the totals still right.
    EXPECT_TRUE(centesimo) << "no case shows the printed slots differing from the VAT total";
}

TEST(DifferitaTotali, EdgeCases)
{
    // No note and no extra line: the expenses alone.
    TotaliDifferita t = CalcolaFatturaDifferita({0, 3, 7, 22}, {}, {}, 2, 2);
    EXPECT_DOUBLE_EQ(t.imponibile, 10);
    EXPECT_DOUBLE_EQ(t.imposta, 2.2);
    EXPECT_DOUBLE_EQ(t.utile, 0);
    EXPECT_DOUBLE_EQ(t.provvigione, 0);
    // A head discount of 10 on goods and extra lines, never on the expenses.
    t = CalcolaFatturaDifferita({10, 5, 0, 22}, {{100, 22, 0, 0, 1}}, {{50.0, 22}}, 2, 2);
    // 100 and 50 less 10% give 90 and 45, and the 5 of expenses stays whole: 140.
    EXPECT_DOUBLE_EQ(t.imponibile, 5 + 90 + 45);
    // Only the extra lines' share of the net, after the head discount.
    EXPECT_DOUBLE_EQ(t.parziale, 45);
    // An extra line with quantity 0 and a price adds nothing.
    EXPECT_FALSE(ImportoVoce(0, 12, 0, 2).has_value());
    // A stored amount with more decimals: rounded in the totals, unrounded in the summary.
    t = CalcolaFatturaDifferita({0, 0, 0, 22}, {{10.006, 10, 0, 0, 1}}, {}, 2, 2);
    EXPECT_DOUBLE_EQ(t.imponibile, 10.01);
    RiepilogoIvaDifferita({0, 0, 0, 22}, {{10.006, 10, 0, 0, 1}}, {});
    EXPECT_DOUBLE_EQ(IvaImponibile[1], 10.006);
    EXPECT_EQ(IvaAliquota[1], 10);
    // A goods rate equal to the expense rate adds into slot 1.
    RiepilogoIvaDifferita({0, 2, 0, 22}, {{10, 22, 0, 0, 1}, {5, 4, 0, 0, 1}}, {});
    // 2 of expenses and 10 of goods, both at 22; the row at 4 then takes slot 2.
    EXPECT_DOUBLE_EQ(IvaImponibile[1], 12);
    EXPECT_EQ(IvaAliquota[2], 4);
}
