/*
 * Drives the article picker dialog through its widgets and compares what its grid shows with
 * expected text. Rows are written to ARTICOLI first, then FormActivate shows the list, and the
 * tests type, tick or click and read the cells back. The fixture builds a new picker for each test
 * and resets what outlives one: the Accum1 and Accum2 arrays and the static hook
 * TFArticoli::ApriCartella. Choices come back through the Chiamante callback, and requests to open
 * an article card through the hook.
 */
#include "RigaProva.h"
#include "StartupFixture.h"
#include "articles/articoli.h"
#include "foundation/shared/Giacenze.h"
#include "platform/DBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Column numbers handed to cellText and isColumnHidden, so they must follow the order of the
// grid's columns.
enum { colCodice, colDescrizione, colMisura, colPrezzo, colDisp };

// Rows are brace-initialised by position, so moving a field changes the meaning of the test data.
// Fields left out at the end keep their defaults: {"6", "C6", "VITE"} has iva 22 and no prices.
struct Articolo {
    QString codice, codedue, descrizione;
    double iva = 22, acquisto = 0, prezzo2 = 0, przbase2 = 0;
    bool checkiva2 = false;
    double carico = 0;
    int numcat = 0;
};

class ArticoliPickerTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // StockColumn writes into these arrays; clearing them here keeps its figures out of the
        // next test.
        std::fill(std::begin(Accum1), std::end(Accum1), 0.0);
        std::fill(std::begin(Accum2), std::end(Accum2), 0.0);
        picker = new TFArticoli(&FDB->Database);
    }
    void TearDown() override
    {
        // The picker was built on the database, so it goes before the base fixture is torn down.
        delete picker;
        // Tests store lambdas here that capture their own locals by reference. Left in place, such
        // a hook would refer to variables that no longer exist.
        TFArticoli::ApriCartella = cartella;
        StartupFixture::TearDown();
    }

    void articoli(const std::vector<Articolo> &rows)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        for (const Articolo &a : rows)
            aggiungiRiga(t, {{"CODICE", a.codice},
                             {"CODEDUE", a.codedue},
                             {"DESCRIZION", a.descrizione},
                             {"IVA", a.iva},
                             {"PREZZOACQ", a.acquisto},
                             {"PREZZO2", a.prezzo2},
                             {"PRZBASE2", a.przbase2},
                             {"CHECKIVA2", a.checkiva2},
                             {"CARICO", a.carico},
                             {"NUMCAT", a.numcat}});
    }

    // Collects the descriptions in display order, so one comparison checks both filter and
    // sorting. The index of a description in the result is also its grid row.
    QStringList descrizioni() const
    {
        QStringList out;
        for (int r = 0; r < picker->gArticoli->model()->rowCount(); ++r)
            out << picker->gArticoli->cellText(r, colDescrizione);
        return out;
    }

    TFArticoli *picker = nullptr;
    // Initialised when the fixture object is constructed, which is before a test body can replace
    // the hook.
    const std::function<void(int)> cartella = TFArticoli::ApriCartella;
};

} // namespace

TEST_F(ArticoliPickerTest, PriceColumnWithAndWithoutVat)
{
    // The figures tell the price sources apart: 9 plus 22% would be 10,98, so 12,20 in the first
    // row can come only from PRZBASE2. The second row has no typed price and gives 10 x 1.22 =
    // 12,20.
    articoli({{"1", "A1", "TYPED WITH VAT", 22, 0, 9, 12.20, true},
              {"2", "A2", "NET ONLY", 22, 0, 10, 0, false},
              {"3", "A3", "PURCHASE", 22, 10, 0, 0, false}});
    struct Case {
        const char *listino;
        bool conIva;
        const char *descrizione;
        QString atteso;
    };
    const Case cases[] = {
        {"2", true, "TYPED WITH VAT", "12,20"}, // the typed price when its VAT flag is set
        {"2", true, "NET ONLY", "12,20"},       // else the net price with VAT
        {"2", false, "TYPED WITH VAT", "9,00"}, // without VAT the net price
        {"0", true, "PURCHASE", "12,20"},       {"0", false, "PURCHASE", "10,00"},
    };
    for (const Case &c : cases) {
        // The price list and the VAT box are set before FormActivate, because the prices are read
        // right after it.
        picker->Listino = QLatin1String(c.listino);
        picker->chkconiva->setChecked(c.conIva);
        picker->FormActivate();
        EXPECT_EQ(ConIva, c.conIva);
        // The row is looked up because the list is not in insertion order. A missing description
        // gives -1, and the assertion stops the test before that reaches cellText.
        const int r = int(descrizioni().indexOf(QLatin1String(c.descrizione)));
        ASSERT_GE(r, 0);
        EXPECT_EQ(picker->gArticoli->cellText(r, colPrezzo), c.atteso) << c.listino << " " << c.descrizione;
    }
    // "IVA inclusa" clicked while open changes the view at once.
    picker->Listino = QStringLiteral("0");
    // Starting unticked makes the click below turn the box on. click() also emits the clicked
    // signal, which setChecked() does not.
    picker->chkconiva->setChecked(false);
    picker->FormActivate();
    picker->chkconiva->click();
    EXPECT_TRUE(ConIva);
    EXPECT_EQ(picker->gArticoli->cellText(int(descrizioni().indexOf("PURCHASE")), colPrezzo), "12,20");
}

