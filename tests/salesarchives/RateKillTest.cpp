// The instalment list rebuilt over an earlier list, each row written over the old one in its
// place: in a process ended at each write step, the next start finds TABLE3 wholly the old list or
// wholly the new one, never a table to repair.
#include "TabellaUccisa.h"
#include "TempFolder.h"
#include "salesarchives/rate/Rate.h"

#include <QDate>
#include <QTemporaryDir>

#include <functional>
#include <string>

namespace {

// `quante` invoices of two instalments each, with `nota` on every instalment: the invoices there
// first are written over where `cambia` says so (every one without it), the others added.
void fattureConNota(db::Database &base, const QString &nota, int quante = 3,
                    const std::function<bool(int)> &cambia = {})
{
    db::Table t(&base, QStringLiteral("VENDITE"));
    t.open();
    const int esistenti = t.recordCount();
    if (esistenti > 0)
        t.first();
    for (int i = 0; i < quante; ++i) {
        const bool nuova = i >= esistenti;
        if (!nuova && cambia && !cambia(i)) {
            t.next();
            continue;
        }
        if (nuova)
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
            t.fieldByName(QStringLiteral("DRATA%1").arg(k)).setDate(QDate(2026, 1 + k, 10).addDays(i % 300));
            t.fieldByName(QStringLiteral("NRATA%1").arg(k)).setString(nota);
        }
        t.post();
        if (!nuova)
            t.next();
    }
}

// TABLE3 and what its rows are read by: invoice, instalment and note.
const TabellaRiscritta kRate{QStringLiteral("TABLE3"),
                             {QStringLiteral("NUMERO"), QStringLiteral("NUMRATA"), QStringLiteral("NOTE")}};

// The rows TABLE3 is expected to hold: two instalments of each of `quante` invoices, the note of
// invoice i given by `nota(i)`.
QStringList righeAttese(int quante, const std::function<QString(int)> &nota)
{
    QStringList out;
    for (int i = 0; i < quante; ++i)
        for (int k = 1; k <= 2; ++k)
            out << QStringLiteral("%1|%2/2|%3").arg(i + 1).arg(k).arg(nota(i));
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
    riscrittaAdOgniPasso(
        cartella.path(), kRate, [](db::Database &base) { EXPECT_TRUE(BuildRate(base, true).isEmpty()); },
        QStringLiteral("RateKillChild.Rebuild"),
        [](const QStringList &prima, const QStringList &dopo) {
            ASSERT_EQ(prima.size(), 6);
            for (const QString &r : prima)
                ASSERT_TRUE(r.endsWith(QLatin1String("|vecchia"))) << r.toStdString();
            ASSERT_EQ(dopo.size(), 6);
            for (const QString &r : dopo)
                ASSERT_TRUE(r.endsWith(QLatin1String("|nuova"))) << r.toStdString();
        });
}

// A list of more rows than the engine holds in one block of memory (16,384), 16,500, made again
// with new notes on a few invoices, two of them on either side of the block's end, and ten
// invoices added: the rows in place written over where they changed, the new ones after them.
// Ended at each write step, the next start finds the old list or the new one whole; interrupted
// at each step inside the program, the list is the old one in the file and in the program alike,
// and the same rebuild then makes the new one.
static bool cambiata(int i)
{
    return i == 0 || i == 4000 || i == 8191 || i == 8192 || i == 8249;
}

class RateKillGrande : public ::testing::Test {
  protected:
    void SetUp() override
    {
        db::Database base(cartella.dati());
        fattureConNota(base, QStringLiteral("vecchia"), 8250);
        ASSERT_TRUE(BuildRate(base, true).isEmpty());
        fattureConNota(base, QStringLiteral("nuova"), 8260, cambiata);
    }

    TempFolder cartella{true};
    const QStringList prima = righeAttese(8250, [](int) { return QStringLiteral("vecchia"); });
    const QStringList dopo = righeAttese(8260, [](int i) {
        return i >= 8250 || cambiata(i) ? QStringLiteral("nuova") : QStringLiteral("vecchia");
    });
};

TEST_F(RateKillGrande, EndedAtAnyStepTheListOfManyBlocksIsTheOldOneOrTheNewOne)
{
    ASSERT_GT(db::DbfFile::open(cartella.dati() + QStringLiteral("/TABLE3.DBF"), true)->recordCount(),
              16384u);
    riscrittaAdOgniPasso(
        cartella.path(), kRate, [](db::Database &base) { EXPECT_TRUE(BuildRate(base, true).isEmpty()); },
        QStringLiteral("RateKillChild.Rebuild"),
        [&](const QStringList &righePrima, const QStringList &righeDopo) {
            ASSERT_EQ(righePrima, prima);
            ASSERT_EQ(righeDopo, dopo);
        });
}

TEST_F(RateKillGrande, InterruptedAtAnyStepTheListOfManyBlocksStaysTheOldOne)
{
    const QString programma = cartella.path();
    const Snapshot statoPrima = statoArchivio(programma);
    const long passi = misuraSalvataggio(programma, [](db::Database &base) { BuildRate(base, true); }).passi;
    ASSERT_GE(passi, 2);
    for (long passo = 1; passo <= passi; ++passo) {
        SCOPED_TRACE("step " + std::to_string(passo));
        QTemporaryDir copia;
        const QString qui = copia.path() + QStringLiteral("/");
        copiaProgramma(programma, qui);
        db::Database base(qui + QStringLiteral("DATI"));
        db::faults::arm(passo, db::faults::Mode::Throw);
        EXPECT_THROW(BuildRate(base, true), db::DbError);
        db::faults::disarm();
        EXPECT_TRUE(same(statoArchivio(qui), statoPrima));
        // What the program holds of the table, read through the same connection.
        EXPECT_EQ(kRate.righe(base), prima);
        EXPECT_TRUE(BuildRate(base, true).isEmpty());
        base.close();
        EXPECT_EQ(kRate.righe(qui), dopo);
    }
}

// The child: the same rebuild, the process ended at its step.
class RateKillChild : public FiglioUcciso {};

TEST_F(RateKillChild, Rebuild)
{
    db::Database base(programma + QStringLiteral("DATI"));
    salvaAlPasso([&] { return BuildRate(base, true).isEmpty(); }, QStringLiteral("the list reported errors"));
}
