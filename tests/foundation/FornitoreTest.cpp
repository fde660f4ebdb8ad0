// The supplier card driven through its controls: new code from the customers' counter, the town
// list with a numeric postcode, Annulla, modify, and what FORNITOR holds after.
#include "FormInput.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "foundation/shared/Counters.h"
#include "foundation/cards/Fornitor.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "platform/DBMemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// Drives the supplier card as a user would: the global FFornitore is prepared for a new or an
// existing code, shown, filled through its own controls and then saved or cancelled by calling its
// click handlers. What was kept is checked in two places, the card's codice() and nome() after it
// closes, and the FORNITOR table or file. A new supplier's code comes from the CLIENTI counter, so
// several checks read that counter as well. Expected error boxes are announced to `dialogs` before
// the step that raises them.
class FornitoreTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        makeConfig();
        FFornitore = new TFFornitore;
    }
    void TearDown() override
    {
        // Deleted before the base fixture is torn down, the reverse of the order in SetUp.
        delete FFornitore;
        FFornitore = nullptr;
        StartupFixture::TearDown();
    }
    bool open(bool nuovo, int codice = 0)
    {
        // A refused Prepara ends here, so the card is never shown for a code that does not exist.
        if (!FFornitore->Prepara(nuovo ? ContoDaAprire::Nuovo() : ContoDaAprire::Esistente(codice)))
            return false;
        FFornitore->show();
        FFornitore->activateWindow();
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning bool cannot do. A window that stays inactive is recorded as a failure, but the
        // test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(FFornitore));
        return true;
    }
    int rows()
    {
        // A table object of its own, so the count does not depend on the card's state.
        db::Table t(&FDB->Database, "FORNITOR");
        t.open();
        return t.recordCount();
    }
};

TEST_F(FornitoreTest, NewSupplierTakesTheSharedCounterAndReadsBack)
{
    SetCounter(FDB->Database, "CLIENTI", 41); // customers took the codes up to 41
    ASSERT_TRUE(open(true));
    EXPECT_EQ(FFornitore->windowTitle(), "Nuovo Fornitore");
    // Salva stays disabled until the card has a name; typing one is what enables it below.
    EXPECT_FALSE(FFornitore->BSalva->isEnabled());
    type(FFornitore->DbNome, "Distillerie Nardò & C. €");
    EXPECT_TRUE(FFornitore->BSalva->isEnabled());
    const int i = FFornitore->dbcitt1->findText("ACCUMOLI");
    ASSERT_GE(i, 0);
    FFornitore->dbcitt1->setCurrentIndex(i);
    // setCurrentIndex alone does not send activated, which Qt keeps for a choice made by the user.
    // Without this emit the province and the postcode would not be filled in.
    emit FFornitore->dbcitt1->activated(i);
    EXPECT_EQ(FFornitore->dbprov->text(), "RI");
    EXPECT_EQ(FFornitore->DBCap->text(), "2011"); // a number: the leading zero is not kept
    type(FFornitore->dbavere, "-150,5");
    FFornitore->DBNote->setPlainText("Ritiro il lunedì\nIBAN già comunicato");
    FFornitore->BSalvaClick();
    EXPECT_FALSE(FFornitore->isVisible());
    EXPECT_EQ(FFornitore->codice(), 42);
    EXPECT_EQ(FFornitore->nome(), "Distillerie Nardò & C. €");
    // The counter stood at 41 and saving took 42, so the next code handed out is 43.
    EXPECT_EQ(NextCounter(FDB->Database, "CLIENTI", 0), 43);

    // Read from the file itself, past the card and its controls. The amount typed with a comma is
    // a true number there, and the note's line break has become CR LF.
    const QJsonArray r = readDbf(dir.dati() + "/FORNITOR.DBF");
    ASSERT_EQ(r.size(), 1);
    const QJsonObject f = r.at(0).toObject();
    EXPECT_EQ(f["NOME"].toString(), "Distillerie Nardò & C. €");
    EXPECT_EQ(f["CODICE"].toDouble(), 42);
    EXPECT_EQ(f["CITTA"].toString(), "ACCUMOLI");
    EXPECT_EQ(f["PROV"].toString(), "RI");
    EXPECT_EQ(f["CAP"].toDouble(), 2011);
    EXPECT_DOUBLE_EQ(f["AVERE"].toDouble(), -150.5);
    EXPECT_EQ(f["NOTE"].toString(), "Ritiro il lunedì\r\nIBAN già comunicato");
}

