// Totals of generated sales against an independent computation in Python over the stored rows:
// each amount rounded by printing it with "%.*f" and reading it back.
#include "BancoFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

// Rings up 12 random counter sales through the form, then has a Python script total the stored
// rows a second time. The script reads BANCO.DBF and ARCART_D.DBF, joins them on NUMREG and prints
// its own figures beside the stored ones as JSON, which the C++ side compares. The sales have to
// be finished before the script runs, since it sees just what has reached the files.
class BancoTotaliTest : public BancoFixture {};

} // namespace

TEST_F(BancoTotaliTest, GeneratedSalesAgreeWithPython)
{
    writeIni("[GENERALI]\r\nVENDBANCO=1\r\n");
    const QStringList codici = {"8001234567890", "8009999999990", "PENN01",        "8000000000010",
                                "2001230012709", "8000000000027", "8000000000034", "8000000000041",
                                "8000000000058", "8000000000065"};
    // The fixed seed repeats the same draws on each run, so a failing sale can be reproduced;
    // adding or moving a draw changes the sales after it.
    QRandomGenerator caso(20260310);
    TFBanco *f = apriBanco();
    const int vendite = 12;
    for (int v = 0; v < vendite; ++v) {
        const int righe = 1 + int(caso.bounded(8));
        for (int r = 0; r < righe; ++r) {
            primaRigaLibera();
            if (caso.bounded(5) == 0) { // a free line at the company's rate
                // The handler is called by hand after each change of the mark, and both steps are
                // repeated with false after the post, so the next row does not start with it still
                // set.
                f->IM->setChecked(true);
                f->IMClick();
                cellaBanco(TFBanco::cDescrizione, QStringLiteral("VOCE LIBERA %1").arg(r));
                cellaBanco(TFBanco::cQuantita, 1 + int(caso.bounded(3)));
                cellaBanco(TFBanco::cPrezzo, double(caso.bounded(10000)) / 100);
                f->TElementi.post();
                f->IM->setChecked(false);
                f->IMClick();
                continue;
            }
            scansiona(codici[int(caso.bounded(codici.size()))]);
            f->TElementi.prior();
            // Quantities run from 0,003 to 9 in steps of 0,003: a draw of 332 gives 333 / 1000 * 3
            // = 0,999.
            if (caso.bounded(2) == 0)
                cellaBanco(TFBanco::cQuantita, double(1 + caso.bounded(3000)) / 1000 * 3);
            if (caso.bounded(3) == 0)
                cellaBanco(TFBanco::cSconto, double(caso.bounded(3000)) / 100);
            f->TElementi.post();
        }
        f->BUscitaClick();
    }
    f->bannullaClick();

    // Gross is rounded per row, but tax is summed unrounded and rounded once per sale. 2 pieces at
    // 3,50 less 10% give 6,30; at 22% the net is 5,1639 and 1,1361 goes into the tax sum. Pieces
    // are rounded row by row. A failed assert ends the script with a nonzero exit code.
    const peers::Result r = peers::python(QStringLiteral(R"PY(
import sys, json
from dbfread import DBF
def arrotonda(x, n):
    return float('%.*f' % (n, x))
teste = list(DBF(sys.argv[1] + '/BANCO.DBF'))
righe = list(DBF(sys.argv[1] + '/ARCART_D.DBF'))
out = []
for t in teste:
    totale = imposta = utile = 0.0
    pezzi = 0
    for r in [r for r in righe if r['NUMREG'] == t['NUMREG']]:
        lordo = arrotonda(r['QUANTITA'] * r['PREZZOIVA'] * (1 - (r['SCONTO'] or 0) * 0.01), 2)
        assert abs(lordo - r['IMPORTIVA']) < 1e-9, (lordo, r)
        netto = lordo / (r['IVA'] * 0.01 + 1)
        assert abs(netto - r['IMPORTO']) < 1e-5, (netto, r)
        totale += lordo
        imposta += lordo - netto
        pezzi += int(arrotonda(r['QUANTITA'], 0))
    out.append([t['NUMREG'], arrotonda(totale, 2), arrotonda(imposta, 2), pezzi,
                t['TOTALE'], t['IMPOSTA'], t['IMPONIBILE'], t['PEZZI']])
print(json.dumps(out))
)PY"),
                                          {dir.file(QStringLiteral("DATI"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray vendute = QJsonDocument::fromJson(r.out).array();
    // Output that is not JSON parses to an empty array and is caught here; otherwise the loop
    // below would pass without comparing anything.
    ASSERT_EQ(vendute.size(), vendite);
    for (const QJsonValue &v : vendute) {
        const QJsonArray a = v.toArray();
        SCOPED_TRACE(a[0].toInt());
        EXPECT_DOUBLE_EQ(a[4].toDouble(), a[1].toDouble()); // TOTALE
        EXPECT_DOUBLE_EQ(a[5].toDouble(), a[2].toDouble()); // IMPOSTA
        EXPECT_NEAR(a[6].toDouble(), a[1].toDouble() - a[2].toDouble(), 1e-9);
        EXPECT_EQ(a[7].toInt(), a[3].toInt()); // PEZZI
    }
}
