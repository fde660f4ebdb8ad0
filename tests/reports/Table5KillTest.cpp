// The statistics' work table filled again with other sums: in a process ended at each write step,
// the next start finds TABLE5 wholly the old rows or wholly the new ones, never a table to repair.
#include "PassiUccisi.h"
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

// TABLE5 as the next start reads it: article and quantity of each row.
QStringList righeTable5(const QString &programma)
{
    db::Database base(programma + QStringLiteral("DATI"));
    db::Table t(&base, QStringLiteral("TABLE5"));
    t.open();
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t["ARTICOLO"].asString() + QLatin1Char('|') + t["QUANTITA"].asString();
    return out;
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
    const QString programma = cartella.path();
    const Snapshot prima = statoArchivio(programma);
    const QStringList righePrima = righeTable5(programma);
    ASSERT_EQ(righePrima.size(), 5);
    const Misura m = misuraSalvataggio(programma, [](db::Database &base) { CaricaTable5(base, somme(3)); });
    const QStringList righeDopo = righeTable5(m.cartella());
    ASSERT_EQ(righeDopo.size(), 5);
    ASSERT_NE(righeDopo, righePrima);
    ASSERT_GE(m.passi, 2);
    interoPrimaODopo(uccidiAOgniPasso(programma, m.passi, QStringLiteral("Table5KillChild.Carica")), m.passi,
                     prima, m.dopo, [&](const QString &cartella, bool salvato) {
                         EXPECT_EQ(righeTable5(cartella), salvato ? righeDopo : righePrima);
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
