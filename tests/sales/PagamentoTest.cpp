/*
 * Checks how the text of a payment term becomes the instalment plan stored in a sales header.
 * MarcaRiba is fed text directly, while the panel tests work the open editor through its widgets
 * and read back the header fields, numbered per instalment: LRATA in use, DRATA date, PRATA
 * amount, NRATA note, SRATA paid. The editor has to be open before its page is touched. The last
 * test skips the panel, calls RecalcRate on a bare header row and compares the plans with
 * Python's.
 */
#include "sales/payment/Pagamento.h"
#include "VenditaFixture.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

#include <random>

namespace {

class PagamentoTest : public VenditaFixture {
  protected:
    // A new invoice for `cliente` with one line of 1000 entered by hand.
    void fatturaDaMille(const QString &cliente)
    {
        apri(0);
        scegliCliente(cliente);
        page->cmanuale->setChecked(true);
        page->TElementi.first();
        cella(2, QStringLiteral("MERCE"));
        cella(4, 1);
        cella(5, 1000);
        page->TElementi.post();
    }
};

// `k` counts from 1 and goes straight into the field name, so 2 reads PRATA2; empty instalments
// are checked with isNull instead.
double importo(db::Table &t, int k)
{
    return t.fieldByName(QStringLiteral("PRATA%1").arg(k)).asFloat();
}

} // namespace

TEST(MarcaRiba, BankReceiptTerms)
{
    struct Case {
        const char *termine, *tp;
    };
    // Neither word decides alone: RIMESSA BANCARIA is marked RB, while BANCA RIMESSA and Rimessa
    // Diretta get the empty mark.
    for (const Case &c :
         {Case{"RIBA 30 60 GG", "RB"}, Case{"RI.BA. 30", "RB"}, Case{"RICEVUTA BANCARIA", "RB"},
          Case{"R.B. 60 GG", "RB"}, Case{"RIMESSA BANCARIA", "RB"}, Case{"BANCA RIMESSA", ""},
          Case{"Rimessa Diretta", ""}, Case{"BONIFICO 30 GG", ""}})
        EXPECT_EQ(MarcaRiba(QLatin1String(c.termine)), QLatin1String(c.tp)) << c.termine;
}

TEST_F(PagamentoTest, CustomerTermDrivesTheInstalments)
{
    clienti({{8, QStringLiteral("VERDI SNC"), QStringLiteral("RIBA 30 60 GG")}});
    fatturaDaMille(QStringLiteral("VERDI SNC"));
    page->TabSet1->setCurrentIndex(3); // the page change recomputes the plan
    db::Table &t = *testata;
    EXPECT_EQ(t["TP"].asString(), QStringLiteral("RB"));
    EXPECT_TRUE(t["LRATA1"].asBoolean());
    EXPECT_TRUE(t["LRATA2"].asBoolean());
    EXPECT_FALSE(t["LRATA3"].asBoolean());
    EXPECT_DOUBLE_EQ(importo(t, 1), 500);
    EXPECT_DOUBLE_EQ(importo(t, 2), 500);
    EXPECT_TRUE(t["PRATA3"].isNull());
    // Terms count days, not months: 10 March plus 30 days is 9 April, plus 60 is 9 May.
    EXPECT_EQ(t["DRATA1"].asDate(), QDate(2026, 4, 9));
    EXPECT_EQ(t["DRATA2"].asDate(), QDate(2026, 5, 9));

    // "Rimessa Diretta" from the combo: one instalment of the whole total on the document date.
    type(page->ppagamento->DBPagamento->lineEdit(), QStringLiteral("Rimessa Diretta"));
    page->ppagamento->RecalcRate();
    // The new term has to undo the old plan too: the RB mark goes and the second instalment is
    // switched off.
    EXPECT_EQ(t["TP"].asString(), QString());
    EXPECT_DOUBLE_EQ(importo(t, 1), 1000);
    EXPECT_EQ(t["DRATA1"].asDate(), QDate(2026, 3, 10));
    EXPECT_FALSE(t["LRATA2"].asBoolean());
}

