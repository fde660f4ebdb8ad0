/*
 * Drives the article card as a user would and checks three places: the text in its fields, the
 * work row behind them, and the ARTICOLI table after a save, in several tests through dbfread. A
 * test opens the card with Prepara, true for a new article or false for one that ArchiveToWork has
 * already copied into the work table, then types and ends with BSalvaClick or BAnnullaClick.
 * Prices, mark-ups and costs recompute one another during the typing, so the order of the typed
 * fields matters. Expected error messages and dialog answers are queued in dialogs before the
 * action that raises them.
 */
#include "articles/Cartella.h"
#include "FormInput.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "TotaliSchermo.h"
#include "app/Program.h"
#include "articles/CodiciArticolo.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Routines.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/DBImage.h"
#include "platform/DBLookupCombo.h"
#include "platform/DBMemo.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

// Each test gets a fresh folder state, a configuration and one card. DecDet is set to 2 before the
// card is made, since the expected prices are written with two decimals.
class CartellaTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        DecDet = 2;
        makeConfig();
        Fcartella = new TFcartella;
    }
    void TearDown() override
    {
        delete Fcartella;
        Fcartella = nullptr;
        StartupFixture::TearDown();
    }

    plat::DBEdit *edit(const char *name) { return Fcartella->findChild<plat::DBEdit *>(QLatin1String(name)); }
    plat::DBCheckBox *box(const char *name)
    {
        return Fcartella->findChild<plat::DBCheckBox *>(QLatin1String(name));
    }
    // Reads the card's work row rather than the field on screen, so a test can tell a stored value
    // from its formatted text: 66,67 may be shown in both while the price was worked out from more
    // digits.
    double work(const char *column)
    {
        return Fcartella->Tarticolo.fieldByName(QLatin1String(column)).asFloat();
    }
    // A field's text typed over, as the owner does after moving into it.
    static void digita(plat::DBEdit *e, const QString &testo)
    {
        // Selecting everything first makes the keys replace the old text. The card sees each key,
        // so typing 300 passes through 3 and 30, and moving the focus here also leaves the field
        // typed in before.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, testo);
    }
    QString workText(const char *column)
    {
        return Fcartella->Tarticolo.fieldByName(QLatin1String(column)).asString();
    }

    // A new article card with codes filled in, ready to save (a null barcode keeps the card's).
    void newCard(const QString &barcode = QStringLiteral("ABC1"))
    {
        ASSERT_TRUE(Fcartella->Prepara(true));
        // Null and empty differ here: QString() leaves the barcode that Prepara may have put in
        // the work row, while an empty but non-null string would be typed over it.
        if (!barcode.isNull())
            type(edit("BARCODE"), barcode);
        type(edit("DESCRIZION"), QStringLiteral("vite"));
    }

    // One article appended to ARTICOLI directly, as another form (or the handheld import) would.
    void addArticle(int numero, const QString &codeDue, const QString &barcode)
    {
        // CODICE is a text column and NUMREG a number; here both come from the same value, so 50
        // gives "50" and 50.
        addArticle(QString::number(numero), numero, codeDue, barcode);
    }
    // The same with CODICE spelled as given ("0027", " 28", as older archives write it).
    void addArticle(const QString &codice, int numero, const QString &codeDue, const QString &barcode)
    {
        // The ARTICOLI counter is not moved by this row. Tests use that to place an article on a
        // number the card would otherwise give out.
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("CODICE")).setString(codice);
        t.fieldByName(QStringLiteral("NUMREG")).setInteger(numero);
        t.fieldByName(QStringLiteral("CODEDUE")).setString(codeDue);
        t.fieldByName(QStringLiteral("BARCODE")).setString(barcode);
        t.fieldByName(QStringLiteral("DESCRIZION")).setString(QStringLiteral("IMPORTATO"));
        t.post();
    }

    int articles()
    {
        // Opens its own table at each call, so the count comes from the archive and not from the
        // card's state.
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        return t.recordCount();
    }
};

// Worked through for list 1: 100 less 10 % is 90, plus 50 % is 135,00, and with 22 % VAT 164,70.
// List 2 gives 126,00 and 153,72, list 3 gives 117,00 and 142,74.
TEST_F(CartellaTest, MarkupGivesTheListPriceWithAndWithoutVat)
{
    struct Case {
        int list;
        QString markup;
        bool vat;
        double price;
    };
    // Purchase 100, discount 10, VAT 22: cost 90.
    const Case cases[] = {{1, "50", true, 164.70},  {1, "50", false, 135.00}, {2, "40", true, 153.72},
                          {2, "40", false, 126.00}, {3, "30", true, 142.74},  {3, "30", false, 117.00}};
    for (const Case &c : cases) {
        newCard();
        type(edit("PREZZOACQ"), "100");
        type(edit("SCOACQ"), "10");
        type(edit("IVA"), "22");
        plat::DBCheckBox *vat = box(QStringLiteral("CHECKIVA%1").arg(c.list).toLatin1().constData());
        // Clicked only when it differs from the case, because the box's starting state comes from
        // the new card and a blind click could turn it the wrong way.
        if (vat->isChecked() != c.vat)
            vat->click();
        const char *markup = c.list == 1 ? "RICARICO" : c.list == 2 ? "RICARING" : "RICARTRE";
        type(edit(markup), c.markup);
        const QByteArray price = QStringLiteral("PRZBASE%1").arg(c.list).toLatin1();
        EXPECT_DOUBLE_EQ(work(price.constData()), c.price) << c.list << " " << c.vat;
        // The field shows the price with its separators once left.
        edit(markup)->setFocus();
        // The work row holds the number as soon as it is computed, but the formatted text is
        // checked only after the focus has moved to the mark-up field.
        EXPECT_EQ(edit(price.constData())->text(), FormatNumero(c.price, 2)) << c.list;
        Fcartella->BAnnullaClick();
    }
}

