/*
 * Checks the document arithmetic: line amounts, taxable base, VAT, total, parcels, weight, the
 * five-slot VAT summary and the discount that trims a total to a whole number. Small hand-worked
 * cases come first; then 300 generated documents are computed both here and by a Python script,
 * and the two results are compared. CalcolaTotali returns its figures, while CalcolaRiepilogoIva
 * leaves its own in the shared arrays IvaAliquota, IvaImponibile and IvaImposta, read here from
 * index 1 to 5. Those arrays hold only the latest summary, so they must be read before the next
 * call.
 */
#include "sales/editor/Totali.h"
#include "Peers.h"
#include "foundation/shared/Iva.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <random>

namespace {

// Builds a line from a ready amount, so a test can skip ImportoRiga. Weight and pack size are not
// set here; a test that needs them assigns them afterwards.
RigaTotali riga(double importo, double iva, double provvigio = 0, double prezzoAcq = 0, double quantita = 1)
{
    RigaTotali r;
    r.importo = importo;
    r.iva = iva;
    r.provvigio = provvigio;
    r.prezzoAcq = prezzoAcq;
    r.quantita = quantita;
    return r;
}

} // namespace

TEST(Totali, LineAmount)
{
    // 3 x 10.00 less 10% is 27.00. A zero quantity gives an empty result rather than 0, so the
    // optional must be checked before it is dereferenced.
    EXPECT_DOUBLE_EQ(*ImportoRiga(3, 10.00, 10, 2), 27.00);
    EXPECT_FALSE(ImportoRiga(0, 10.00, 10, 2).has_value());
    EXPECT_DOUBLE_EQ(*ImportoRiga(1, 0.125, 0, 2), 0.12); // the binary value is just below the half
}

TEST(Totali, InvoiceQuoteAndCarriageForward)
{
    TestataTotali t;
    t.speseIncasso = 5;
    t.impoSpe = 22;
    const std::vector<RigaTotali> righe = {riga(100, 22)};

    // The expenses join the goods and carry their own VAT rate: base 100 + 5 = 105, VAT 22 + 1.10
    // = 23.10, total 128.10.
    const TotaliDocumento fattura = CalcolaTotali(t, righe, 2);
    EXPECT_DOUBLE_EQ(fattura.imponibile, 105.00);
    EXPECT_DOUBLE_EQ(fattura.imposta, 23.10);
    EXPECT_DOUBLE_EQ(fattura.totale, 128.10);

    t.modo = 2; // a quote leaves the expenses out of its totals but not out of its VAT summary
    const TotaliDocumento preventivo = CalcolaTotali(t, righe, 2);
    EXPECT_DOUBLE_EQ(preventivo.imponibile, 100.00);
    EXPECT_DOUBLE_EQ(preventivo.imposta, 22.00);
    CalcolaRiepilogoIva(t, righe);
    EXPECT_DOUBLE_EQ(IvaAliquota[1], 22);
    // The expenses open slot 1 at 22%, and the goods, having the same rate, add to it: 5 + 100 =
    // 105.
    EXPECT_DOUBLE_EQ(IvaImponibile[1], 105);

    t.modo = 0;
    t.speseIncasso = 0;
    t.speseTrasporto = 8;
    // With this carriage term the 8 of transport stays out of both the totals and the VAT summary,
    // although modo is back to 0. Collection expenses are zeroed first so that transport is the
    // only expense under test.
    t.porto = QStringLiteral("Assegnato");
    EXPECT_DOUBLE_EQ(CalcolaTotali(t, righe, 2).imponibile, 100.00);
    CalcolaRiepilogoIva(t, righe);
    EXPECT_DOUBLE_EQ(IvaImponibile[1], 100); // no expense slot: slot 1 is the goods
}

TEST(Totali, VatInclusiveView)
{
    TestataTotali t;
    t.ivato = true;
    // The line amount already contains VAT, so the base is found by division: 12.20 / 1.22 =
    // 10.00, leaving 2.20 of tax.
    const TotaliDocumento r = CalcolaTotali(t, {riga(12.20, 22)}, 2);
    EXPECT_DOUBLE_EQ(r.imponibile, 10.00);
    EXPECT_DOUBLE_EQ(r.imposta, 2.20);
}

