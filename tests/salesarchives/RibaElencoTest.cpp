// The printed list of a bank-receipt run, printed to PDF and read back by pdftotext against the
// page text it must show.
#include "RibaFixture.h"

#include "salesarchives/riba/Riba.h"

namespace {

class RibaElenco : public RibaFixture {
  protected:
    // Passes "-" as the output name, so pdftotext writes the text to its standard output and no
    // file is left behind. With -layout a label and its amount stay on one line, which the
    // searches for "Numero Ricevute 0" need. A failed exit code is recorded with the tool's error
    // text, and the test goes on with whatever was read.
    QString testoPdf()
    {
        const auto r =
            peers::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                     QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out);
    }
    // Each line without its trailing blanks; blank lines dropped: what the page says, not how
    // far down it says it.
    static QStringList righe(const QString &testo)
    {
        // Form feeds count as trailing blanks because pdftotext ends a page with one, so a line
        // holding nothing else disappears. Leading blanks are kept, so a column that moves still
        // shows as a difference.
        QStringList out;
        for (const QString &l : testo.split(QLatin1Char('\n'))) {
            QString r = l;
            while (r.endsWith(QLatin1Char(' ')) || r.endsWith(QLatin1Char('\f')))
                r.chop(1);
            if (!r.trimmed().isEmpty())
                out << r;
        }
        return out;
    }
};

TEST_F(RibaElenco, ListOfTheReceiptsMatchesItsGoldenText)
{
    scenario();
    setNumeroRiba(7);
    rispondi(dir.file(QStringLiteral("archivio/BANCA.TXT")), QStringLiteral("01/03/2026"), true);
    ASSERT_TRUE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
    const QStringList stampato = righe(testoPdf());
    const QString golden = QStringLiteral(ZEST_SOURCE_DIR "/tests/salesarchives/RibaElenco.golden.txt");
    const QStringList atteso = righe(QString::fromUtf8(readAll(golden)));
    // Two empty lists would compare equal, so an empty golden text has to fail here first.
    ASSERT_FALSE(atteso.isEmpty()) << golden.toStdString();
    EXPECT_EQ(stampato.join(QLatin1Char('\n')).toStdString(), atteso.join(QLatin1Char('\n')).toStdString());
}

TEST_F(RibaElenco, AnEmptyRunPrintsNoReceipts)
{
    rispondi(dir.file(QStringLiteral("archivio/BANCA.TXT")), QStringLiteral("01/03/2026"), true);
    ASSERT_TRUE(EseguiRiba(QStringLiteral("2026"), QStringLiteral("03")));
    const QStringList stampato = righe(testoPdf());
    EXPECT_TRUE(stampato.filter(QStringLiteral("ELENCO RICEVUTE BANCARIE")).size() == 1);
    const QStringList numero = stampato.filter(QStringLiteral("Numero Ricevute"));
    ASSERT_EQ(numero.size(), 1);
    // simplified() folds each run of blanks into one, so the width of the gap between label and
    // value does not matter.
    EXPECT_TRUE(numero[0].simplified().endsWith(QStringLiteral("Numero Ricevute 0")))
        << numero[0].toStdString();
    const QStringList totale = stampato.filter(QStringLiteral("Totale Ricevute"));
    ASSERT_EQ(totale.size(), 1);
    EXPECT_TRUE(totale[0].simplified().endsWith(QStringLiteral("Totale Ricevute 0,00")))
        << totale[0].toStdString();
}

} // namespace