// The same sums backwards: 164,70 with VAT is 135 net, and 135 / 90 - 1 gives 50 %. With the box
// unchecked 164,70 is itself the net price, so the mark-up becomes 83 %.
TEST_F(CartellaTest, ListPriceGivesTheMarkupAndCostChangesRecomputePrices)
{
    newCard();
    type(edit("PREZZOACQ"), "100");
    type(edit("SCOACQ"), "10");
    type(edit("IVA"), "22");
    for (int list = 1; list <= 3; ++list) {
        const char *markup = list == 1 ? "RICARICO" : list == 2 ? "RICARING" : "RICARTRE";
        const QByteArray price = QStringLiteral("PRZBASE%1").arg(list).toLatin1();
        const QByteArray vat = QStringLiteral("CHECKIVA%1").arg(list).toLatin1();
        if (!box(vat.constData())->isChecked())
            box(vat.constData())->click();
        type(edit(price.constData()), "164,70");
        EXPECT_NEAR(work(markup), 50, 0.005) << list;
        box(vat.constData())->click(); // unchecked: the typed price is net now
        EXPECT_NEAR(work(markup), (164.70 / 90 - 1) * 100, 0.005) << list;
        // Checked again, so all three lists end at a mark-up of 50 % with VAT, which the common
        // result below relies on.
        box(vat.constData())->click();
    }
    // A new purchase price moves every list price by its mark-up.
    type(edit("PREZZOACQ"), "200");
    // Cost 200 less 10 % is 180, plus 50 % is 270, plus 22 % VAT is 329,40, the same for each
    // list.
    EXPECT_DOUBLE_EQ(work("PRZBASE1"), 329.40);
    EXPECT_DOUBLE_EQ(work("PRZBASE2"), 329.40);
    EXPECT_DOUBLE_EQ(work("PRZBASE3"), 329.40);

    // With no cost the mark-up is 0.
    type(edit("PREZZOACQ"), "0");
    type(edit("PRZBASE2"), "50");
    // A price over a zero cost has no ratio; the mark-up must become 0 and not infinity or the
    // earlier 50.
    EXPECT_EQ(work("RICARING"), 0);
    Fcartella->BAnnullaClick();
}

// Typed one key at a time, as a user does.
static void typeKeys(QLineEdit *edit, const QString &text)
{
    // Sets every prefix in turn ("1", "1.", "1.2" and so on), so the card also has to cope with
    // the half-typed numbers on the way to the full one.
    for (int i = 1; i <= text.size(); ++i)
        type(edit, text.left(i));
}

TEST_F(CartellaTest, PricesWithThousandsSeparatorsAndUnreadableNumbers)
{
    newCard();
    if (box("CHECKIVA1")->isChecked())
        box("CHECKIVA1")->click();
    type(edit("PREZZOACQ"), "100");
    type(edit("SCOACQ"), "0");
    typeKeys(edit("PRZBASE1"), "1.234,50");
    EXPECT_DOUBLE_EQ(work("PRZBASE1"), 1234.50);
    // 1.234,50 over a cost of 100 is 12,345 times the cost, a mark-up of 1134,50 %. A cost of
    // 1.000 then gives 12.345, which also shows that the point was read as a thousands separator.
    EXPECT_NEAR(work("RICARICO"), 1134.50, 0.005);
    typeKeys(edit("PREZZOACQ"), "1.000");
    EXPECT_DOUBLE_EQ(work("PREZZOACQ"), 1000);
    EXPECT_DOUBLE_EQ(work("PRZBASE1"), 12345);

    // Text that never reads as a number: nothing follows from its last readable part, and when
    // the field is left it is refused and the value before the typing comes back.
    edit("PRZBASE1")->setFocus();
    // The prefix "12,3" is still a number and "12,3," is not. The price must not stay at 12,3 once
    // the text is refused.
    typeKeys(edit("PRZBASE1"), "12,3,4");
    EXPECT_FALSE(edit("PRZBASE1")->hasValidValue());
    dialogs.expectError("non è un numero");
    // Emitted by hand to stand for leaving the field, which is when the refusal appears; the
    // expected message has to be queued before it.
    emit edit("PRZBASE1")->editingFinished();
    EXPECT_DOUBLE_EQ(work("PRZBASE1"), 12345);
    EXPECT_NEAR(work("RICARICO"), 1134.50, 0.005);
    type(edit("PREZZOACQ"), "200");
    // 200 times 12,345 is 2.469: the mark-up kept from before the refused typing is still the one
    // in force.
    EXPECT_DOUBLE_EQ(work("PRZBASE1"), 2469);
    Fcartella->BAnnullaClick();
}

