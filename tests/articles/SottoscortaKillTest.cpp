// The under-stock list filled again after the articles changed: in a process ended at each write
// step, the next start finds SSCORTA wholly the old list or wholly the new one.
#include "PassiUccisi.h"
#include "TempFolder.h"
#include "articles/ArchivioArticoli.h"

namespace {

// SSCORTA as the next start reads it: code and least stock of each row.
QStringList righeScorta(const QString &programma)
{
    db::Database base(programma + QStringLiteral("DATI"));
    db::Table t(&base, QStringLiteral("SSCORTA"));
    t.open();
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t["CODICE"].asString() + QLatin1Char('|') + t["SCORTA"].asString();
    return out;
}

bool riempi(db::Database &base)
{
    db::Table art(&base, QStringLiteral("ARTICOLI"));
    art.open();
    return RiempiSottoscorta(base, art);
}

class SottoscortaKill : public ::testing::Test {
  protected:
    void SetUp() override
    {
        db::Database base(cartella.dati());
        {
            db::Table art(&base, QStringLiteral("ARTICOLI"));
            art.open();
            for (int n = 1; n <= 5; ++n) {
                art.append();
                art["CODICE"].setString(QString::number(n));
                art["DESCRIZION"].setString(QStringLiteral("ARTICOLO %1").arg(n));
                art["SCORTA"].setFloat(n);
                art.post();
            }
        }
        ASSERT_TRUE(riempi(base));
        // Every least stock raised: the next fill writes other rows.
        db::Table art(&base, QStringLiteral("ARTICOLI"));
        art.open();
        for (art.first(); !art.eof(); art.next()) {
            art.edit();
            art["SCORTA"].setFloat(art["SCORTA"].asFloat() + 10);
            art.post();
        }
    }

    TempFolder cartella{true};
};

} // namespace

TEST_F(SottoscortaKill, EndedAtAnyStepTheListIsTheOldOneOrTheNewOne)
{
    const QString programma = cartella.path();
    const Snapshot prima = statoArchivio(programma);
    const QStringList righePrima = righeScorta(programma);
    ASSERT_EQ(righePrima.size(), 5);
    const Misura m = misuraSalvataggio(programma, [](db::Database &base) { EXPECT_TRUE(riempi(base)); });
    const QStringList righeDopo = righeScorta(m.cartella());
    ASSERT_EQ(righeDopo.size(), 5);
    ASSERT_NE(righeDopo, righePrima);
    ASSERT_GE(m.passi, 2);
    interoPrimaODopo(uccidiAOgniPasso(programma, m.passi, QStringLiteral("SottoscortaKillChild.Riempi")), m.passi,
                     prima, m.dopo, [&](const QString &cartella, bool salvato) {
                         EXPECT_EQ(righeScorta(cartella), salvato ? righeDopo : righePrima);
                     });
}

// The child: the same fill, the process ended at its step.
class SottoscortaKillChild : public FiglioUcciso {};

TEST_F(SottoscortaKillChild, Riempi)
{
    db::Database base(programma + QStringLiteral("DATI"));
    salvaAlPasso([&] { return riempi(base); }, QStringLiteral("the list was not filled"));
}
