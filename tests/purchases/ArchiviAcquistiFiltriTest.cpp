// The four purchase archives' filters and totals against an independent sum of the same rows
// read by python3-dbfread.
#include "ArchiviAcquistiFixture.h"
#include "foundation/shared/Routines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Which rows of its table an archive lists, as the Python side selects them.
struct Caso {
    const char *nome;
    MembroArchivio (*membro)();
    const char *tabella;
    const char *fissa;  // Python condition on r, or ""
    const char *numero; // the column the number filter reads
    // True when the column holds text and is compared as a whole string. False when it holds a
    // number, and then a filter that is not an integer selects no row.
    bool numeroTesto;
    const char *casella; // Python condition for the check box, or "" when the archive has none
};

// Caso holds a pointer to a function without parameters, so the call that needs an argument is
// wrapped here.
MembroArchivio ordini()
{
    return MembroOrdiniFornitore(true);
}

// Invoices and returns share ACQUISTI and are told apart by TIPO alone. The conditions are Python
// source, pasted as they are into the script that python() runs.
const Caso kCasi[] = {
    {"fatture", MembroFattureAcquisto, "ACQUISTI", "r['TIPO']!='R'", "NUMERO", true, ""},
    {"ddt", MembroDdtAcquisto, "BOLLEACQ", "", "NUMERO", true, "(r['NRIFPERBOL'] or 0)==0"},
    {"ordini", ordini, "ORDINI", "", "NUMFAT", false, "not r['PAGATO']"},
    {"resi", MembroResi, "ACQUISTI", "r['TIPO']=='R'", "NUMFAT", false, ""},
};

class Filtri : public AcquistiFixture, public ::testing::WithParamInterface<Caso> {
  protected:
    // Writes the same 90 documents to three tables, changing only the type. The fields repeat with
    // different periods, so that filters overlap without coinciding: row i = 20 has both the
    // number O'K, from (20 / 3) % 4 = 2, and the supplier CORTI & FIGLI, from (20 / 2) % 4 = 2.
    // The archive is opened last, when all rows are there.
    void SetUp() override
    {
        AcquistiFixture::SetUp();
        const QString tipi[] = {QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("R"),
                                QStringLiteral("F")};
        const int fornitori[] = {1, 2, 3, 7};
        const QString nomi[] = {QStringLiteral("ACME SRL"), QStringLiteral("BRAVO SPA"),
                                QStringLiteral("CORTI & FIGLI"), QStringLiteral("DELTA")};
        const QString numeri[] = {QStringLiteral("A/1"), QStringLiteral("12"), QStringLiteral("O'K"),
                                  QStringLiteral("7")};
        for (int i = 0; i < 90; ++i) {
            Acquisto d;
            d.numReg = i + 1;
            d.numFat = 1 + i % 15;
            d.numero = numeri[(i / 3) % 4];
            d.numFor = fornitori[(i / 2) % 4];
            d.fornitore = nomi[(i / 2) % 4];
            const int anno = i % 3 ? 2026 : 2025;
            // Every fourth row falls in March so that the current month has something to find; the
            // others spread over the year, as i = 5 gives 1 + 25 % 12 = 2. Days stop at 28 because
            // every month has them.
            const int mese = i % 4 == 0 ? 3 : 1 + (i * 5) % 12;
            d.data = QDate(anno, mese, 1 + i % 28).toString(QStringLiteral("dd/MM/yyyy"));
            d.totale = 50 + i * 3.37;
            // 18 % of the total rounded to the cent: 53.37 x 18 = 960.66, rounded to 961, gives
            // 9.61.
            d.imposta = std::round(d.totale * 18) / 100;
            d.pagato = i % 3 == 1;
            d.nrifperbol = i % 5 == 0 ? 200 + i : 0;
            d.numdoc = d.nrifperbol ? QString::number(d.nrifperbol) : QString();
            d.tipo = tipi[i % 4];
            acquisto(QStringLiteral("ACQUISTI"), d);
            d.tipo = QStringLiteral("B");
            acquisto(QStringLiteral("BOLLEACQ"), d);
            d.tipo = QStringLiteral("O");
            acquisto(QStringLiteral("ORDINI"), d);
        }
        apri(GetParam().membro());
    }

    struct Somme {
        double totale = 0, imposta = 0;
        int righe = 0;
    };