TEST_F(FornitoreTest, AnnullaOnANewSupplierLeavesNothing)
{
    ASSERT_TRUE(open(true));
    type(FFornitore->DbNome, "Mai salvato");
    FFornitore->SpeedButton4Click();
    EXPECT_TRUE(FFornitore->nome().isEmpty());
    EXPECT_EQ(rows(), 0);
    // The first code is still free: cancelling must not use up a number of the shared counter.
    EXPECT_EQ(NextCounter(FDB->Database, "CLIENTI", 0), 1);
}

TEST_F(FornitoreTest, ModifyAndMissingCode)
{
    ASSERT_TRUE(open(true));
    type(FFornitore->DbNome, "Primo");
    FFornitore->BSalvaClick();
    const int code = FFornitore->codice();

    // The same card object is prepared a second time, so nothing of the earlier session may remain
    // in it.
    ASSERT_TRUE(open(false, code));
    EXPECT_EQ(FFornitore->windowTitle(), "Modifica Fornitore");
    EXPECT_TRUE(FFornitore->BSalva->isEnabled());
    EXPECT_EQ(FFornitore->DbNome->text(), "Primo");
    type(FFornitore->DbNome, "Primo Rinominato");
    FFornitore->BSalvaClick();
    EXPECT_EQ(FFornitore->codice(), code);
    EXPECT_EQ(FFornitore->nome(), "Primo Rinominato");
    // Still one row: saving a modification rewrites the record instead of adding another.
    EXPECT_EQ(rows(), 1);

    dialogs.expectError("Fornitore inesistente!");
    EXPECT_FALSE(open(false, 999));
    // The name saved just before was "Primo Rinominato"; a failed Prepara must not leave it to be
    // read as the result.
    EXPECT_TRUE(FFornitore->nome().isEmpty());
}

TEST_F(FornitoreTest, TownListSwitchedOffAndPostcodeThatDoesNotFit)
{
    // Checked means the town list is off. It is set before the card opens, and the plain town
    // field then takes the combo's place.
    FConfig->ccomuni->setChecked(true);
    ASSERT_TRUE(open(true));
    EXPECT_FALSE(FFornitore->TLocalita.active());
    EXPECT_FALSE(FFornitore->dbcitt1->isVisibleTo(FFornitore));
    EXPECT_TRUE(FFornitore->DBCitta->isVisibleTo(FFornitore));
    type(FFornitore->DbNome, "Grossista");
    type(FFornitore->DBCitta, "Frazione Località");
    dialogs.expectError("C.A.P.: valore non ammesso");
    type(FFornitore->DBCap, "123456");
    // Sent by hand because the focus does not leave the field here. The refused value is emptied,
    // not cut to fit, and a postcode of five digits is accepted afterwards.
    emit FFornitore->DBCap->editingFinished();
    EXPECT_EQ(FFornitore->DBCap->text(), "");
    type(FFornitore->DBCap, "20100");
    FFornitore->BSalvaClick();
    const QJsonObject f = readDbf(dir.dati() + "/FORNITOR.DBF").at(0).toObject();
    EXPECT_EQ(f["CITTA"].toString(), "Frazione Località");
    EXPECT_EQ(f["CAP"].toDouble(), 20100);
}

// The card fits the 800 x 600 screen with every field whole.
TEST_F(FornitoreTest, CardFitsASmallScreen)
{
    ASSERT_TRUE(open(true));
    // Lets the pending layout events run, so that the heights measured below are the final ones.
    QApplication::processEvents();
    EXPECT_LE(FFornitore->height(), 580);
    for (QWidget *w : FFornitore->findChildren<QWidget *>()) {
        if (w->isVisible() && qobject_cast<QLineEdit *>(w)) {
            // A field squeezed below its minimum hint would cut its text, even though the card as
            // a whole fits.
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
        }
    }
}
