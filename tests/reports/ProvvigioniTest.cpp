// The commissions of each agent against an independent sum with python3-dbfread, and the
// statement: it prints the documents of the grid and totals what it prints.

#include "reports/statistiche/Provvigioni.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "platform/RecordingCanvas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// Adds up the VENDITE rows without using the program's own code. TIPO N counts as minus one and
// every other kind, S included, as plus one. Dates are compared as yyyymmdd text, whose
// alphabetical order is also the order in time, with both ends included; two empty bounds switch
// the filter off. A blank amount counts as 0. The document numbers come out sorted, so the test
// has to sort its own before comparing.
const char *ScriptProvvigioni = R"(
import sys, json, glob, os
from dbfread import DBF
cartella, agente, da, a = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
f = [x for x in glob.glob(os.path.join(cartella, '*')) if os.path.basename(x).upper() == 'VENDITE.DBF'][0]
t = i = p = 0.0
numeri = []
for r in DBF(f, encoding='cp1252'):
    if r['NUMAGE'] != agente:
        continue
    if (da or a) and not (da <= (r['MYDATA'] or '') <= a):
        continue
    s = -1 if r['TIPO'] == 'N' else 1
    t += s * (r['TOTALE'] or 0)
    i += s * (r['IMPOSTA'] or 0)
    p += s * (r['PROVVIGIO'] or 0)
    numeri.append(int(r['NUMFAT']))
print(json.dumps({'totale': t, 'imposta': i, 'provvigioni': p, 'numeri': sorted(numeri)}))
)";

// One row of VENDITE. Amounts are positive for credit notes too: the sign comes from tipo alone,
// when the sums are made.
struct Doc {
    int numage;
    const char *agente;
    int numfat;
    const char *tipo;
    const char *data; // yyyymmdd
    double totale, imposta, provvigio;
};

// The rows sit on the edges of the periods used below: 20260105 and 20260331 are each the last day
// of one of them. Agent 2's invoice and credit note cancel out, 80 - 80 = 0, while both documents
// must still be listed. Document 3 carries another name with the same number 1, so a choice by
// name would lose it.
const Doc Documenti[] = {
    {1, "ROSSI MARIO", 1, "F", "20260105", 300, 54.1, 15},
    {1, "ROSSI MARIO", 2, "N", "20260106", 100, 18.03, 5},
    {1, "ROSSI M.", 3, "S", "20260331", 1220, 220, 61}, // the agent was renamed since
    {1, "ROSSI MARIO", 4, "F", "20250312", 50, 9, 2.5},
    {2, "BIANCHI", 5, "F", "20260301", 80, 14.43, 4},
    {2, "BIANCHI", 6, "N", "20260302", 80, 14.43, 4},
    {3, "VERDI", 7, "F", "20260401", 10, 1.8, 0.5},
    {0, "", 8, "F", "20260401", 99, 9, 9}, // no agent
};

} // namespace

// Fills AGENTI and VENDITE again before each test. Agents and documents are tied by number
// (NUMAGE), with the name copied into the document as it was at the time.
class Provvigioni : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        db::Table ag(&FDB->Database, QStringLiteral("AGENTI"));
        ag.open();
        for (const char *nome : {"ROSSI MARIO", "BIANCHI", "VERDI"}) {
            ag.append();
            ag.fieldByName("AGENTE").setString(QString::fromLatin1(nome));
            ag.fieldByName("NUMREG").setFloat(ag.recordCount() + 1);
            ag.post();
        }
        db::Table v(&FDB->Database, QStringLiteral("VENDITE"));
        v.open();
        int numreg = 1;
        for (const Doc &d : Documenti) {
            v.append();
            // NUMREG counts the rows from 1. As numfat also runs from 1 to 8 in the same order,
            // the two are equal in this data.
            v.fieldByName("NUMREG").setFloat(numreg++);
            v.fieldByName("NUMAGE").setFloat(d.numage);
            v.fieldByName("AGENTE").setString(QString::fromLatin1(d.agente));
            v.fieldByName("NUMFAT").setFloat(d.numfat);
            v.fieldByName("TIPO").setString(QString::fromLatin1(d.tipo));
            const QString k = QString::fromLatin1(d.data);
            v.fieldByName("MYDATA").setString(k);
            // The same day in its printed form, cut out of the key: 20260105 gives 05, 01 and
            // 2026, so 05/01/2026. Both fields come from one text and cannot disagree.
            v.fieldByName("DATAFAT").setString(k.mid(6, 2) + QLatin1Char('/') + k.mid(4, 2) +
                                               QLatin1Char('/') + k.left(4));
            // The customer's name carries the document number, so the statement test can tell from
            // the printed names which documents were listed and in what order.
            v.fieldByName("CLIENTE").setString(QStringLiteral("CLIENTE %1").arg(d.numfat));
            v.fieldByName("TOTALE").setFloat(d.totale);
            v.fieldByName("IMPOSTA").setFloat(d.imposta);
            // The taxable amount is the total less the tax, 300 - 54.1 = 245.9 for the first
            // document, the same relation the expected values below are built on.
            v.fieldByName("IMPONIBILE").setFloat(d.totale - d.imposta);
            v.fieldByName("PROVVIGIO").setFloat(d.provvigio);
            v.post();
        }
    }
};

