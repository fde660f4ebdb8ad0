// The under-stock list filled again after the articles changed: in a process ended at each write
// step, the next start finds SSCORTA wholly the old list or wholly the new one.
#include "TabellaUccisa.h"
#include "TempFolder.h"
#include "articles/ArchivioArticoli.h"

namespace {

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
    // Code and least stock of each row.
    riscrittaAdOgniPasso(
        cartella.path(), {QStringLiteral("SSCORTA"), {QStringLiteral("CODICE"), QStringLiteral("SCORTA")}},
        [](db::Database &base) { EXPECT_TRUE(riempi(base)); }, QStringLiteral("SottoscortaKillChild.Riempi"),
        [](const QStringList &prima, const QStringList &dopo) {
            ASSERT_EQ(prima.size(), 5);
            ASSERT_EQ(dopo.size(), 5);
        });
}

// The child: the same fill, the process ended at its step.
class SottoscortaKillChild : public FiglioUcciso {};

TEST_F(SottoscortaKillChild, Riempi)
{
    db::Database base(programma + QStringLiteral("DATI"));
    salvaAlPasso([&] { return riempi(base); }, QStringLiteral("the list was not filled"));
}
