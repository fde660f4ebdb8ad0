// The down-payment dialog driven by its component names, on fresh tables.
#include "FormInput.h"
#include "TempFolder.h"
#include "db/Table.h"
#include "foundation/shared/AccontiRoutines.h"
#include "platform/Clock.h"
#include "platform/DBCheckBox.h"
#include "platform/ScriptedDialogs.h"
#include "sales/payment/Acconti.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Each test gets an empty folder, a database on it, a fixed clock and scripted dialogs, then
// drives the real form and reads the outcome back from the table.
class AccontoDialogTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dialoghi.install();
        base.open();
        form = std::make_unique<TFAcconto>(&base);
    }
    // The form holds a pointer to the database, so it goes first, while the database and the
    // dialogs still exist.
    void TearDown() override { form.reset(); }

    template <class T> T *w(const char *nome)
    {
        T *c = form->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    // Types as a user does: the field gets the focus and receives the keys.
    void digita(const char *nome, const QString &testo) { pressKeys(w<QLineEdit>(nome), testo); }
    // Empties a field by selecting its text and sending Delete straight to it. Typing adds to the
    // text already there, so a value is replaced only by calling this first.
    void cancella(const char *nome)
    {
        QLineEdit *e = w<QLineEdit>(nome);
        e->selectAll();
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(e, &k);
    }
    // Counts through a new cursor, independent of what the form holds open.
    int righe()
    {
        db::Table t(&base, "ACCONTI");
        t.open();
        return t.recordCount();
    }

    // Declared before the database, which takes its path from this folder and must be destroyed
    // before it.
    TempFolder cartella{true};
    db::Database base{cartella.dati()};
    // The form proposes today's date, so the clock is fixed to make 10/03/2024 a certain result.
    plat::Clock::Fixed orologio{QDateTime(QDate(2024, 3, 10), QTime(9, 30))};
    // A message that no test announced with an expectation fails the test.
    plat::ScriptedDialogs dialoghi{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    std::unique_ptr<TFAcconto> form;
};

TEST_F(AccontoDialogTest, NewPaymentNeedsAnAmountBeforeSaving)
{
    // Number 0 asks for a new payment. The name and "41" end up in CLIENTE and NUMCLI, and the
    // last flag goes to ISCLIENTE and also picks the wording of the bank box.
    ASSERT_TRUE(form->FormActivate({0, "Bianchi Mario", "41", true}));
    EXPECT_EQ(w<QLineEdit>("ECommento")->text(), "Contanti");
    EXPECT_EQ(w<QLineEdit>("EData")->text(), "10/03/2024");
    EXPECT_FALSE(w<plat::DBCheckBox>("CBanca")->isChecked());
    EXPECT_EQ(w<plat::DBCheckBox>("CBanca")->text(), "Versamento in banca");
    EXPECT_FALSE(w<QPushButton>("BSalva")->isEnabled());

    digita("EAcconto", "150,5");
    EXPECT_TRUE(w<QPushButton>("BSalva")->isEnabled());
    cancella("ECommento");
    digita("ECommento", "   ");
    EXPECT_FALSE(w<QPushButton>("BSalva")->isEnabled()); // blanks are no description
    digita("ECommento", "Caparra");
    w<QPushButton>("BSalva")->click();
    EXPECT_TRUE(form->Salvato);
    EXPECT_EQ(form->numReg(), 1);

    double importo = 0;
    QString commento;
    // Starts as true so that the false checked below can only come from the stored row.
    bool banca = true;
    ASSERT_TRUE(LoadAcconto(base, 1, importo, commento, banca));
    EXPECT_EQ(importo, 150.5);
    // The three blanks typed earlier are still in the field when "Caparra" is added, and they are
    // stored untrimmed.
    EXPECT_EQ(commento, "   Caparra");
    EXPECT_FALSE(banca);
    db::Table t(&base, "ACCONTI", "NUMREG");
    t.open();
    ASSERT_TRUE(t.findKey(1));
    EXPECT_EQ(t["NUMCLI"].asString(), "41");
    EXPECT_EQ(t["CLIENTE"].asString(), "Bianchi Mario");
    // The date shown as 10/03/2024 is stored as year, month and day without separators.
    EXPECT_EQ(t["MYDATA"].asString(), "20240310");
    EXPECT_TRUE(t["ISCLIENTE"].asBoolean());
}

TEST_F(AccontoDialogTest, AnnullaStoresNothing)
{
    ASSERT_TRUE(form->FormActivate({0, {}, {}, false}));
    EXPECT_EQ(w<plat::DBCheckBox>("CBanca")->text(), "Prelievo dalla banca");
    // An amount is typed so that there is something to lose when the form is left.
    digita("EAcconto", "10");
    w<QPushButton>("BUscita")->click();
    EXPECT_FALSE(form->Salvato);
    EXPECT_EQ(righe(), 0);
}

TEST_F(AccontoDialogTest, EditingAPaymentUpdatesItsRow)
{
    const int n = SaveAcconto(base, 0, 7, 80, "Verdi", "Contanti", "01/03/2024", true, false);
    // A second payment, numbered n + 1, shows at the end that the edit reached only its own row:
    // 80 becomes 85 and 90 stays.
    SaveAcconto(base, 0, 8, 90, "Neri", "Contanti", "02/03/2024", true, false);
    ASSERT_TRUE(form->FormActivate({n, {}, {}, true}));
    EXPECT_EQ(w<QLineEdit>("EData")->text(), "01/03/2024");
    cancella("EAcconto");
    digita("EAcconto", "85");
    cancella("EData");
    digita("EData", "04/03/2024");
    w<QPushButton>("BSalva")->click();
    EXPECT_TRUE(form->Salvato);
    EXPECT_EQ(righe(), 2);
    double importo = 0;
    QString commento;
    bool banca = false;
    ASSERT_TRUE(LoadAcconto(base, n, importo, commento, banca));
    EXPECT_EQ(importo, 85);
    ASSERT_TRUE(LoadAcconto(base, n + 1, importo, commento, banca));
    EXPECT_EQ(importo, 90);
}

// A payment deleted meanwhile: the dialog reports it and neither opens nor touches another row.
TEST_F(AccontoDialogTest, MissingPaymentIsReportedAndNothingEdited)
{
    // The only row gets number 1, so number 5 is surely missing.
    SaveAcconto(base, 0, 7, 80, "Verdi", "Contanti", "01/03/2024", true, false);
    dialoghi.expectError("Acconto N° 5 non trovato");
    EXPECT_EQ(form->Apri({5, {}, {}, true}), QDialog::Rejected);
    EXPECT_FALSE(form->Salvato);
    EXPECT_FALSE(form->isVisible());
    form->BSalvaClick(); // nothing open, nothing written
    EXPECT_EQ(righe(), 1);
    double importo = 0;
    QString commento;
    bool banca = false;
    ASSERT_TRUE(LoadAcconto(base, 1, importo, commento, banca));
    EXPECT_EQ(importo, 80);
}

TEST_F(AccontoDialogTest, EnterMovesBetweenTheFields)
{
    ASSERT_TRUE(form->FormActivate({}));
    form->show();
    // Qt reports a focus widget only for the active window, and the loop sends its keys to that
    // widget.
    QApplication::setActiveWindow(form.get());
    w<QLineEdit>("ECommento")->setFocus();
    // Starting from ECommento, each Enter goes to the field the previous one reached, and the
    // third closes the circle back at ECommento.
    for (const char *atteso : {"EData", "EAcconto", "ECommento"}) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &k);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), atteso);
    }
    EXPECT_EQ(righe(), 0); // Enter never saves
    form->BUscitaClick();
}

} // namespace