    // Selects and adds up the rows without using any of the program's own filter code. A negative
    // supplier, an empty number or an empty start date means no such filter; dates are yyyymmdd,
    // with both ends included.
    Somme python(qint64 fornitore, const QString &numero, const QString &da, const QString &a, bool casella)
    {
        const Caso &c = GetParam();
        // %1 is the fixed condition, %2 the text flag, %3 the number column and %4 the check box
        // condition; a missing condition becomes True. The arg() call fills in all four at once
        // and leaves the %.2f of the print alone, because no digit follows the percent sign
        // directly.
        const QString script =
            QStringLiteral("import sys,re\n"
                           "from dbfread import DBF\n"
                           "forn,numero,da,a,casella=int(sys.argv[2]),sys.argv[3],sys.argv[4],sys.argv[5],"
                           "sys.argv[6]=='1'\n"
                           "t=s=0.0; n=0\n"
                           "for r in DBF(sys.argv[1],encoding='cp1252'):\n"
                           "    if not (%1): continue\n"
                           "    if forn>=0 and int(r['NUMFOR'].strip() or -1)!=forn: continue\n"
                           "    if numero:\n"
                           "        if %2:\n"
                           "            if r['%3'].rstrip()!=numero: continue\n"
                           "        else:\n"
                           "            if not re.fullmatch(r'\\s*[+-]?\\d+\\s*',numero): continue\n"
                           "            if r['%3']!=int(numero): continue\n"
                           "    if da and not (int(da)<=int(r['MYDATA'] or 0)<=int(a)): continue\n"
                           "    if casella and not (%4): continue\n"
                           "    t+=r['TOTALE']; s+=r['IMPOSTA']; n+=1\n"
                           "print('%.2f %.2f %d'%(t,s,n))\n")
                .arg(*c.fissa ? QString::fromLatin1(c.fissa) : QStringLiteral("True"),
                     c.numeroTesto ? QStringLiteral("True") : QStringLiteral("False"),
                     QString::fromLatin1(c.numero),
                     *c.casella ? QString::fromLatin1(c.casella) : QStringLiteral("True"));
        // The filter values travel as arguments and not inside the source, so the quote in O'K
        // needs no escaping.
        const auto r =
            peers::python(script, {dir.dati() + QLatin1Char('/') + c.tabella + QStringLiteral(".DBF"),
                                   QString::number(fornitore), numero, da, a,
                                   casella ? QStringLiteral("1") : QStringLiteral("0")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList p = QString::fromUtf8(r.out).split(QLatin1Char(' '));
        Somme s;
        if (p.size() == 3) {
            s.totale = p[0].toDouble();
            s.imposta = p[1].toDouble();
            s.righe = p[2].trimmed().toInt();
        }
        return s;
    }

    // The taxable amount is checked as total less tax. The expected sums go through FormatImporto,
    // so the comparison is between texts in the same format.
    void confronta(qint64 fornitore, const QString &numero, const QString &da, const QString &a, bool casella)
    {
        const Somme s = python(fornitore, numero, da, a, casella);
        EXPECT_EQ(archivio->TTable.recordCount(), s.righe);
        EXPECT_EQ(archivio->pt->text(), FormatImporto(false, s.totale));
        EXPECT_EQ(archivio->pv->text(), FormatImporto(false, s.imposta));
        EXPECT_EQ(archivio->pi->text(), FormatImporto(false, s.totale - s.imposta));
    }
};

TEST_P(Filtri, TotalsAgreeWithAnIndependentSumOfTheSameRows)
{
    TFArchivioBrowser &a = *archivio;
    ASSERT_NE(a.CCliente, nullptr);
    ASSERT_NE(a.ENumFat, nullptr);
    // Shown: the current year, no supplier, no number.
    EXPECT_EQ(a.cdata->currentIndex(), 1);
    {
        SCOPED_TRACE("anno corrente");
        confronta(-1, {}, QStringLiteral("20260101"), QStringLiteral("20261231"), false);
    }
    a.cdata->setCurrentIndex(0);
    {
        SCOPED_TRACE("qualsiasi");
        confronta(-1, {}, {}, {}, false);
        // Two empty lists would agree as well, so some rows must really be there.
        EXPECT_GT(a.TTable.recordCount(), 10);
    }
    // findText() gives -1 when the name is missing, and the supplier has to come after the first
    // entry of the list.
    const int fornitore = a.CCliente->findText(QStringLiteral("CORTI & FIGLI"));
    ASSERT_GT(fornitore, 0);
    a.CCliente->setCurrentIndex(fornitore);
    EXPECT_TRUE(a.bclear->isEnabled());
    {
        SCOPED_TRACE("fornitore");
        confronta(3, {}, {}, {}, false);
    }
    const QString numero = GetParam().numeroTesto ? QStringLiteral("O'K") : QStringLiteral("3");
    a.ENumFat->setText(numero);
    {
        SCOPED_TRACE("fornitore e numero");
        confronta(3, numero, {}, {}, false);
    }
    // Clears the supplier only: the number stays in its box and goes on filtering.
    a.bclearClick();
    {
        SCOPED_TRACE("numero");
        confronta(-1, numero, {}, {}, false);
        EXPECT_GT(a.TTable.recordCount(), 0);
    }
    // 12 is valid for both kinds of column, as one of the four texts in NUMERO and as a value of
    // NUMFAT.
    a.ENumFat->setText(QStringLiteral("12"));
    {
        SCOPED_TRACE("numero 12");
        confronta(-1, QStringLiteral("12"), {}, {}, false);
    }
    a.ENumFat->clear();
    a.cdata->setCurrentIndex(2);
    {
        SCOPED_TRACE("mese corrente");
        confronta(-1, {}, QStringLiteral("20260301"), QStringLiteral("20260331"), false);
    }
    // Both dates are filled in before the choice that uses them. The range crosses the end of the
    // year, so the comparison must take the whole date.
    a.dal->setText(QStringLiteral("15/02/2025"));
    a.al->setText(QStringLiteral("10/06/2026"));
    a.cdata->setCurrentIndex(3);
    {
        SCOPED_TRACE("dal al");
        confronta(-1, {}, QStringLiteral("20250215"), QStringLiteral("20260610"), false);
    }
    // The box is added to the date range already set, so both conditions must hold together.
    // Archives without a condition must not have the box at all.
    if (*GetParam().casella) {
        ASSERT_NE(a.cnp, nullptr);
        a.cnp->setChecked(true);
        SCOPED_TRACE("casella");
        confronta(-1, {}, QStringLiteral("20250215"), QStringLiteral("20260610"), true);
    } else {
        EXPECT_EQ(a.cnp, nullptr);
    }
}

// The name of each case ends the test's name, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Archivi, Filtri, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

} // namespace