// On a machine left without regional settings (the C locale of a fresh install) the card reads
// and shows Italian numbers, as every other screen does; so it does on a machine set otherwise.
TEST_F(CartellaTest, WithoutRegionalSettingsTheCardTakesAnItalianPrice)
{
    // A default-constructed QLocale holds the current default, kept here because the default is
    // shared by the whole process and later tests depend on it.
    const QLocale prima;
    QLocale::setDefault(QLocale::c()); // what such a machine starts with
    // Called after the default has been changed, so that it is this call that must bring back
    // Italian numbers; with the C locale "1,00" would not read as 1.
    ImpostaLocale();
    newCard();
    plat::DBEdit *acquisto = edit("PREZZOACQ");
    acquisto->setFocus();
    acquisto->selectAll();
    QTest::keyClicks(acquisto, QStringLiteral("1,00"));
    // Tab leaves the field, so the typed text goes through the whole path of reading, storing and
    // formatting.
    QTest::keyClick(acquisto, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(work("PREZZOACQ"), 1.0);
    EXPECT_EQ(FormatNumero(1234.5, 2), QStringLiteral("1.234,50"));
    ASSERT_TRUE(Fcartella->BSalva->isEnabled());
    Fcartella->BSalvaClick();
    EXPECT_EQ(dialogs.shown().size(), 0u);
    const QJsonArray righe = readDbf(dir.dati() + QStringLiteral("/ARTICOLI.DBF"));
    ASSERT_EQ(righe.size(), 1);
    EXPECT_DOUBLE_EQ(righe[0].toObject()[QStringLiteral("PREZZOACQ")].toDouble(), 1.0);

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ImpostaLocale();
    EXPECT_EQ(FormatNumero(1234.5, 2), QStringLiteral("1.234,50"));
    QLocale::setDefault(prima);
}

// PRZBASE holds the price as typed and PREZZO the net one: 122 with 22 % VAT gives 100,00. List 2
// keeps 10,555 with three decimals in PRZBASE2 while PREZZO2 is rounded to two.
TEST_F(CartellaTest, SavedNetPriceAndPublicResults)
{
    newCard();
    if (!box("CHECKIVA1")->isChecked())
        box("CHECKIVA1")->click();
    type(edit("IVA"), "22");
    type(edit("PREZZOACQ"), "80");
    type(edit("PRZBASE1"), "122");
    type(edit("PRZBASE2"), "10,555");
    ASSERT_TRUE(Fcartella->BSalva->isEnabled());
    Fcartella->BSalvaClick();
    EXPECT_EQ(Fcartella->Descrizione, "VITE");
    EXPECT_EQ(Fcartella->BarCode, "ABC1");
    EXPECT_EQ(Fcartella->CodeDue, "0001");
    EXPECT_EQ(Fcartella->PrezzoAcq, 80);
    db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    t.open();
    ASSERT_TRUE(t.findKey(QStringLiteral("1")));
    EXPECT_EQ(t.fieldByName("PREZZO1").asFloat(), 100.00);
    EXPECT_EQ(t.fieldByName("PRZBASE1").asFloat(), 122);
    EXPECT_EQ(t.fieldByName("PRZBASE2").asFloat(), 10.555);
    EXPECT_EQ(t.fieldByName("PREZZO2").asFloat(), Arrotonda(10.555, 2));
    EXPECT_EQ(t.fieldByName("NUMREG").asInteger(), 1);
    // The save used number 1, so the next article would be number 2.
    EXPECT_EQ(NextCounter(FDB->Database, "ARTICOLI", 0), 2);
}

TEST_F(CartellaTest, SalvaNeedsDescriptionBarcodeAndCode)
{
    // Switched off so the card opens without a barcode; with the option on, the second check below
    // would find the button enabled.
    FConfig->AutoBarCode->setChecked(false);
    ASSERT_TRUE(Fcartella->Prepara(true));
    EXPECT_FALSE(Fcartella->BSalva->isEnabled());
    type(edit("DESCRIZION"), "  vite");
    EXPECT_FALSE(Fcartella->BSalva->isEnabled()) << "no barcode yet";
    type(edit("BARCODE"), "x1");
    EXPECT_TRUE(Fcartella->BSalva->isEnabled());
    EXPECT_EQ(workText("BARCODE"), "X1");
    // Spaces alone count as a missing code, so the button goes off again although the other two
    // fields are filled.
    type(edit("CODEDUE"), "   ");
    EXPECT_FALSE(Fcartella->BSalva->isEnabled());
    Fcartella->BAnnullaClick();
    // The public results stay empty after a cancel, which is how a caller can tell it from a save.
    EXPECT_EQ(Fcartella->Descrizione, "");
    EXPECT_EQ(articles(), 0);
}

// Each case shares one value with article 50 and keeps the other one free, so the message shows
// which of the two checks refused the save.
TEST_F(CartellaTest, DuplicateBarcodeOrCodeIsRefused)
{
    addArticle(50, QStringLiteral("ZZ9"), QStringLiteral("8001"));
    struct Case {
        QString barcode, code, message;
    };
    const Case cases[] = {
        {"8001", "NUOVO", "Il Barcode assegnato all'articolo è già presente in archivio"},
        {"9001", "ZZ9", "Il Codice assegnato all'articolo è già presente in archivio"},
    };
    for (const Case &c : cases) {
        newCard(c.barcode);
        type(edit("CODEDUE"), c.code);
        dialogs.expectError(c.message);
        Fcartella->BSalvaClick();
        // A refused save must add no row and leave the result empty, with the work row still in
        // Insert, so that the same card can be corrected and saved.
        EXPECT_EQ(articles(), 1);
        EXPECT_EQ(Fcartella->Descrizione, "");
        EXPECT_EQ(Fcartella->Tarticolo.state(), db::Table::State::Insert)
            << "the card stays open for correction";
        // Corrected, it saves.
        type(edit("CODEDUE"), "ALTRO");
        type(edit("BARCODE"), "ALTRO");
        Fcartella->BSalvaClick();
        EXPECT_EQ(Fcartella->Descrizione, "VITE");
        EXPECT_EQ(articles(), 2);
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        // No index is open, so the last row is the one just appended. Deleting it brings the count
        // back to one and frees "ALTRO" for the second case.
        t.last();
        t.deleteRecord();
    }
}

TEST_F(CartellaTest, ArticleImportedWhileTheCardIsOpenKeepsItsNumber)
{
    FConfig->AutoBarCode->setChecked(true);
    SetCounter(FDB->Database, "ARTICOLI", 6);
    // A null barcode leaves the automatic one in place; a typed barcode would hide whether the
    // card works it out again for a new number.
    newCard(QString());
    EXPECT_EQ(Fcartella->Codice, 7);
    EXPECT_EQ(workText("CODEDUE"), "0007");
    // The number 7 becomes 10007 after the prefix 8000000. Weighted 1 and 3 in turn the twelve
    // digits add up to 32, so the check digit is 8.
    EXPECT_EQ(workText("BARCODE"), "8000000100078");
    type(edit("DESCRIZION"), "vite");

    // The handheld import takes number 7 meanwhile.
    const int imported = NextCounter(FDB->Database, "ARTICOLI", 1);
    // Returns 7 although the card already shows 7: opening a card reserves no number, and the
    // clash can only be settled when it is saved.
    ASSERT_EQ(imported, 7);
    addArticle(imported, QStringLiteral("PALM7"), QStringLiteral("111"));

    // The save finds 7 taken and moves to 8. The code and the barcode were derived from the
    // number, so both must be derived again, or article 8 would carry the codes of article 7.
    Fcartella->BSalvaClick();
    EXPECT_EQ(Fcartella->Codice, 8);
    EXPECT_EQ(Fcartella->CodeDue, "0008");
    EXPECT_EQ(Fcartella->BarCode, BarcodeAutomatico(8));
    EXPECT_EQ(NextCounter(FDB->Database, "ARTICOLI", 0), 9);
    db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    t.open();
    ASSERT_TRUE(t.findKey(QStringLiteral("7")));
    EXPECT_EQ(t.fieldByName("DESCRIZION").asString(), "IMPORTATO");
    EXPECT_EQ(t.fieldByName("CODEDUE").asString(), "PALM7");
    ASSERT_TRUE(t.findKey(QStringLiteral("8")));
    EXPECT_EQ(t.fieldByName("DESCRIZION").asString(), "VITE");
    EXPECT_EQ(t.fieldByName("NUMREG").asInteger(), 8);
}

TEST_F(CartellaTest, AutomaticBarcodeCheckDigitsAgreeWithStdnum)
{
    const int numbers[] = {1, 7, 25, 999, 12345, 19990, 29999};
    QStringList twelve;
    // Adding 10000 keeps the number at five digits over the whole range, from 10001 to 39999, so
    // prefix and number always make the twelve digits that an EAN-13 check digit is worked out
    // from.
    for (int n : numbers)
        twelve << QStringLiteral("8000000") + QString::number(n + 10000);
    const peers::Result r = peers::python(QStringLiteral(R"(
import sys
from stdnum import ean
for x in sys.argv[1:]:
    print(x + ean.calc_check_digit(x))
)"),
                                          twelve);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList expected = QString::fromLatin1(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), int(std::size(numbers)));
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(BarcodeAutomatico(numbers[i]), expected[i]);
    // Fixed values beside the library's answer: for 25 the digits of 800000010025 give 10 + 3 x 6
    // = 28, so the check digit is 2.
    EXPECT_EQ(BarcodeAutomatico(25), "8000000100252");
    EXPECT_EQ(BarcodeAutomatico(29999), "8000000399991");

    // The card gives a new article its code and barcode only when the option is set.
    for (bool automatic : {true, false}) {
        // The option decides the barcode alone, while CODEDUE is 0001 in both rounds. It is 0001
        // the second time too because a cancelled card uses up no number.
        FConfig->AutoBarCode->setChecked(automatic);
        ASSERT_TRUE(Fcartella->Prepara(true));
        EXPECT_EQ(workText("BARCODE"), automatic ? BarcodeAutomatico(1) : QString());
        EXPECT_EQ(workText("CODEDUE"), "0001");
        Fcartella->BAnnullaClick();
    }
}