TEST(Totali, ParcelsRoundUpAndWeightAlwaysCounts)
{
    TestataTotali t;
    t.calcPeso = true;
    struct Case {
        double quantita, imballo;
        double colli;
    };
    // Quantities far beyond any whole-number type count their parcels exactly.
    for (const Case &c : {Case{25, 12, 3}, Case{24, 12, 2}, Case{5, 0, 0}, Case{5, 0.5, 0},
                          Case{1e12, 6, 166666666667}, Case{1e12, 1, 1e12}}) {
        // A started parcel counts as a whole one: 25 / 12 gives 3, while 24 / 12 gives exactly 2.
        // The pack size is cut to its whole part first, so 0.5 acts like 0 and yields no parcels
        // instead of a division by zero. The weight is still 0.5 x quantity in those cases.
        RigaTotali r = riga(10, 22, 0, 0, c.quantita);
        r.imballo = c.imballo;
        r.peso = 0.5;
        const TotaliDocumento out = CalcolaTotali(t, {r}, 2);
        EXPECT_EQ(out.colli, c.colli) << c.quantita << " / " << c.imballo;
        EXPECT_DOUBLE_EQ(out.peso, 0.5 * c.quantita);
    }
}

TEST(Totali, FiveRatesFillTheSlotsInOrderOfAppearance)
{
    TestataTotali t;
    t.speseIncasso = 10;
    t.impoSpe = 22;
    // The expenses take slot 1 at 22%, so the later 22% line joins them: 10 + 100 = 110. Rates 10,
    // 4 and 5 fill slots 2 to 4. The 0% line finds no slot left among the first four and falls
    // into the fifth, which is labelled 99 instead of with a rate.
    CalcolaRiepilogoIva(t, {riga(100, 10), riga(100, 4), riga(100, 22), riga(100, 5), riga(100, 0)});
    EXPECT_EQ(IvaAliquota[1], 22); // the expenses first
    EXPECT_DOUBLE_EQ(IvaImponibile[1], 110);
    EXPECT_EQ(IvaAliquota[2], 10);
    EXPECT_EQ(IvaAliquota[3], 4);
    EXPECT_EQ(IvaAliquota[4], 5);
    EXPECT_EQ(IvaAliquota[5], 99);
    EXPECT_DOUBLE_EQ(IvaImponibile[5], 100);
    CalcolaRiepilogoIva(TestataTotali{}, {riga(50, 4)}); // a later document starts from empty slots
    EXPECT_EQ(IvaAliquota[1], 4);
    // -1 marks an unused slot; 0 could not, since it is a valid rate.
    EXPECT_EQ(IvaAliquota[2], -1);
    EXPECT_EQ(IvaAliquota[5], -1);
}

TEST(Totali, AbbuonoBringsTheTotalToItsWholePart)
{
    // The first argument is the total, the second the part of it that a discount cannot reduce.
    // The result is a percentage: removing 0.37 from 128.37 takes about 0.288%.
    const std::optional<double> sc = ScontoAbbuono(128.37, 0);
    ASSERT_TRUE(sc.has_value());
    EXPECT_NEAR(*sc, 0.37 * 100 / 128.37, 1e-12);
    EXPECT_FALSE(ScontoAbbuono(0, 0).has_value());
    EXPECT_FALSE(ScontoAbbuono(12.2, 12.2).has_value()); // only expenses: nothing to discount
    EXPECT_FALSE(ScontoAbbuono(10, 12.2).has_value());

    // With expenses, carriage forward and a VAT-exempt expense rate the discounted total is whole.
    struct Case {
        double spesei, speset;
        const char *porto;
        double impospe;
        int modo;
    };
    // The cases vary what SpeseConIva must treat just as CalcolaTotali does: carriage term,
    // expense rate and modo. If the two disagreed on the expenses, the percentage would be worked
    // out on the wrong share of the total.
    for (const Case &c : {Case{5, 7, "", 22, 0}, Case{5, 7, "ASSEGNATO", 22, 0}, Case{5, 7, "", 0, 0},
                          Case{5, 7, "", 22, 2}, Case{3, 0, "Franco", 10, 1}}) {
        TestataTotali t;
        t.speseIncasso = c.spesei;
        t.speseTrasporto = c.speset;
        t.porto = QString::fromLatin1(c.porto);
        t.impoSpe = c.impospe;
        t.modo = c.modo;
        const std::vector<RigaTotali> righe = {riga(101.37, 22), riga(33.33, 10), riga(7.77, 4)};
        // In the first case the goods with VAT come to about 168.42 and the expenses to 14.64, for
        // a total of 183.06. The 0.06 must come off the goods alone, so the discount is about
        // 0.036%.
        const double senza = CalcolaTotali(t, righe, 2).totale;
        const std::optional<double> s = ScontoAbbuono(senza, SpeseConIva(t));
        ASSERT_TRUE(s.has_value());
        t.sconto = *s;
        const double dopo = CalcolaTotali(t, righe, 2).totale;
        // Base and VAT are rounded separately, each by up to half a cent, so their sum may miss
        // the whole number by one cent.
        EXPECT_NEAR(dopo, std::trunc(senza), 0.011) << c.porto << " " << c.impospe << " " << c.modo;
    }
}

