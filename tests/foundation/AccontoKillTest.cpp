// A new down payment typed in its dialog and saved ("Acconti" -> "Nuovo" -> amount -> "Salva"):
// in a process ended at each write step, the next start finds it stored with its number or not
// at all, never a number drawn for a row that is missing, never a table to repair; and a failure
// at any step leaves the archive as it was and the dialog open with what was typed, to be saved
// again.
#include "FormInput.h"
#include "PassiUccisi.h"
#include "TempFolder.h"
#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/Counters.h"
#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "sales/payment/Acconti.h"

#include <QLineEdit>
#include <QPushButton>

#include <unistd.h>

namespace {

// The dialog as "Nuovo" of a customer's down payments shows it, the amount typed.
void apri(TFAcconto &form)
{
    ASSERT_TRUE(form.FormActivate({0, QStringLiteral("Bianchi Mario"), QStringLiteral("41"), true}));
    QLineEdit *importo = form.findChild<QLineEdit *>(QStringLiteral("EAcconto"));
    ASSERT_NE(importo, nullptr);
    pressKeys(importo, QStringLiteral("150,5"));
}

void salva(TFAcconto &form)
{
    form.findChild<QPushButton *>(QStringLiteral("BSalva"))->click();
}

class AccontoKill : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dialoghi.install();
        db::Database base(cartella.dati());
        SaveAcconto(base, 0, 7, 80, QStringLiteral("Verdi"), QStringLiteral("Contanti"),
                    QStringLiteral("01/03/2024"), true, false);
    }
    // The rows of ACCONTI and the ACCONTI counter, as the next start reads them.
    QStringList stato(const QString &programma)
    {
        db::Database base(programma + QStringLiteral("DATI"));
        db::Table t(&base, QStringLiteral("ACCONTI"), QStringLiteral("NUMREG"));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t["NUMREG"].asString() + QLatin1Char('|') + t["CLIENTE"].asString() + QLatin1Char('|') +
                       t["ACCONTO"].asString() + QLatin1Char('|') + t["MYDATA"].asString();
        out << QStringLiteral("contatore %1").arg(NextCounter(base, QStringLiteral("ACCONTI"), 0) - 1);
        return out;
    }

    TempFolder cartella{true};
    plat::Clock::Fixed orologio{QDateTime(QDate(2024, 3, 10), QTime(9, 30))};
    plat::ScriptedDialogs dialoghi{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

class AccontoKillChild : public FiglioUcciso {
  protected:
    plat::Clock::Fixed orologio{QDateTime(QDate(2024, 3, 10), QTime(9, 30))};
};

} // namespace

TEST_F(AccontoKill, EndedAtAnyStepTheNewPaymentIsStoredWithItsNumberOrNotAtAll)
{
    const QString programma = cartella.path();
    const Snapshot prima = statoArchivio(programma);
    const QStringList righePrima = stato(programma);
    const Misura m = misuraSalvataggio(programma, [](db::Database &base) {
        TFAcconto form(&base);
        apri(form);
        salva(form);
        EXPECT_TRUE(form.Salvato);
    });
    const QStringList righeDopo = stato(m.cartella());
    ASSERT_EQ(righeDopo, (QStringList{"1|Verdi|80|20240301", "2|Bianchi Mario|150,5|20240310", "contatore 2"}));
    ASSERT_GE(m.passi, 4);
    interoPrimaODopo(uccidiAOgniPasso(programma, m.passi, QStringLiteral("AccontoKillChild.Salva")), m.passi, prima,
                     m.dopo, [&](const QString &cartella, bool salvato) {
                         EXPECT_EQ(stato(cartella), salvato ? righeDopo : righePrima);
                     });
}

TEST_F(AccontoKillChild, Salva)
{
    db::Database base(programma + QStringLiteral("DATI"));
    TFAcconto form(&base);
    apri(form);
    salvaAlPasso(
        [&] {
            salva(form);
            return form.Salvato;
        },
        QStringLiteral("the payment was not saved"));
}

TEST_F(AccontoKill, AFailureAtAnyStepKeepsTheDialogOpenToSaveAgain)
{
    const QString programma = cartella.path();
    QTemporaryDir originale;
    copiaProgramma(programma, originale.path());
    const Snapshot prima = statoArchivio(programma);
    long passi = 0;
    {
        db::Database base(cartella.dati());
        TFAcconto form(&base);
        apri(form);
        passi = contaPassi([&] { salva(form); });
        ASSERT_TRUE(form.Salvato);
    }
    const QStringList righeDopo = stato(programma);
    ASSERT_GE(passi, 4);

    for (long k = 1; k <= passi; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        copiaProgramma(originale.path(), programma);
        db::Database base(cartella.dati());
        TFAcconto form(&base);
        apri(form);
        dialoghi.expectError();
        db::faults::arm(k, db::faults::Mode::Throw);
        salva(form);
        db::faults::disarm();
        EXPECT_EQ(dialoghi.pending(), 0);
        EXPECT_FALSE(form.Salvato);
        EXPECT_EQ(form.numReg(), 0);
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("EAcconto"))->text(), QStringLiteral("150,5"));
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("ECommento"))->text(),
                  QStringLiteral("Contanti"));
        EXPECT_TRUE(same(statoArchivio(programma), prima));
        // Saved again: the same row, with the number the failed save did not take.
        salva(form);
        EXPECT_TRUE(form.Salvato);
        EXPECT_EQ(form.numReg(), 2);
        EXPECT_EQ(stato(programma), righeDopo);
    }
}
