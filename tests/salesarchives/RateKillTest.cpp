// The instalment list rebuilt over an earlier list, each row written over the old one in its
// place: in a process ended at each write step, the next start finds TABLE3 wholly the old list or
// wholly the new one, never a table to repair.
#include "PassiUccisi.h"
#include "TempFolder.h"
#include "salesarchives/rate/Rate.h"

#include <QDate>

namespace {

// Three invoices of two instalments each, with `nota` on every instalment.
void fattureConNota(db::Database &base, const QString &nota)
{
    db::Table t(&base, QStringLiteral("VENDITE"));
    t.open();
    const bool nuove = t.recordCount() == 0;
    if (!nuove)
        t.first();
    for (int i = 0; i < 3; ++i) {
        if (nuove)
            t.append();
        else
            t.edit();
        t["NUMREG"].setInteger(i + 1);
        t["NUMFAT"].setInteger(i + 1);
        t["TIPO"].setString(QStringLiteral("F"));
        t["DATAFAT"].setString(QStringLiteral("15/01/2026"));
        t["TOTALE"].setFloat(200);
        t["NUMCLI"].setString(QStringLiteral("1"));
        t["CLIENTE"].setString(QStringLiteral("ALFA SRL"));
        t["NUMAGE"].setInteger(7);
        for (int k = 1; k <= 2; ++k) {
            t.fieldByName(QStringLiteral("LRATA%1").arg(k)).setBoolean(true);
            t.fieldByName(QStringLiteral("PRATA%1").arg(k)).setFloat(100);
            t.fieldByName(QStringLiteral("DRATA%1").arg(k)).setDate(QDate(2026, 1 + k, 10 + i));
            t.fieldByName(QStringLiteral("NRATA%1").arg(k)).setString(nota);
        }
        t.post();
        if (!nuove)
            t.next();
    }
}

// The rows of TABLE3 as the next start reads them.
QStringList righeRate(const QString &programma)
{
    db::Database base(programma + QStringLiteral("DATI"));
    db::Table t(&base, QStringLiteral("TABLE3"));
    t.open();
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t["NUMERO"].asString() + QLatin1Char('|') + t["NUMRATA"].asString() + QLatin1Char('|') +
                   t["NOTE"].asString();
    return out;
}

class RateKill : public ::testing::Test {
  protected:
    void SetUp() override
    {
        db::Database base(cartella.dati());
        fattureConNota(base, QStringLiteral("vecchia"));
        ASSERT_TRUE(BuildRate(base, true).isEmpty());
        fattureConNota(base, QStringLiteral("nuova"));
    }

    TempFolder cartella{true};
};

} // namespace

TEST_F(RateKill, EndedAtAnyStepTheListIsTheOldOneOrTheNewOne)
{
    const QString programma = cartella.path();
    const Snapshot prima = statoArchivio(programma);
    const QStringList righePrima = righeRate(programma);
    ASSERT_EQ(righePrima.size(), 6);
    for (const QString &r : righePrima)
        ASSERT_TRUE(r.endsWith(QLatin1String("|vecchia"))) << r.toStdString();
    const Misura m = misuraSalvataggio(
        programma, [](db::Database &base) { EXPECT_TRUE(BuildRate(base, true).isEmpty()); });
    const QStringList righeDopo = righeRate(m.cartella());
    ASSERT_EQ(righeDopo.size(), 6);
    for (const QString &r : righeDopo)
        ASSERT_TRUE(r.endsWith(QLatin1String("|nuova"))) << r.toStdString();
    ASSERT_GE(m.passi, 2);
    interoPrimaODopo(uccidiAOgniPasso(programma, m.passi, QStringLiteral("RateKillChild.Rebuild")), m.passi,
                     prima, m.dopo, [&](const QString &cartella, bool salvato) {
                         EXPECT_EQ(righeRate(cartella), salvato ? righeDopo : righePrima);
                     });
}

// The child: the same rebuild, the process ended at its step.
class RateKillChild : public FiglioUcciso {};

TEST_F(RateKillChild, Rebuild)
{
    db::Database base(programma + QStringLiteral("DATI"));
    salvaAlPasso([&] { return BuildRate(base, true).isEmpty(); }, QStringLiteral("the list reported errors"));
}