TEST_F(ArticoliPickerTest, SearchesKeepATypedQuoteAQuote)
{
    articoli({{"1", "X'1", "L'ANGOLO", 22, 0, 0, 0, false, 0, 3},
              {"2", "X1", "LANA", 22, 0, 0, 0, false, 0, 3},
              {"3", "X2", "L' ALTRO", 22, 0, 0, 0, false, 0, 4},
              {"4", "Y1", "ZAPPA", 22, 0, 0, 0, false, 0, 4}});
    picker->FormActivate();
    // A space sorts before A, and the quote before both letters, so "L' ALTRO" comes first and
    // "LANA" follows the two quoted names.
    EXPECT_EQ(descrizioni(), (QStringList{"L' ALTRO", "L'ANGOLO", "LANA", "ZAPPA"}));
    // "L' ALTRO" has a space after the quote and "LANA" has no quote, so one row is left.
    picker->ECerca->setText(QStringLiteral("L'A"));
    EXPECT_EQ(descrizioni(), QStringList{"L'ANGOLO"});
    picker->ECerca->setText(QStringLiteral("L"));
    picker->ECodice->setText(QStringLiteral("X'"));
    EXPECT_EQ(descrizioni(), QStringList{"L'ANGOLO"});
    // Read as SQL, this text would close the condition and add one that holds for every row. Taken
    // literally it matches no CODEDUE, so the list must be empty.
    picker->ECodice->setText(QStringLiteral("') OR ('1'='1"));
    EXPECT_TRUE(descrizioni().isEmpty());

    // Category filter, kept from one showing to the next while the searches are emptied.
    {
        db::Table c(&FDB->Database, QStringLiteral("CATEGOR"));
        c.open();
        // NUMREG is the number that NUMCAT refers to: ATTREZZI (4) covers "L' ALTRO" and "ZAPPA",
        // FILATI (3) the other two.
        for (const auto &[nome, numreg] : {std::pair{"ATTREZZI", 4}, std::pair{"FILATI", 3}}) {
            c.append();
            c["NOME"].setString(QLatin1String(nome));
            c["NUMREG"].setInteger(numreg);
            c.post();
        }
    }
    // Shown again now that the categories exist, since findText needs ATTREZZI in the combo box.
    picker->FormActivate();
    EXPECT_FALSE(picker->BRimuoviCategoria->isEnabled());
    picker->cCategoria->setCurrentIndex(picker->cCategoria->findText(QStringLiteral("ATTREZZI")));
    EXPECT_TRUE(picker->BRimuoviCategoria->isEnabled());
    EXPECT_EQ(descrizioni(), (QStringList{"L' ALTRO", "ZAPPA"}));
    picker->FormActivate();
    EXPECT_EQ(picker->ECerca->text(), "");
    EXPECT_EQ(descrizioni(), (QStringList{"L' ALTRO", "ZAPPA"}));
    picker->BRimuoviCategoria->click();
    EXPECT_FALSE(picker->BRimuoviCategoria->isEnabled());
    EXPECT_EQ(descrizioni().size(), 4);

    // Order by the user code.
    picker->rCodice->setChecked(true);
    EXPECT_EQ(descrizioni(),
              (QStringList{"L'ANGOLO", "LANA", "L' ALTRO", "ZAPPA"})); // "X'1" < "X1" < "X2" < "Y1"
}