TEST_F(PagamentoTest, HandMadePlanAndBackToAutomatic)
{
    fatturaDaMille(QStringLiteral("ROSSI MARIO"));
    TPagamentoPanel *p = page->ppagamento;
    db::Table &t = *testata;
    p->automatico->click();
    ASSERT_FALSE(t["AUTOMATICO"].asBoolean());
    // The widget arrays are indexed by instalment number, so r[3], i[3], n[3] and s[3] act on the
    // fields ending in 3.
    p->r[2]->click();
    type(p->i[2], QStringLiteral("300"));
    p->r[3]->click();
    type(p->i[3], QStringLiteral("200"));
    type(p->n[3], QStringLiteral("nota"));
    p->s[3]->click();
    // Instalment 1 absorbs what the others leave: 1000 - 300 - 200 = 500, and 700 once the third
    // is unticked. The third took the document date when ticked, as no date was typed.
    EXPECT_DOUBLE_EQ(importo(t, 1), 500);
    EXPECT_EQ(t["DRATA3"].asDate(), QDate(2026, 3, 10));
    p->r[3]->click(); // unticked: its date, note, amount and paid mark go
    EXPECT_TRUE(t["DRATA3"].isNull());
    EXPECT_TRUE(t["NRATA3"].asString().isEmpty());
    EXPECT_TRUE(t["PRATA3"].isNull());
    EXPECT_FALSE(t["SRATA3"].asBoolean());
    EXPECT_DOUBLE_EQ(importo(t, 1), 700);

    type(p->DBPagamento->lineEdit(), QStringLiteral("RIBA 30 GG")); // back to automatic
    EXPECT_TRUE(t["AUTOMATICO"].asBoolean());
}

TEST_F(PagamentoTest, DownPaymentSwitchesTheTermAndBack)
{
    clienti({{8, QStringLiteral("VERDI SNC"), QStringLiteral("RIBA 30 60 GG")}});
    apri(0);
    scegliCliente(QStringLiteral("VERDI SNC"));
    perBarcode(QStringLiteral("8001234567890"));
    TPagamentoPanel *p = page->ppagamento;
    db::Table &t = *testata;
    p->RecalcRate();
    ASSERT_TRUE(t["LRATA2"].asBoolean());
    // Marked paid by hand so that the switch below can be seen to clear it.
    t["SRATA1"].setBoolean(true);
    p->isacconti->click();
    EXPECT_EQ(t["PAGAMENTO"].asString(), QStringLiteral("Acconto"));
    EXPECT_FALSE(t["SRATA1"].asBoolean());
    EXPECT_EQ(p->DBPagamento->currentText(), QStringLiteral("Acconto"));
    EXPECT_DOUBLE_EQ(t["PRATA1"].asFloat(), page->Totale);
    EXPECT_FALSE(t["LRATA2"].asBoolean());
    EXPECT_FALSE(p->pacconto->isHidden());
    EXPECT_TRUE(p->prate->isHidden());
    p->isacconti->click();
    EXPECT_EQ(t["PAGAMENTO"].asString(), QStringLiteral("RIBA 30 60 GG"));
    EXPECT_TRUE(t["LRATA2"].asBoolean());
    // The first instalment is a share again, not the whole total it held as a down payment.
    EXPECT_DOUBLE_EQ(t["PRATA1"].asFloat(), 6.10);
    EXPECT_TRUE(p->pacconto->isHidden());
    EXPECT_FALSE(p->prate->isHidden());
}

TEST_F(PagamentoTest, NewTermFromTheInputBox)
{
    apri(0);
    // The answer is queued before the click, because the input box opens inside bpagamentoClick.
    dialogs.expectInput(QStringLiteral("Nuovo Pagamento"), QStringLiteral("RIBA 60 90 GG FM"));
    page->ppagamento->bpagamentoClick();
    EXPECT_EQ((*testata)["PAGAMENTO"].asString(), QStringLiteral("RIBA 60 90 GG FM"));
    EXPECT_GE(page->ppagamento->DBPagamento->findText(QStringLiteral("RIBA 60 90 GG FM")), 0);
    dialogs.expectCancel(plat::DialogKind::Input);
    page->ppagamento->bpagamentoClick();
    EXPECT_EQ((*testata)["PAGAMENTO"].asString(), QStringLiteral("RIBA 60 90 GG FM"));
}