TEST_F(Provvigioni, TotalsOfEveryAgentAndPeriodAgreeWithAnIndependentSum)
{
    // No limits, a whole year, one month, a span across two years and a year without documents.
    // For agent 1 the fourth period takes documents 1 and 4, so the total is 300 + 50 = 350; the
    // last one must give zeros and an empty list on both sides.
    const std::pair<const char *, const char *> periodi[] = {{"", ""},
                                                             {"20260101", "20261231"},
                                                             {"20260301", "20260331"},
                                                             {"20250101", "20260105"},
                                                             {"20270101", "20271231"}};
    // Number 0 is included on purpose: the script then picks the rows whose NUMAGE is 0, so
    // document 8 is expected there and for no other agent.
    for (int agente = 0; agente <= 3; ++agente)
        for (const auto &[da, a] : periodi) {
            SCOPED_TRACE(QStringLiteral("agente %1 %2-%3").arg(agente).arg(da, a).toStdString());
            const std::vector<DocumentoAgente> docs =
                DocumentiAgente(FDB->Database, agente, QString::fromLatin1(da), QString::fromLatin1(a));
            const TotaliProvvigioni t = TotaleProvvigioni(docs);
            const peers::Result r = peers::python(QString::fromLatin1(ScriptProvvigioni),
                                                  {FDB->Database.folder(), QString::number(agente),
                                                   QString::fromLatin1(da), QString::fromLatin1(a)});
            // Stops here when the script failed, because its output would parse to an empty object
            // and the sums would be compared with zeros.
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QJsonObject e = QJsonDocument::fromJson(r.out).object();
            // A small tolerance, as the two sides add binary fractions such as 54.1 and 18.03 and
            // may differ in the last digits.
            EXPECT_NEAR(t.totale, e[QStringLiteral("totale")].toDouble(), 1e-9);
            EXPECT_NEAR(t.imposta, e[QStringLiteral("imposta")].toDouble(), 1e-9);
            EXPECT_NEAR(t.provvigioni, e[QStringLiteral("provvigioni")].toDouble(), 1e-9);
            std::vector<int> numeri;
            for (const DocumentoAgente &d : docs)
                numeri.push_back(int(d.numfat));
            // Only the set of documents is compared here, not the order in which they were
            // returned.
            std::sort(numeri.begin(), numeri.end());
            std::vector<int> attesi;
            for (const QJsonValue &n : e[QStringLiteral("numeri")].toArray())
                attesi.push_back(n.toInt());
            EXPECT_EQ(numeri, attesi);
        }
}

TEST_F(Provvigioni, ACreditNoteSubtracts)
{
    const TotaliProvvigioni t = TotaleProvvigioni(
        DocumentiAgente(FDB->Database, 1, QStringLiteral("20260101"), QStringLiteral("20260110")));
    // The period holds documents 1 and 2 alone: 300 - 100 = 200 of total and 15 - 5 = 10 of
    // commission.
    EXPECT_DOUBLE_EQ(t.totale, 200);
    EXPECT_DOUBLE_EQ(t.provvigioni, 10);
    // The taxable amount follows the sign too: 245.9 - 81.97 = 163.93.
    EXPECT_NEAR(t.imponibile(), (300 - 54.1) - (100 - 18.03), 1e-9);
}