TEST_F(ArticoliPickerTest, EachChoiceGoesToTheCallerAndThePickerStaysOpen)
{
    articoli({{"000017", "A", "MARTELLO"}});
    std::vector<int> scelti;
    // CodiceScelto must already hold the code when the callback runs. The code arrives as a
    // number, so "000017" becomes 17.
    picker->Chiamante = [&](int codice) {
        EXPECT_EQ(codice, picker->CodiceScelto);
        scelti.push_back(codice);
    };
    picker->FormActivate();
    EXPECT_EQ(picker->CodiceScelto, 0);
    picker->BAggiungi->click();
    picker->BAggiungi->click();
    EXPECT_EQ(scelti, (std::vector<int>{17, 17}));
    // The table is still open after two choices of the same row, so a caller can go on picking.
    EXPECT_TRUE(picker->TArticoli->active());
    EXPECT_EQ(picker->result(), 0);

    // An empty list ignores "Aggiungi" and "Modifica".
    int cartelle = 0;
    TFArticoli::ApriCartella = [&](int) { ++cartelle; };
    // No description matches, which leaves no row to act on; neither the callback nor the hook may
    // run.
    picker->ECerca->setText(QStringLiteral("NULLA"));
    picker->BAggiungi->click();
    picker->BModifica->click();
    EXPECT_EQ(scelti.size(), 2u);
    EXPECT_EQ(cartelle, 0);

    picker->BUscita->click();
    EXPECT_FALSE(picker->TArticoli->active());
    // Leaving reports Rejected even though articles were chosen, because they were already
    // delivered through Chiamante.
    EXPECT_EQ(picker->result(), int(QDialog::Rejected));
}

TEST_F(ArticoliPickerTest, ModifyCopiesTheRowIntoTheCardsWorkRow)
{
    articoli({{"5", "C5", "PINZA", 22, 3.5}, {"6", "C6", "VITE"}});
    std::vector<int> aperture;
    QString copiato;
    // The argument is 0 for "Modifica" and 1 for "Nuovo". ARTICOLO is read inside the hook because
    // the copy has to be ready by the time the card opens.
    TFArticoli::ApriCartella = [&](int nuovo) {
        aperture.push_back(nuovo);
        if (nuovo == 0) {
            db::Table w(&FDB->Database, QStringLiteral("ARTICOLO"));
            w.open();
            EXPECT_EQ(w.recordCount(), 1);
            copiato =
                w["DESCRIZION"].asString() + " " + w["CODICE"].asString() + " " + w["PREZZOACQ"].asString();
        }
    };
    picker->FormActivate();
    // Narrows the list to PINZA, which makes it the row that "Modifica" copies.
    picker->ECerca->setText(QStringLiteral("PIN"));
    picker->BModifica->click();
    picker->BNuovo->click();
    EXPECT_EQ(aperture, (std::vector<int>{0, 1}));
    EXPECT_EQ(copiato, "PINZA 5 3,5");
}

TEST_F(ArticoliPickerTest, StockColumn)
{
    // The descriptions begin with A to E, so the sorted list keeps this order and the row numbers
    // below are fixed.
    articoli({{"1", "S1", "A ZERO VIRGOLA QUATTRO", 22, 0, 0, 0, false, 10},
              {"2", "S2", "B ZERO VIRGOLA SEI", 22, 0, 0, 0, false, 10},
              {"3", "S3", "C MEZZO", 22, 0, 0, 0, false, 0.5},
              {"ABC", "S4", "D CODICE NON NUMERICO", 22, 0, 0, 0, false, 7},
              {"30000", "S5", "E FUORI", 22, 0, 0, 0, false, 7}});
    // The numeric CODICE is the index, and the stock is CARICO + Accum1 - Accum2: 10 + 2 - 11.6 =
    // 0.4 for code 1, and 10 - 9.4 = 0.6 for code 2.
    Accum1[1] = 2;
    Accum2[1] = 11.6; // 0.4
    Accum2[2] = 9.4;  // 0.6
    picker->SetDisponibilita(true);
    EXPECT_EQ(picker->width(), 673);
    picker->FormActivate();
    auto *model = picker->gArticoli->model();
    // A cell is red when its stock rounds to zero: 0.4 does, while 0.6 rounds to 1 and keeps the
    // normal colour.
    const auto rosso = [&](int r) {
        return model->data(model->index(r, colDisp), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
    };
    EXPECT_EQ(picker->gArticoli->cellText(0, colDisp), "0,40");
    EXPECT_TRUE(rosso(0));
    EXPECT_EQ(picker->gArticoli->cellText(1, colDisp), "0,60");
    EXPECT_FALSE(rosso(1));
    EXPECT_TRUE(rosso(2));                                   // 0.5 rounds to even: 0
    EXPECT_EQ(picker->gArticoli->cellText(3, colDisp), "7"); // CARICO alone
    EXPECT_EQ(picker->gArticoli->cellText(4, colDisp), "");
    picker->SetDisponibilita(false);
    // The stock column accounts for 64 pixels of dialog width, 673 with it and 609 without.
    EXPECT_EQ(picker->width(), 609);
    EXPECT_TRUE(picker->gArticoli->isColumnHidden(colDisp));
}