// Generated documents against an independent computation in Python, with the same rounding
// (the value printed with "%.*f" and read back).
TEST(Totali, GeneratedDocumentsAgreeWithPython)
{
    // The fixed seed gives the same documents on each run. Draws are taken in sequence, so adding,
    // removing or reordering one changes the documents after it.
    std::mt19937 rng(20261214);
    // Gives 0 to n - 1; n must be positive, as it is the divisor.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto cents = [&](int max) { return pick(max * 100) / 100.0; };
    const double rates[] = {22, 10, 4, 5, 0, 21};
    const char *porti[] = {"", "Franco", "Assegnato", "ASSEGNATO X"};

    QJsonArray docs;
    std::vector<TotaliDocumento> attesi;
    std::vector<std::array<double, 16>> fasce;
    for (int d = 0; d < 300; ++d) {
        TestataTotali t;
        t.modo = pick(4);
        t.ivato = pick(2) == 1;
        t.calcPeso = pick(2) == 1;
        t.sconto = pick(3) == 0 ? cents(30) : 0;
        t.speseIncasso = pick(2) ? cents(10) : 0;
        t.speseTrasporto = pick(2) ? cents(40) : 0;
        t.porto = QString::fromLatin1(porti[pick(4)]);
        // An exempt document has rate 0 on its expenses and on each of its lines.
        const bool esente = pick(5) == 0;
        t.impoSpe = esente ? 0 : 22;
        const int decDet = 1 + pick(4);
        const int decTot = pick(3) + 1;
        QJsonArray righeJson;
        std::vector<RigaTotali> righe;
        const int n = 1 + pick(30);
        for (int i = 0; i < n; ++i) {
            const double q = pick(6) == 0 ? 0 : (pick(3) == 0 ? pick(2000) / 1000.0 : 1 + pick(40));
            const double prezzo = cents(500) + pick(1000) / 100000.0;
            const double sc = pick(3) == 0 ? cents(50) : 0;
            RigaTotali r;
            // For a zero quantity the amount stays empty; the script counts such a line as 0.0.
            r.importo = ImportoRiga(q, prezzo, sc, decDet);
            r.iva = esente ? 0 : rates[pick(6)];
            r.provvigio = pick(2) ? cents(10) : 0;
            r.prezzoAcq = cents(300);
            r.quantita = q;
            r.peso = pick(1000) / 100.0;
            r.imballo = pick(3) == 0 ? 0 : 1 + pick(24);
            righe.push_back(r);
            // The raw quantity, price and discount are sent, not the computed amount, so that the
            // script also checks ImportoRiga.
            righeJson.append(QJsonObject{{"q", q},
                                         {"p", prezzo},
                                         {"sc", sc},
                                         {"iva", r.iva},
                                         {"prov", r.provvigio},
                                         {"acq", r.prezzoAcq},
                                         {"peso", r.peso},
                                         {"imballo", r.imballo}});
        }
        docs.append(QJsonObject{{"modo", t.modo},
                                {"ivato", t.ivato},
                                {"calcpeso", t.calcPeso},
                                {"sconto", t.sconto},
                                {"si", t.speseIncasso},
                                {"st", t.speseTrasporto},
                                {"porto", t.porto},
                                {"impospe", t.impoSpe},
                                {"decdet", decDet},
                                {"dectot", decTot},
                                {"righe", righeJson}});
        attesi.push_back(CalcolaTotali(t, righe, decTot));
        // The summary is copied out at once, because the next document overwrites the shared
        // arrays.
        CalcolaRiepilogoIva(t, righe);
        std::array<double, 16> s{};
        for (int k = 1; k <= 5; ++k) {
            // Each slot becomes three consecutive values, rate, base and tax, so slot 2 lands at
            // 3, 4 and 5. Fifteen of the sixteen places are used, in the order of the script's
            // "slots" list.
            s[size_t(3 * (k - 1))] = IvaAliquota[k];
            s[size_t(3 * (k - 1) + 1)] = IvaImponibile[k];
            s[size_t(3 * (k - 1) + 2)] = IvaImposta[k];
        }
        fasce.push_back(s);
    }

    // The script zeroes the expenses in the totals for modo 2 and 3, yet keeps them in the VAT
    // slots. Its for/else reaches the fifth slot only when none of the first four is free or has
    // the line's rate. Lines with a zero amount open no slot.
    const peers::Result py = peers::python(QStringLiteral(R"PY(
import sys, json, math
def R(x, n):
    return float("%.*f" % (n, x))
out = []
for d in json.load(sys.stdin):
    si, st = d["si"], d["st"]
    assegnato = d["porto"][:9].upper() == "ASSEGNATO"
    ti, tt = si, (0 if assegnato else st)
    if d["modo"] in (2, 3):
        ti, tt = 0, 0
    N = V = P = U = W = 0.0
    C = 0
    amounts = []
    for r in d["righe"]:
        a = 0.0 if r["q"] == 0 else R(r["q"] * r["p"] * (1 - r["sc"] * 0.01), d["decdet"])
        if d["ivato"]:
            a = a / (r["iva"] * 0.01 + 1)
        a = a * (1 - d["sconto"] * 0.01)
        amounts.append((a, r["iva"]))
        N += a; P += a * r["prov"] * 0.01; V += a * r["iva"] * 0.01
        if d["calcpeso"]:
            imb = math.trunc(r["imballo"])
            if imb > 0:
                x = r["q"] / imb
                C += math.trunc(x) + (1 if x != math.trunc(x) else 0)
            W += r["peso"] * r["q"]
        U += a - r["acq"] * r["q"]
    B = N + ti + tt
    V += (ti + tt) * d["impospe"] * 0.01
    b, v, u = R(B, d["dectot"]), R(V, d["dectot"]), R(U, d["dectot"])
    rates = [-1.0] * 5; imp = [0.0] * 5; tax = [0.0] * 5
    e = si + (0 if assegnato else st)
    if e > 0:
        rates[0], imp[0], tax[0] = d["impospe"], e, e * d["impospe"] * 0.01
    for a, r in amounts:
        if a == 0:
            continue
        for k in range(4):
            if rates[k] == -1:
                rates[k], imp[k], tax[k] = r, a, a * r * 0.01
                break
            if rates[k] == r:
                imp[k] += a; tax[k] += a * r * 0.01
                break
        else:
            imp[4] += a; tax[4] += a * r * 0.01; rates[4] = 99
    fasce = []
    for k in range(5):
        fasce += [rates[k], imp[k], tax[k]]
    out.append({"imponibile": b, "imposta": v, "totale": b + v, "utile": u, "provv": P,
                "colli": C, "peso": W, "slots": fasce})
print(json.dumps(out))
)PY"),
                                           {}, QJsonDocument(docs).toJson(QJsonDocument::Compact));
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    const QJsonArray risultati = QJsonDocument::fromJson(py.out).array();
    // Output that is not valid JSON parses to an empty array; without this check the loop below
    // would compare nothing and the test would pass.
    ASSERT_EQ(risultati.size(), docs.size());
    for (int d = 0; d < risultati.size(); ++d) {
        const QJsonObject r = risultati[d].toObject();
        const TotaliDocumento &a = attesi[size_t(d)];
        // Called only when an assertion fails, so the document is formatted just for a failure
        // message.
        const auto ctx = [&] { return QJsonDocument(docs[d].toObject()).toJson().toStdString(); };
        // Values rounded to decTot decimals must match exactly. Commission, weight and slot values
        // are never rounded, so they are allowed a difference of 1e-9.
        ASSERT_EQ(a.imponibile, r["imponibile"].toDouble()) << ctx();
        ASSERT_EQ(a.imposta, r["imposta"].toDouble()) << ctx();
        ASSERT_EQ(a.totale, r["totale"].toDouble()) << ctx();
        ASSERT_EQ(a.utile, r["utile"].toDouble()) << ctx();
        ASSERT_NEAR(a.provvigione, r["provv"].toDouble(), 1e-9) << ctx();
        ASSERT_EQ(a.colli, r["colli"].toInt()) << ctx();
        ASSERT_NEAR(a.peso, r["peso"].toDouble(), 1e-9) << ctx();
        const QJsonArray s = r["slots"].toArray();
        for (int k = 0; k < 15; ++k)
            ASSERT_NEAR(fasce[size_t(d)][size_t(k)], s[k].toDouble(), 1e-9) << "slot value " << k << ctx();
    }
}
