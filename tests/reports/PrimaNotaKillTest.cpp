// The cash journal rebuilt, and a manual entry stored, in a process ended at each of their write
// steps: the next start finds the journal of the last build or of the new one, the manual journal
// without or with the entry, never a table emptied halfway or one to repair.
#include "PassiUccisi.h"
#include "ReportsFixture.h"
#include "platform/CampoData.h"
#include "reports/primanota/CostruisciPrimaNota.h"
#include "reports/primanota/Inout.h"
#include "reports/primanota/Notam.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

namespace {

const QString kDa = QStringLiteral("01/06/2026");
const QString kAl = QStringLiteral("15/06/2026");

// "&Entrata" in the cash journal of June: the entry dialog typed and saved.
void nuovaEntrata(db::Database &base)
{
    FInOut = new TFInOut;
    FNotaM = new TFNotaM(&base);
    FNotaM->Tabella = QStringLiteral("BANK0");
    FNotaM->dal->setText(kDa);
    FNotaM->al->setText(kAl);
    FNotaM->FormActivate();
    QTimer::singleShot(0, [] {
        FInOut->EData->setText(QStringLiteral("12/06/2026"));
        FInOut->EImporto->setText(QStringLiteral("75,50"));
        FInOut->EDescrizione->setText(QStringLiteral("Incasso manuale"));
        FInOut->BSalva->click();
    });
    FNotaM->be->click();
    FNotaM->BUscitaClick();
    delete FNotaM;
    FNotaM = nullptr;
    delete FInOut;
    FInOut = nullptr;
}

class PrimaNotaKill : public ReportsFixture {
  protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        for (int i = 1; i <= 6; ++i)
            riga(QStringLiteral("BANK0"),
                 {{"DESCRIZION", QStringLiteral("Incasso %1").arg(i)},
                  {"DATA", QStringLiteral("%1/06/2026").arg(i, 2, 10, QLatin1Char('0'))},
                  {"MYDATA", QStringLiteral("202606%1").arg(i, 2, 10, QLatin1Char('0'))},
                  {"IMPORTOI", 10.0 * i}});
        riga(QStringLiteral("BANK1"), {{"DESCRIZION", QStringLiteral("Versamento")},
                                       {"DATA", QStringLiteral("20/05/2026")},
                                       {"MYDATA", QStringLiteral("20260520")},
                                       {"IMPORTOI", 500.0}});
        // The journal of an earlier period, which the build replaces.
        ASSERT_TRUE(
            BuildPrimaNota(FDB->Database, QStringLiteral("01/05/2026"), QStringLiteral("31/05/2026"), false)
                .costruita);
    }
    QStringList primaNota(const QString &programma)
    {
        db::Database base(programma + QStringLiteral("DATI"));
        db::Table t(&base, QStringLiteral("PRIMANOT"));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t["DESCRIZION"].asString();
        return out;
    }
};

class PrimaNotaKillChild : public FiglioUcciso {};

} // namespace

TEST_F(PrimaNotaKill, ABuildEndedAtAnyStepLeavesTheLastJournalOrTheNewOne)
{
    const QString programma = dir.path();
    FDB->Database.close();
    const Snapshot prima = statoArchivio(programma);
    const QStringList righePrima = primaNota(programma);
    const Misura m = misuraSalvataggio(
        programma, [](db::Database &base) { ASSERT_TRUE(BuildPrimaNota(base, kDa, kAl, false).costruita); });
    const QStringList righeDopo = primaNota(m.cartella());
    ASSERT_NE(righeDopo, righePrima);
    ASSERT_GE(m.passi, 4);
    interoPrimaODopo(uccidiAOgniPasso(programma, m.passi, QStringLiteral("PrimaNotaKillChild.Build")), m.passi,
                     prima, m.dopo, [&](const QString &cartella, bool nuova) {
                         EXPECT_EQ(primaNota(cartella), nuova ? righeDopo : righePrima);
                     });
}

TEST_F(PrimaNotaKillChild, Build)
{
    db::Database base(programma + QStringLiteral("DATI"));
    salvaAlPasso([&] { return BuildPrimaNota(base, kDa, kAl, false).costruita; },
                 QStringLiteral("the journal was not built"));
}

// "Nuova Entrata" in the cash journal, typed and saved in the entry dialog.
TEST_F(PrimaNotaKill, AManualEntryEndedAtAnyStepIsStoredWholeOrNotAtAll)
{
    const QString programma = dir.path();
    FDB->Database.close();
    const Snapshot prima = statoArchivio(programma);
    const Misura m = misuraSalvataggio(programma, [](db::Database &base) { nuovaEntrata(base); });
    ASSERT_FALSE(same(m.dopo, prima));
    ASSERT_GE(m.passi, 3);
    interoPrimaODopo(uccidiAOgniPasso(programma, m.passi, QStringLiteral("PrimaNotaKillChild.Entrata")), m.passi,
                     prima, m.dopo);
}

TEST_F(PrimaNotaKillChild, Entrata)
{
    db::Database base(programma + QStringLiteral("DATI"));
    salvaAlPasso([&] {
        nuovaEntrata(base);
        return true;
    });
}