// The plan written into a header for generated terms against Python's datetime.
TEST_F(PagamentoTest, GeneratedTermsAgreeWithPythonDates)
{
    // Fixed seed and plain modulo: the standard fixes this generator's output but not that of its
    // distributions, so the cases repeat everywhere.
    std::mt19937 rng(42);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
    t.open();
    t.append();
    t["AUTOMATICO"].setBoolean(true);
    QJsonArray casi;
    QJsonArray ottenuti;
    for (int c = 0; c < 300; ++c) {
        const QDate data = QDate(2020, 1, 1).addDays(pick(3000));
        const int n = 1 + pick(4);
        QStringList giorni;
        int g = 0;
        for (int i = 0; i < n; ++i) {
            // Gaps run from 7 to 46 days, so three of them reach at most 138 and only a fourth can
            // pass 180: 46, 92, 138, 184 keeps the first three. The list is never empty.
            g += 7 + pick(40);
            if (g > 180)
                break;
            giorni << QString::number(g);
        }
        const bool fm = pick(2) == 1;
        const QString termine =
            QStringLiteral("RIBA %1 GG%2").arg(giorni.join(QLatin1Char(' ')), fm ? " FM" : "");
        const double totale = (1 + pick(1000000)) / 100.0;
        t["DATAFAT"].setString(data.toString(QStringLiteral("dd/MM/yyyy")));
        t["PAGAMENTO"].setString(termine);
        RecalcRate(t, totale);
        QJsonArray rate;
        for (int k = 1; k <= 4; ++k)
            if (t[QStringLiteral("LRATA%1").arg(k)].asBoolean())
                rate.append(QJsonArray{t[QStringLiteral("DRATA%1").arg(k)].asDate().toString(Qt::ISODate),
                                       t[QStringLiteral("PRATA%1").arg(k)].asFloat()});
        ottenuti.append(rate);
        casi.append(QJsonObject{{"data", data.toString(Qt::ISODate)},
                                {"giorni", QJsonArray::fromStringList(giorni)},
                                {"fm", fm},
                                {"totale", totale}});
    }
    // The one row was reused for all 300 cases and never posted; cancel drops it.
    t.cancel();
    // The last instalment takes the rounding: 100.00 over three terms gives 33.33, 33.33 and
    // 33.34. With FM the days are added first and the date then moves to the end of that month, so
    // 10 March plus 60 days, 9 May, becomes 31 May.
    const peers::Result py = peers::python(QStringLiteral(R"PY(
import sys, json, datetime, calendar
def R(x): return float("%.2f" % x)
out = []
for c in json.load(sys.stdin):
    start = datetime.date.fromisoformat(c["data"])
    giorni = [int(g) for g in c["giorni"]][:4]
    tot = c["totale"]
    n = len(giorni)
    if n == 1: amounts = [tot]
    elif n == 2: q = R(tot * 0.5); amounts = [q, tot - q]
    elif n == 3: q = R(tot * (1 / 3)); amounts = [q, q, tot - 2 * q]
    else: q = R(tot * 0.25); amounts = [q, q, q, tot - 3 * q]
    rate = []
    for g, a in zip(giorni, amounts):
        d = start + datetime.timedelta(days=g)
        if c["fm"]:
            d = d.replace(day=calendar.monthrange(d.year, d.month)[1])
        rate.append([d.isoformat(), a])
    out.append(rate)
print(json.dumps(out))
)PY"),
                                           {}, QJsonDocument(casi).toJson(QJsonDocument::Compact));
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    const QJsonArray attesi = QJsonDocument::fromJson(py.out).array();
    ASSERT_EQ(attesi.size(), ottenuti.size());
    for (int i = 0; i < attesi.size(); ++i) {
        const QJsonArray a = attesi[i].toArray(), o = ottenuti[i].toArray();
        ASSERT_EQ(a.size(), o.size()) << QJsonDocument(casi[i].toObject()).toJson().toStdString();
        for (int k = 0; k < a.size(); ++k) {
            EXPECT_EQ(o[k][0].toString(), a[k][0].toString()) << i;
            // Subtracting rounded shares leaves a binary residue in the last amount, hence a
            // tolerance far below a cent.
            EXPECT_NEAR(o[k][1].toDouble(), a[k][1].toDouble(), 1e-6) << i;
        }
    }
}