// The statement lists exactly the grid's documents (the renamed agent's too, credit notes with a
// minus sign) and its totals are the sums of what it printed.
TEST_F(Provvigioni, TheStatementTotalsWhatItPrints)
{
    // The short and the complete statement must pass the same checks.
    for (bool completa : {false, true}) {
        SCOPED_TRACE(completa ? "completa" : "solo documenti");
        StatementProvvigioni s;
        s.ragione = QStringLiteral("DITTA PROVA");
        s.agente = QStringLiteral("ROSSI MARIO");
        s.periodo = QStringLiteral("Anno 2026");
        s.completa = completa;
        // The documents are chosen by the agent's number, while s.agente above is only the name
        // for the heading; this is how the document under the old name gets in.
        s.documenti =
            DocumentiAgente(FDB->Database, 1, QStringLiteral("20260101"), QStringLiteral("20261231"));
        plat::RecordingCanvas c;
        StampaProvvigioni(c, FDB->Database, s);
        // All that follows looks at the first page only, so a second page would make the sums
        // incomplete.
        ASSERT_EQ(c.pages().size(), 1u);
        const plat::RecordedPage &p = c.pages()[0];
        EXPECT_TRUE(p.contains(QStringLiteral("Calcolo Provvigioni - Anno 2026")));
        EXPECT_TRUE(p.contains(QStringLiteral("Agente: ROSSI MARIO")));
        QStringList clienti;
        for (const plat::RecordedText &t : p.texts)
            if (t.text.startsWith(QStringLiteral("CLIENTE ")))
                clienti << t.text;
        // Document 4 is of 2025 and stays out. The list is in drawing order, so the sequence is
        // checked as well.
        EXPECT_EQ(clienti, (QStringList{QStringLiteral("CLIENTE 1"), QStringLiteral("CLIENTE 2"),
                                        QStringLiteral("CLIENTE 3")}));
        // The commission column: the texts right-aligned at the same edge as the credit note's.
        const plat::RecordedText *nota = p.find(FormatImporto(false, -5));
        // This text also serves as the ruler for its column: its right edge tells which other
        // texts belong to the commissions.
        ASSERT_NE(nota, nullptr) << "the credit note's commission is printed negative";
        const plat::RecordedText *imponibileNota = p.find(FormatImporto(false, -(100 - 18.03)));
        ASSERT_NE(imponibileNota, nullptr);
        double provvigioni = 0, imponibili = 0;
        for (const plat::RecordedText &t : p.texts) {
            // Skips the block of totals, from the line of TOTALE IMPONIBILE down, or the totals
            // would be added to the columns they sum up.
            if (t.y > p.find(QStringLiteral("TOTALE IMPONIBILE"))->y - 1)
                continue;
            if (t.x + t.width == nota->x + nota->width)
                provvigioni += QLocale().toDouble(t.text);
            if (t.x + t.width == imponibileNota->x + imponibileNota->width)
                imponibili += QLocale().toDouble(t.text);
        }
        EXPECT_NEAR(provvigioni, 15 - 5 + 61, 1e-9);
        const plat::RecordedText *totProvv = p.find(QStringLiteral("TOTALE PROVVIGIONI"));
        const plat::RecordedText *totImp = p.find(QStringLiteral("TOTALE IMPONIBILE"));
        ASSERT_TRUE(totProvv && totImp);
        // Finds the value printed at the same height as a label, leaving out the label itself by
        // its address. With nothing beside the label it returns an empty text and the comparison
        // fails.
        auto valoreSullaRiga = [&](const plat::RecordedText *etichetta) {
            for (const plat::RecordedText &t : p.texts)
                if (t.y == etichetta->y && &t != etichetta)
                    return t.text;
            return QString();
        };
        // The printed total is compared with the sum read back from the page, not with the
        // documents handed in, so a row left out or rounded in print would show.
        EXPECT_EQ(valoreSullaRiga(totProvv), FormatImporto(false, provvigioni));
        EXPECT_EQ(valoreSullaRiga(totImp), FormatImporto(false, imponibili));
    }
}
