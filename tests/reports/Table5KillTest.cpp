// The statistics' work table filled again with other sums: in a process ended at each write step,
// the next start finds TABLE5 wholly the old rows or wholly the new ones, never a table to repair.
#include "TabellaUccisa.h"
#include "TempFolder.h"
#include "reports/statistiche/Statistiche.h"

namespace {

// Articles 1..5 sold `quanto` each.
SommeArticoli somme(double quanto)
{
    SommeArticoli s;
    for (int n = 1; n <= 5; ++n) {
        s.quantita[size_t(n)] = quanto;
        s.importo[size_t(n)] = 10 * quanto;
        s.utile[size_t(n)] = quanto;
    }
    return s;
}

class Table5Kill : public ::testing::Test {
  protected:
    void SetUp() override
    {
        db::Database base(cartella.dati());
        db::Table art(&base, QStringLiteral("ARTICOLI"));
        art.open();
        for (int n = 1; n <= 5; ++n) {
            art.append();
            art["CODICE"].setString(QString::number(n));
            art["DESCRIZION"].setString(QStringLiteral("ARTICOLO %1").arg(n));
            art["IVA"].setFloat(22);
            art.post();
        }
        art.close();
        CaricaTable5(base, somme(1));
    }

    TempFolder cartella{true};
};

} // namespace

TEST_F(Table5Kill, EndedAtAnyStepTheTableHoldsTheOldRowsOrTheNewOnes)
{
    // Article and quantity of each row.
    riscrittaAdOgniPasso(
        cartella.path(), {QStringLiteral("TABLE5"), {QStringLiteral("ARTICOLO"), QStringLiteral("QUANTITA")}},
        [](db::Database &base) { CaricaTable5(base, somme(3)); }, QStringLiteral("Table5KillChild.Carica"),
        [](const QStringList &prima, const QStringList &dopo) {
            ASSERT_EQ(prima.size(), 5);
            ASSERT_EQ(dopo.size(), 5);
        });
}

// The child: the same filling, the process ended at its step.
class Table5KillChild : public FiglioUcciso {};

TEST_F(Table5KillChild, Carica)
{
    db::Database base(programma + QStringLiteral("DATI"));
    salvaAlPasso([&] {
        CaricaTable5(base, somme(3));
        return true;
    });
}