// With the counter at 29999 the next article would be number 30000, which is refused when the card
// is opened.
TEST_F(CartellaTest, NumbersEndAt29999)
{
    SetCounter(FDB->Database, "ARTICOLI", 29999);
    dialogs.expectError("Raggiunto il massimo numero di articoli!");
    EXPECT_FALSE(Fcartella->Prepara(true));
    EXPECT_FALSE(Fcartella->BSalva->isEnabled());
    // Both handlers are called directly, past the disabled button: after a failed Prepara they
    // must neither write a row nor raise a second message.
    Fcartella->BSalvaClick();
    Fcartella->BAnnullaClick();
    EXPECT_EQ(articles(), 0);
}

// The expected lists follow fixed places, not the commas: two characters are taken out of every
// three, for ten units at most. So twelve units lose the last two, and in "PZ,KGS,MQ" the third
// unit starts at the second comma and reads ",M".
TEST_F(CartellaTest, UnitsFromTheSettings)
{
    struct Case {
        QString setting;
        QStringList units;
    };
    const Case cases[] = {
        {"PZ,KG,NR", {"PZ", "KG", "NR"}},
        {"PZ,KG,MQ,MC,ML,GR,LT", {"PZ", "KG", "MQ", "MC", "ML", "GR", "LT"}},
        {"AA,BB,CC,DD,EE,FF,GG,HH,II,LL,MM,NN", {"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II", "LL"}},
        {"PZ,KGS,MQ", {"PZ", "KG", ",M"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Unita(c.setting), c.units) << c.setting.toStdString();
}

TEST_F(CartellaTest, PercentagesThatTheirColumnsCannotHoldAreRefused)
{
    // An older table set keeps the purchase discount and the third mark-up in numeric(5,2).
    for (const char *table : {"ARTICOLI", "ARTICOLO"})
        FDB->Database.alterColumns(QLatin1String(table),
                                   {{QStringLiteral("SCOACQ"), db::FieldType::Numeric, 5, 2, 0},
                                    {QStringLiteral("RICARTRE"), db::FieldType::Numeric, 5, 2, 0}});
    newCard();
    if (box("CHECKIVA3")->isChecked())
        box("CHECKIVA3")->click();
    type(edit("PREZZOACQ"), "10");
    type(edit("SCOACQ"), "10");
    type(edit("RICARTRE"), "50");
    // Cost 10 less 10 % is 9, plus 50 % is 13,50: the starting point that every refused value
    // below must leave unchanged.
    EXPECT_EQ(work("PRZBASE3"), 13.50);

    struct Case {
        const char *field;
        QString typed;
        QString message;
        double kept;
    };
    // Two rules are tested: a discount must lie between 0 and 100, and a value must fit its
    // column. 100 passes the first but needs six characters as 100.00, so the narrow column
    // refuses it.
    const QString sconto = QStringLiteral("uno sconto deve essere compreso tra 0 e 100 %");
    const Case cases[] = {
        {"SCOACQ", "120", sconto, 10},
        {"SCOACQ", "-12,25", sconto, 10},
        {"SCOACQ", "100", "non può essere memorizzato", 10},
        {"RICARTRE", "150,25", "non può essere memorizzato", 50},
        {"RICARTRE", "100000", "non può essere memorizzato", 50},
        // Outside the range the message states (up to 99,99), though five characters hold it.
        {"RICARTRE", "150", "da -9,99 a 99,99", 50},
    };
    for (const Case &c : cases) {
        // Read before the refused typing, so the check covers the price that would follow from the
        // field as well as the field itself.
        const double price = work("PRZBASE3");
        dialogs.expectError(c.message);
        type(edit(c.field), c.typed);
        EXPECT_EQ(work(c.field), c.kept) << c.field << " " << c.typed.toStdString();
        EXPECT_EQ(work("PRZBASE3"), price);
    }
    type(edit("RICARTRE"), "99");
    EXPECT_EQ(work("RICARTRE"), 99);

    // A typed price whose mark-up the column cannot hold is refused too.
    const double before = work("PRZBASE3");
    // 31 over a cost of 9 is a mark-up of about 244 %, too wide for the column. The price has to
    // be refused with it, or price and mark-up would no longer agree.
    dialogs.expectError("non può essere memorizzato");
    type(edit("PRZBASE3"), "31");
    EXPECT_EQ(work("PRZBASE3"), before);
    EXPECT_EQ(work("RICARTRE"), 99);
    Fcartella->BAnnullaClick();

    // Fresh tables hold a 150,25 % mark-up and a 100 % discount.
    delete Fcartella;
    for (const char *table : {"ARTICOLI", "ARTICOLO"})
        FDB->Database.alterColumns(QLatin1String(table),
                                   {{QStringLiteral("SCOACQ"), db::FieldType::Numeric, 7, 2, 0},
                                    {QStringLiteral("RICARTRE"), db::FieldType::Numeric, 7, 2, 0}});
    Fcartella = new TFcartella;
    newCard();
    type(edit("RICARTRE"), "150,25");
    type(edit("SCOACQ"), "100");
    EXPECT_EQ(work("RICARTRE"), 150.25);
    EXPECT_EQ(work("SCOACQ"), 100);
    Fcartella->BAnnullaClick();
}

TEST_F(CartellaTest, SavedCardReadsBackWithDbfread)
{
    // The photo file, and something of the user's on the clipboard.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    const QString photo = dir.file("foto.bmp");
    ASSERT_TRUE(picture.save(photo, "BMP"));
    // Placed there so the test can see that choosing a photo does not pass through the clipboard
    // and wipe what the user had copied.
    QGuiApplication::clipboard()->setText(QStringLiteral("appunti dell'utente"));

    newCard(QStringLiteral("8012345678901"));
    type(edit("DESCRIZION"), "caffè arabica € 250g");
    type(edit("UBICAZIONE"), "scaffale è2");
    type(edit("PREZZOACQ"), "3,5");
    auto *note = Fcartella->findChild<plat::DBMemo *>("NOTE");
    note->setPlainText(QStringLiteral("Tostatura media – € al kg\nseconda riga àèìòù"));
    // The answer to the file dialog is queued first, because BScegliClick asks for the file and
    // goes on within the same call.
    dialogs.expectOpenFile(photo);
    Fcartella->BScegliClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "appunti dell'utente");
    // The work row holds the picture as BMP bytes, recognised by the leading "BM". These bytes are
    // kept to be compared with what is read back from the file.
    const QByteArray stored = Fcartella->Tarticolo.fieldByName("FOTO").asBytes();
    ASSERT_TRUE(stored.startsWith("BM"));
    EXPECT_EQ(QImage::fromData(stored).pixelColor(3, 3), QColor(200, 30, 40));
    Fcartella->BSalvaClick();
    // Accented letters have to be put in capitals too, and the euro sign must pass unchanged.
    ASSERT_EQ(Fcartella->Descrizione, "CAFFÈ ARABICA € 250G");

    // Strict decoding makes the script fail on any byte that is not valid cp1252 instead of
    // replacing it. The note's line break is stored as CR LF, and printing it as a bar keeps the
    // note on one output line.
    const peers::Result r = peers::python(QStringLiteral(R"(
import sys, hashlib, dbfread
rows = list(dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict'))
row = rows[0]
print(len(rows))
print(row['CODICE'], row['CODEDUE'], row['BARCODE'])
print(row['DESCRIZION'])
print(row['UBICAZIONE'])
print(row['PREZZOACQ'])
print(row['NOTE'].replace('\r\n', '|'))
foto = row['FOTO']
print(isinstance(foto, bytes), hashlib.md5(foto).hexdigest())
)"),
                                          {dir.dati() + "/ARTICOLI.DBF"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    // Seven printed lines, and an eighth empty part after the last line break.
    ASSERT_GE(lines.size(), 8) << r.out.toStdString();
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], "1 0001 8012345678901");
    EXPECT_EQ(lines[2], "CAFFÈ ARABICA € 250G");
    EXPECT_EQ(lines[3], "SCAFFALE È2");
    EXPECT_EQ(lines[4], "3.5");
    EXPECT_EQ(lines[5], "Tostatura media – € al kg|seconda riga àèìòù");
    // Comparing the digest with the work row's bytes proves the photo whole without printing
    // binary data; "True" shows that dbfread took it as binary and not as text.
    EXPECT_EQ(lines[6], "True " + QString::fromLatin1(
                                      QCryptographicHash::hash(stored, QCryptographicHash::Md5).toHex()));
}

TEST_F(CartellaTest, NewCategoryFromTheCard)
{
    newCard();
    // The name is queued before the click, which asks for it and uses it at once. The new category
    // must reach the work row, the combo and, after the save, the archive, each time with both its
    // name and its number.
    dialogs.expectInput("Inserisci nominativo", "Ferramenta");
    Fcartella->BNuovaCategoriaClick();
    EXPECT_EQ(workText("CATEGORIA"), "Ferramenta");
    EXPECT_EQ(work("NUMCAT"), 1);
    EXPECT_EQ(Fcartella->CCategoria->currentText(), "Ferramenta");
    Fcartella->BSalvaClick();
    db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
    t.open();
    t.first();
    EXPECT_EQ(t.fieldByName("CATEGORIA").asString(), "Ferramenta");
    EXPECT_EQ(t.fieldByName("NUMCAT").asInteger(), 1);
}

// Article 3 is given the barcode of article 4 and still saves: the duplicate check applies to new
// articles only.
TEST_F(CartellaTest, ExistingArticleIsEditedWithoutDuplicateChecks)
{
    addArticle(3, QStringLiteral("A3"), QStringLiteral("333"));
    addArticle(4, QStringLiteral("A4"), QStringLiteral("444"));
    // Prepara(false) works on the row already in the work table, so the article has to be copied
    // there first.
    ArchiveToWork(FDB->Database, "ARTICOLI", "ARTICOLO", 3, "CODICE");
    ASSERT_TRUE(Fcartella->Prepara(false));
    EXPECT_EQ(Fcartella->Codice, 3);
    EXPECT_TRUE(Fcartella->BSalva->isEnabled());
    type(edit("BARCODE"), "444");
    Fcartella->BSalvaClick();
    EXPECT_EQ(Fcartella->BarCode, "444");
    EXPECT_EQ(articles(), 2);
    // The two rows were added without moving the counter, so 1 is still the next number.
    EXPECT_EQ(NextCounter(FDB->Database, "ARTICOLI", 0), 1) << "editing takes no number";
}

// Older archives and other programs write CODICE with padding: the card still finds the row by
// its number, replaces it on save, and never hands that number to a new article.
TEST_F(CartellaTest, PaddedCodesAreFoundByTheirNumber)
{
    addArticle(QStringLiteral("0027"), 27, QStringLiteral("A27"), QStringLiteral("270"));
    addArticle(QStringLiteral(" 28"), 28, QStringLiteral("A28"), QStringLiteral("280"));
    for (int numero : {27, 28}) {
        SCOPED_TRACE(numero);
        // The lookup goes by number: 27 has to find "0027" and 28 has to find " 28", though
        // neither text equals the number written plainly.
        ArchiveToWork(FDB->Database, "ARTICOLI", "ARTICOLO", numero, "CODICE");
        ASSERT_TRUE(Fcartella->Prepara(false));
        EXPECT_EQ(Fcartella->Codice, numero);
        type(edit("DESCRIZION"), QStringLiteral("modificato %1").arg(numero));
        Fcartella->BSalvaClick();
    }
    const QJsonArray rows = readDbf(dir.dati() + "/ARTICOLI.DBF");
    ASSERT_EQ(rows.size(), 2);
    // The save replaces the row but keeps CODICE spelled as it was, so other programs still find
    // it by their own spelling.
    EXPECT_EQ(rows[0].toObject()["CODICE"].toString(), "0027");
    EXPECT_EQ(rows[0].toObject()["DESCRIZION"].toString(), "MODIFICATO 27");
    EXPECT_EQ(rows[1].toObject()["CODICE"].toString(), " 28");
    EXPECT_EQ(rows[1].toObject()["DESCRIZION"].toString(), "MODIFICATO 28");

    // The counter would give 27 next. Both 27 and 28 are in use under padded codes, so the card
    // has to step on to 29; comparing plain text would miss them.
    SetCounter(FDB->Database, "ARTICOLI", 26);
    newCard();
    EXPECT_EQ(Fcartella->Codice, 29);
    Fcartella->BAnnullaClick();
}

TEST_F(CartellaTest, EnterMovesAlongTheFields)
{
    newCard();
    Fcartella->show();
    // Qt reports a focus widget only for the active window, so without this the walk below would
    // have nothing to look at.
    QApplication::setActiveWindow(Fcartella);
    const QStringList chain = {"CODEDUE",    "BARCODE",  "DESCRIZION", "NUMCAT",     "NUMFOR",  "PREZZOACQ",
                               "SCOACQ",     "IVA",      "MISURA",     "SCORTA",     "CARICO",  "SCONTO",
                               "PROVVIGION", "IMBALLO",  "PESO",       "UBICAZIONE", "REPARTO", "RICARICO",
                               "RICARING",   "RICARTRE", "CODEDUE"};
    edit("CODEDUE")->setFocus();
    for (int i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget *now = QApplication::focusWidget();
        ASSERT_TRUE(now);
        // In some fields the focus sits on an inner widget without a name, so the parent's name is
        // used for the comparison.
        const QString name = now->objectName().isEmpty() && now->parentWidget()
                                 ? now->parentWidget()->objectName()
                                 : now->objectName();
        EXPECT_EQ(name, chain[i]) << "after " << chain[i - 1].toStdString();
    }
    // The prices are not part of the chain above: Enter on the third list price goes back to the
    // first.
    edit("PRZBASE3")->setFocus();
    QTest::keyClick(edit("PRZBASE3"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit("PRZBASE1"));
    Fcartella->BAnnullaClick();
}

TEST_F(CartellaTest, NewSupplierAndClearedPhoto)
{
    int asked = 0;
    // Stands in for the supplier card: it stores a supplier, hands back its code and name through
    // the references, and returns true for a confirmed entry. It is set before the card opens, and
    // the button is then expected to be enabled.
    Fcartella->SchedaFornitore = [&](int &codice, QString &nome) {
        ++asked;
        db::Table t(&FDB->Database, QStringLiteral("FORNITOR"));
        t.open();
        t.append();
        // Suppliers are numbered here from the CLIENTI counter, so the first one gets 1.
        codice = NextCounter(FDB->Database, "CLIENTI", 1);
        nome = QStringLiteral("Forniture D'Amico");
        t.fieldByName("CODICE").setInteger(codice);
        t.fieldByName("NOME").setString(nome);
        t.post();
        return true;
    };
    // Needed in the program folder before the photo is cleared: clearing stores the bytes of this
    // picture in FOTO and does not leave the field empty.
    QFile::copy(QStringLiteral(ZEST_SOURCE_DIR "/data/pictures/clear.bmp"), dir.file("clear.bmp"));
    newCard();
    ASSERT_TRUE(Fcartella->BNuovoFornitore->isEnabled());
    Fcartella->BNuovoFornitoreClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(workText("NUMFOR"), "1");
    EXPECT_EQ(Fcartella->CFornitore->currentText(), "Forniture D'Amico");
    Fcartella->BEliminaClick();
    QFile clear(dir.file("clear.bmp"));
    ASSERT_TRUE(clear.open(QIODevice::ReadOnly));
    EXPECT_EQ(Fcartella->Tarticolo.fieldByName("FOTO").asBytes(), clear.readAll());
    Fcartella->BSalvaClick();
    EXPECT_EQ(Fcartella->Fornitore, "Forniture D'Amico");
    EXPECT_EQ(Fcartella->NumFor, "1");
    db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
    t.open();
    t.first();
    EXPECT_EQ(t.fieldByName("FORNITORE").asString(), "Forniture D'Amico");
    EXPECT_EQ(t.fieldByName("NUMFOR").asString(), "1");
}

// A price of a million and more on the card opened at 800 x 600: each price box shows its whole
// figure, its first digit as well as its last; so does the widest price the column holds.
TEST_F(CartellaTest, MillionPricesReadWholeOnASmallScreen)
{
    Fcartella->resize(800, 600);
    Fcartella->show();
    int numero = 3;
    for (const double prezzo : {1234567.89, 999999999.99}) {
        SCOPED_TRACE(prezzo);
        addArticle(numero, QStringLiteral("A%1").arg(numero), QString::number(numero * 111));
        {
            // The prices are written straight into the archive, so no mark-up is computed from
            // them and the card merely has to show them.
            db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
            t.open();
            ASSERT_TRUE(t.findKey(QString::number(numero)));
            t.edit();
            for (const char *campo : {"PREZZOACQ", "PRZBASE1", "PRZBASE2", "PRZBASE3"})
                t.fieldByName(QLatin1String(campo)).setFloat(prezzo);
            t.post();
        }
        ArchiveToWork(FDB->Database, "ARTICOLI", "ARTICOLO", numero, "CODICE");
        ASSERT_TRUE(Fcartella->Prepara(false));
        // Moves the focus away from the prices, so they are read as displayed after leaving a
        // field.
        edit("DESCRIZION")->setFocus();
        const QString atteso =
            prezzo > 2e6 ? QStringLiteral("999.999.999,99") : QStringLiteral("1.234.567,89");
        for (const char *campo : {"PREZZOACQ", "PRZBASE1", "PRZBASE2", "PRZBASE3"}) {
            plat::DBEdit *e = edit(campo);
            EXPECT_EQ(e->displayText(), atteso) << campo;
            e->setCursorPosition(int(e->text().size())); // the last digit in view
            // The text alone could be right while the box cuts it off, so the drawn width is
            // checked too, with the cursor at the end, where a narrow box would scroll the first
            // digits out.
            EXPECT_TRUE(TotaleIntero(e)) << campo << " shows " << e->displayText().toStdString();
        }
        ++numero;
    }
    // Checked after the widest price was loaded, so making room for it must not push the card past
    // the small screen.
    EXPECT_LE(Fcartella->minimumSizeHint().width(), 800);
    EXPECT_LE(Fcartella->minimumSizeHint().height(), 600);
}

// The card with its Salva and Annulla buttons fits the 800 x 600 screen the shop may have.
TEST_F(CartellaTest, CardFitsASmallScreen)
{
    const QSize minimo = Fcartella->minimumSizeHint();
    EXPECT_LE(minimo.width(), 800);
    EXPECT_LE(minimo.height(), 600);
}

// A list price typed over a cost of 300 stays as typed, on the card and in the archive, whatever
// way the field is left and when the VAT rate changes afterwards (the list is net); its mark-up
// is worked out from it: 500 / 300 - 1 = 66,666...%, which the column keeps as 66,67 but which
// reprices nothing. A new cost reprices the list by the mark-up worked out (600 x 1,66666... =
// 1.000,00); a mark-up typed reprices by itself (66,67 % of 300 is 500,01).
TEST_F(CartellaTest, TypedListPriceStaysAsTyped)
{
    struct Caso {
        const char *uscita; // how the price field is left
        Qt::Key tasto;
    };
    for (const Caso &c : {Caso{"Tab", Qt::Key_Tab}, Caso{"Enter", Qt::Key_Return}}) {
        SCOPED_TRACE(c.uscita);
        // A barcode of its own for each round, since the first round's article is already stored
        // and a duplicate would be refused.
        newCard(QStringLiteral("ABC") + QLatin1String(c.uscita));
        QApplication::setActiveWindow(Fcartella);
        // Both lists are made net, so a change of VAT rate gives no reason to touch their prices.
        for (const char *iva : {"CHECKIVA1", "CHECKIVA2"})
            if (box(iva)->isChecked())
                box(iva)->click();
        digita(edit("PREZZOACQ"), QStringLiteral("300"));
        QTest::keyClick(edit("PREZZOACQ"), Qt::Key_Tab);
        digita(edit("PRZBASE1"), QStringLiteral("500"));
        QTest::keyClick(edit("PRZBASE1"), c.tasto);
        // 450,10 over 300 is a mark-up of 50,0333 %, kept as 50,03. Repricing from the kept figure
        // would give 450,09, and 500 would likewise turn into 500,01, so either slip shows in the
        // checks below.
        digita(edit("PRZBASE2"), QStringLiteral("450,10"));
        QTest::keyClick(edit("PRZBASE2"), c.tasto);
        digita(edit("IVA"), QStringLiteral("22"));
        QTest::keyClick(edit("IVA"), c.tasto);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit("PRZBASE1")->text(), QStringLiteral("500,00"));
        EXPECT_EQ(edit("PRZBASE2")->text(), QStringLiteral("450,10"));
        EXPECT_EQ(edit("RICARICO")->text(), QStringLiteral("66,67"));
        EXPECT_EQ(edit("RICARING")->text(), QStringLiteral("50,03"));
        EXPECT_DOUBLE_EQ(work("PRZBASE1"), 500);
        EXPECT_DOUBLE_EQ(work("PRZBASE2"), 450.10);
        EXPECT_TRUE(dialogs.shown().empty());
        Fcartella->BSalva->click();
        const QJsonArray righe = readDbf(dir.dati() + QStringLiteral("/ARTICOLI.DBF"));
        ASSERT_FALSE(righe.isEmpty());
        // The article just saved is the last row of the file; in the second round the first one is
        // still before it.
        const QJsonObject a = righe.last().toObject();
        EXPECT_DOUBLE_EQ(a[QStringLiteral("PRZBASE1")].toDouble(), 500);
        EXPECT_DOUBLE_EQ(a[QStringLiteral("PREZZO1")].toDouble(), 500);
        EXPECT_DOUBLE_EQ(a[QStringLiteral("PRZBASE2")].toDouble(), 450.10);
        EXPECT_DOUBLE_EQ(a[QStringLiteral("PREZZO2")].toDouble(), 450.10);
        EXPECT_DOUBLE_EQ(a[QStringLiteral("RICARICO")].toDouble(), 66.67);
        EXPECT_DOUBLE_EQ(a[QStringLiteral("RICARING")].toDouble(), 50.03);
    }

    newCard(QStringLiteral("ABC3"));
    if (box("CHECKIVA1")->isChecked())
        box("CHECKIVA1")->click();
    digita(edit("PREZZOACQ"), QStringLiteral("300"));
    digita(edit("PRZBASE1"), QStringLiteral("500"));
    // The mark-up behind 500 over 300 is used unrounded: 600 gives exactly 1.000, and going back
    // to 300 gives 500 again. The rounded 66,67 would give 1.000,02.
    digita(edit("PREZZOACQ"), QStringLiteral("600"));
    EXPECT_DOUBLE_EQ(work("PRZBASE1"), 1000);
    digita(edit("PREZZOACQ"), QStringLiteral("300"));
    EXPECT_DOUBLE_EQ(work("PRZBASE1"), 500);
    // A mark-up typed by hand replaces the exact one from here on, so the same cost of 600 now
    // leads to 1.000,02.
    digita(edit("RICARICO"), QStringLiteral("66,67"));
    EXPECT_DOUBLE_EQ(work("PRZBASE1"), 500.01);
    digita(edit("PREZZOACQ"), QStringLiteral("600"));
    EXPECT_DOUBLE_EQ(work("PRZBASE1"), 1000.02);
    Fcartella->BAnnullaClick();
}

// Without a cost there is no mark-up to work a price from: a list price typed on a new card stays
// as typed (mark-up 0) when the field is left, when the VAT or the other lists change, and in the
// stored row (dbfread).
TEST_F(CartellaTest, ListPriceTypedWithoutACostStays)
{
    struct Caso {
        const char *uscita; // how the price field is left
        Qt::Key tasto;
    };
    for (const Caso &c : {Caso{"Tab", Qt::Key_Tab}, Caso{"Enter", Qt::Key_Return}}) {
        SCOPED_TRACE(c.uscita);
        newCard(QStringLiteral("ZERO") + QString::fromLatin1(c.uscita).toUpper());
        QApplication::setActiveWindow(Fcartella);
        // The whole test rests on the new card having no cost; with one, the prices below would
        // produce a mark-up.
        ASSERT_DOUBLE_EQ(work("PREZZOACQ"), 0);
        digita(edit("PRZBASE1"), QStringLiteral("12,50"));
        QTest::keyClick(edit("PRZBASE1"), c.tasto);
        EXPECT_EQ(edit("PRZBASE1")->text(), QStringLiteral("12,50"));
        digita(edit("PRZBASE2"), QStringLiteral("11"));
        QTest::keyClick(edit("PRZBASE2"), c.tasto);
        // Changing the VAT rate sets off a recalculation. Worked from a cost of 0 it would turn
        // both prices into 0, which the two text checks after it would catch.
        digita(edit("IVA"), QStringLiteral("10"));
        QTest::keyClick(edit("IVA"), c.tasto);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit("PRZBASE1")->text(), QStringLiteral("12,50"));
        EXPECT_EQ(edit("PRZBASE2")->text(), QStringLiteral("11,00"));
        EXPECT_DOUBLE_EQ(work("RICARICO"), 0);
        EXPECT_TRUE(dialogs.shown().empty());
        Fcartella->BSalva->click();
        const QJsonArray righe = readDbf(dir.dati() + QStringLiteral("/ARTICOLI.DBF"));
        ASSERT_FALSE(righe.isEmpty());
        const QJsonObject a = righe.last().toObject();
        // Confirms that the last row belongs to this round before its prices are judged.
        EXPECT_EQ(a[QStringLiteral("BARCODE")].toString(), QStringLiteral("ZERO") + QString::fromLatin1(c.uscita).toUpper());
        EXPECT_DOUBLE_EQ(a[QStringLiteral("PRZBASE1")].toDouble(), 12.50);
        EXPECT_DOUBLE_EQ(a[QStringLiteral("PRZBASE2")].toDouble(), 11);
        EXPECT_DOUBLE_EQ(a[QStringLiteral("RICARICO")].toDouble(), 0);
        EXPECT_DOUBLE_EQ(a[QStringLiteral("PREZZOACQ")].toDouble(), 0);
    }
}

// "Sconto Vendita %" outside 0 to 100, which every document refuses at "Salva" once an article
// brings it onto a line, is refused by the card in the editors' words: as it is typed, and at
// "Salva" when the article came with it from the file. Nothing of it is stored (dbfread).
TEST_F(CartellaTest, ASaleDiscountNoDocumentTakesIsRefusedInTheEditorsWords)
{
    const QString parole = QStringLiteral("Lo \"Sconto Vendita %\" è %1 %, ma uno sconto deve essere compreso "
                                          "tra 0 e 100 %.");
    newCard();
    type(edit("SCONTO"), "20");
    // Each pair holds the text typed and the figure quoted in the message: whole numbers are
    // quoted without decimals, 100,5 with two, as 100,50.
    for (const auto &[digitato, detto] : {std::pair{"150", "150"}, {"-1", "-1"}, {"100,5", "100,50"}}) {
        SCOPED_TRACE(digitato);
        dialogs.expectError(parole.arg(QLatin1String(detto)));
        type(edit("SCONTO"), QLatin1String(digitato));
        EXPECT_EQ(work("SCONTO"), 20);
        // None pending means the expected message was really shown, not merely that nothing
        // unexpected was.
        EXPECT_EQ(dialogs.pending(), 0);
    }
    // The upper limit itself is allowed and reaches the file as 100.
    type(edit("SCONTO"), "100");
    Fcartella->BSalvaClick();
    QJsonArray salvati = readDbf(dir.dati() + "/ARTICOLI.DBF");
    ASSERT_EQ(salvati.size(), 1);
    EXPECT_EQ(salvati[0].toObject()["SCONTO"].toDouble(), 100);

    // An article whose file holds 150 (another program, an old archive): the card shows it and
    // refuses to store it until it is mended.
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        t.first();
        t.edit();
        // Set through the table, past the card's own check, since the card would not accept 150.
        t["SCONTO"].setFloat(150);
        t.post();
    }
    ArchiveToWork(FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("ARTICOLO"), 1, QStringLiteral("CODICE"));
    ASSERT_TRUE(Fcartella->Prepara(false));
    // The description is changed as well, so an article stored in part would show up in the file
    // as "VITE LUNGA".
    type(edit("DESCRIZION"), "vite lunga");
    dialogs.expectError(parole.arg(150));
    Fcartella->BSalvaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    // The save before this one had left a description in the result; after the refusal it must be
    // empty again, or a caller would take the card as saved.
    EXPECT_EQ(Fcartella->Descrizione.toStdString(), "");
    salvati = readDbf(dir.dati() + "/ARTICOLI.DBF");
    EXPECT_EQ(salvati[0].toObject()["DESCRIZION"].toString().toStdString(), "VITE");
    // Mending the discount is enough: the description typed before the refusal is still on the
    // card and is stored together with it.
    type(edit("SCONTO"), "15");
    Fcartella->BSalvaClick();
    salvati = readDbf(dir.dati() + "/ARTICOLI.DBF");
    EXPECT_EQ(salvati[0].toObject()["DESCRIZION"].toString().toStdString(), "VITE LUNGA");
    EXPECT_EQ(salvati[0].toObject()["SCONTO"].toDouble(), 15);
}
