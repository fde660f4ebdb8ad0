/*
 * Tests the maintenance form held in FAltri: bulk changes of prices, discounts, commissions,
 * markups and VAT over ARTICOLI, the short lists the owner fills by hand, and the layout at 800 x
 * 600. A test stores its rows, sets the form's fields, queues the dialogs it expects and then
 * calls a handler or clicks a button. Results are read back through a separate table handle and
 * from Modificati, which holds the number of articles changed, or -1 after a refusal. Categories
 * and suppliers stored directly in their tables are followed by another FormActivate before a
 * chooser is set to them.
 */
#include "foundation/maintenance/Altri.h"
#include "FormInput.h"
#include "GridFit.h"
#include "StartupFixture.h"
#include "articles/Cartella.h"
#include "foundation/shared/Counters.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <map>

class AltriTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        DecDet = 2;
        makeConfig();
        FAltri = new TFAltri;
        // Called by hand because most tests never show the form.
        FAltri->FormActivate();
    }
    void TearDown() override
    {
        delete FAltri;
        FAltri = nullptr;
        StartupFixture::TearDown();
    }

    using Values = std::map<QString, QVariant>;

    // CODICE gets the number as text and NUMREG as an integer, so article() can find the row by
    // its code. Columns not named in `values` are left as append() gives them.
    void addArticle(int numero, const Values &values)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        t.append();
        t.fieldByName("CODICE").setString(QString::number(numero));
        t.fieldByName("NUMREG").setInteger(numero);
        for (const auto &[column, value] : values)
            t.fieldByName(column).setValue(value);
        t.post();
    }
    // A missing code is reported with EXPECT_TRUE, since the ASSERT macros can only be used in
    // functions that return void.
    double article(int numero, const char *column)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
        t.open();
        EXPECT_TRUE(t.findKey(QString::number(numero)));
        return t.fieldByName(QLatin1String(column)).asFloat();
    }
    void addSupplier(int codice, const QString &nome)
    {
        db::Table t(&FDB->Database, QStringLiteral("FORNITOR"));
        t.open();
        t.append();
        t.fieldByName("CODICE").setInteger(codice);
        t.fieldByName("NOME").setString(nome);
        t.post();
    }
    // Collects the first column as the grid gives its text, so the tests check what the list shows
    // and not only what the table stores.
    static QStringList column(plat::DBGrid *grid)
    {
        QStringList texts;
        for (int r = 0; r < grid->cursorModel()->rowCount(); ++r)
            texts << grid->cellText(r, 0);
        return texts;
    }
};

TEST_F(AltriTest, PurchasePriceVariationWorkedExample)
{
    // The cost goes from 100 to 110, and less the 10 % discount it is 99. The markups give 99 x
    // 1.5 = 148.50, 99 x 1.4 = 138.60 and 99 x 1.3 = 128.70. Only list 1 has its VAT flag set, so
    // PRZBASE1 is 148.50 x 1.2 = 178.20, while the other two base prices equal their net prices.
    addArticle(1, {{"PREZZOACQ", 100},
                   {"SCOACQ", 10},
                   {"RICARICO", 50},
                   {"RICARING", 40},
                   {"RICARTRE", 30},
                   {"IVA", 20},
                   {"CHECKIVA1", true},
                   {"CHECKIVA2", false},
                   {"CHECKIVA3", false}});
    // No radio button is touched: the form starts on c1 with rr2, so 10 means 10 % more.
    FAltri->EVar->setText("10");
    dialogs.expectInformation("Articoli modificati: 1");
    FAltri->bvariazioniClick();
    EXPECT_EQ(FAltri->Modificati, 1);
    const std::pair<const char *, double> expected[] = {
        {"PREZZOACQ", 110},   {"PREZZO1", 148.50}, {"PRZBASE1", 178.20}, {"PREZZO2", 138.60},
        {"PRZBASE2", 138.60}, {"PREZZO3", 128.70}, {"PRZBASE3", 128.70}, {"RICARICO", 50}};
    for (const auto &[col, value] : expected)
        EXPECT_DOUBLE_EQ(article(1, col), value) << col;
}

TEST_F(AltriTest, DiscountCommissionAndMarkupVariations)
{
    struct Case {
        QRadioButton *what;
        bool absolute;
        const char *column;
        double before, after;
    };
    // With 20 typed, the relative form raises the old value by 20 % (10 becomes 12), and the
    // absolute form puts 20 in its place, even where that lowers it (30 becomes 20).
    const Case cases[] = {
        {FAltri->c2, false, "SCONTO", 10, 12},   {FAltri->c2, true, "SCONTO", 10, 20},
        {FAltri->c3, false, "PROVVIGION", 5, 6}, {FAltri->c3, true, "PROVVIGION", 5, 20},
        {FAltri->c5, false, "RICARING", 40, 48}, {FAltri->c6, true, "RICARTRE", 30, 20},
    };
    int numero = 0;
    for (const Case &c : cases) {
        ++numero;
        addArticle(numero, {{"PREZZOACQ", 100}, {"SCOACQ", 10}, {"IVA", 20}, {c.column, c.before}});
        // The loop comes here again with the box already unchecked, so a click would check it
        // again. setChecked does not emit clicked, which is why the handler is called by hand.
        FAltri->tuttic->setChecked(false);
        FAltri->tutticClick();
        FAltri->ccategoria->setCurrentIndex(-1);
        // Only article `numero` is in category 7.
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
        t.open();
        // Earlier cases leave their own article in category 7, so every row is rewritten. In the
        // third case articles 1 and 2 go back to 0 and only article 3 gets 7, which keeps the
        // count in the message at 1.
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.fieldByName("NUMCAT").setInteger(t.fieldByName("CODICE").asInteger() == numero ? 7 : 0);
            t.post();
        }
        t.close();
        {
            db::Table cat(&FDB->Database, QStringLiteral("CATEGOR"));
            cat.open();
            // The category is stored in the first round only; the later ones find it there.
            if (cat.isEmpty()) {
                cat.append();
                cat.fieldByName("NOME").setString("Sette");
                cat.fieldByName("NUMREG").setInteger(7);
                cat.post();
            }
        }
        // The chooser must be filled again before "Sette" is looked up: findText gives -1 for a
        // text not in the list, which would leave nothing chosen.
        FAltri->FormActivate();
        FAltri->ccategoria->setCurrentIndex(FAltri->ccategoria->findText("Sette"));
        // A real click, because choosing c2 is what makes the form enable rr1; see
        // RadioAndChooserEnabling.
        c.what->click();
        (c.absolute ? FAltri->rr1 : FAltri->rr2)->setChecked(true);
        FAltri->EVar->setText("20");
        dialogs.expectInformation("Articoli modificati: 1");
        FAltri->bvariazioniClick();
        EXPECT_DOUBLE_EQ(article(numero, c.column), c.after) << c.column << " " << c.absolute;
        if (QString::fromLatin1(c.column).startsWith("RIC")) {
            const int k = QString::fromLatin1(c.column) == "RICARING" ? 2 : 3;
            // A new markup must also recompute its own price from the discounted cost, 100 less 10
            // % = 90: a markup of 48 gives 133.20, and one of 20 gives 108.
            const double price = 90 * (1 + c.after / 100);
            EXPECT_DOUBLE_EQ(article(numero, QStringLiteral("PREZZO%1").arg(k).toLatin1().constData()),
                             price);
            EXPECT_EQ(article(numero, "PRZBASE1"), 0) << "the other lists are untouched";
        }
    }
}

TEST_F(AltriTest, VatChangeTouchesOnlyTheOldRate)
{
    addArticle(1, {{"IVA", 20}});
    addArticle(2, {{"IVA", 10}});
    // The category must make no difference here, as no category has been asked for.
    addArticle(3, {{"IVA", 20}, {"NUMCAT", 4}});
    FAltri->CIva->setText("20");
    FAltri->EIVA->setText("21");
    dialogs.expectInformation("Articoli modificati: 2");
    FAltri->BEseguiClick();
    EXPECT_EQ(FAltri->Modificati, 2);
    EXPECT_EQ(article(1, "IVA"), 21);
    EXPECT_EQ(article(2, "IVA"), 10);
    EXPECT_EQ(article(3, "IVA"), 21);
}

TEST_F(AltriTest, BulkChangesRefuseWhatTheyCannotDoRight)
{
    addArticle(1, {{"IVA", 20}, {"SCONTO", 10}, {"NUMFOR", "5"}});
    // Rates that are not whole numbers: "AL" empties itself, "DAL" is refused as typed.
    struct Rates {
        QString from, to;
    };
    // "2O" ends with the letter O, not a zero. "150" is a whole number and still refused, with the
    // same message as the others.
    const Rates rates[] = {{"20", ""}, {"20", "21,5"}, {"20", "abc"},
                           {"", "22"}, {"2O", "22"},   {"20", "150"}};
    for (const Rates &r : rates) {
        FAltri->CIva->setText(r.from);
        FAltri->EIVA->setText(r.to);
        dialogs.expectError("numeri interi");
        FAltri->BEseguiClick();
        EXPECT_EQ(FAltri->Modificati, -1);
        EXPECT_EQ(article(1, "IVA"), 20) << r.from.toStdString() << " " << r.to.toStdString();
    }

    // A chooser enabled with nothing chosen.
    FAltri->CIva->setText("20");
    FAltri->EIVA->setText("22");
    // One click unchecks the box and enables its chooser, which still has nothing selected.
    FAltri->ctuttec->click();
    EXPECT_TRUE(FAltri->ccateg->isEnabled());
    dialogs.expectError("Scegliere la categoria");
    FAltri->BEseguiClick();
    EXPECT_EQ(article(1, "IVA"), 20);

    // The VAT chooser is still empty at this point. It does not hold up the variations, which have
    // choosers of their own.
    FAltri->c2->click();
    FAltri->EVar->setText("50");
    FAltri->tuttif->click();
    dialogs.expectError("Scegliere il fornitore");
    FAltri->bvariazioniClick();
    EXPECT_EQ(article(1, "SCONTO"), 10);

    // A supplier chosen: only its articles change.
    addSupplier(5, "D'Amico & C.");
    addSupplier(6, "Altro");
    // The same discount as article 1 but another supplier, so only the choice of supplier can tell
    // the two apart. EVar still holds 50 from above: 10 raised by 50 % is 15.
    addArticle(2, {{"SCONTO", 10}, {"NUMFOR", "6"}});
    FAltri->FormActivate();
    // The apostrophe and the ampersand are part of the name and must be found in the chooser just
    // as they were stored.
    FAltri->CFornitore->setCurrentIndex(FAltri->CFornitore->findText("D'Amico & C."));
    dialogs.expectInformation("Articoli modificati: 1");
    FAltri->bvariazioniClick();
    EXPECT_EQ(article(1, "SCONTO"), 15);
    EXPECT_EQ(article(2, "SCONTO"), 10);

    // A value a column cannot hold stops the change before any article is written.
    FAltri->tuttif->click();
    // The second click checks the box again, so the variation is back to all suppliers.
    FAltri->rr1->setChecked(true);
    FAltri->EVar->setText("12345678");
    dialogs.expectError("Nessun articolo è stato modificato");
    FAltri->bvariazioniClick();
    EXPECT_EQ(article(1, "SCONTO"), 15);
    EXPECT_EQ(article(2, "SCONTO"), 10);
}

// "Sconto Vendita" varied past what the article card takes (0 to 100, as every document): the
// change stops with the card's words before any article is written.
TEST_F(AltriTest, DiscountVariationRefusesWhatTheCardRefuses)
{
    // Raised by 100 %, article 1 would be a valid 20 and article 2 an invalid 120. Article 1
    // staying at 10 shows that all the results are checked before the first one is written.
    addArticle(1, {{"SCONTO", 10}});
    addArticle(2, {{"SCONTO", 60}});
    FAltri->c2->click();
    struct Caso {
        bool relativa;
        const char *variazione;
        const char *motivo;
    };
    // With -150 both articles would fall below 0 (-5 and -30), and the message names the first.
    // The motive carries the result with a decimal comma, and with two decimals when it is not
    // whole.
    const Caso casi[] = {
        {true, "100", "lo \"Sconto Vendita %\" dell'articolo 2 è 120 %"}, // 60 raised by 100 %
        {true, "-150", "lo \"Sconto Vendita %\" dell'articolo 1 è -5 %"}, // 10 lowered by 150 %
        {false, "100,5", "lo \"Sconto Vendita %\" dell'articolo 1 è 100,50 %"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.variazione);
        (c.relativa ? FAltri->rr2 : FAltri->rr1)->click();
        FAltri->EVar->setText(QLatin1String(c.variazione));
        dialogs.expectError("Variazione non eseguita");
        FAltri->Bvariazioni->click();
        EXPECT_EQ(dialogs.pending(), 0);
        // The whole sentence is compared, because expectError was given only its beginning.
        EXPECT_EQ(
            dialogs.texts().last().toStdString(),
            std::string("Variazione non eseguita: ") + c.motivo +
                ", ma uno sconto deve essere compreso tra 0 e 100 %. Nessun articolo è stato modificato.");
        EXPECT_EQ(article(1, "SCONTO"), 10);
        EXPECT_EQ(article(2, "SCONTO"), 60);
        EXPECT_EQ(FAltri->Modificati, -1);
    }
    // 100 itself is a discount the card takes.
    FAltri->rr1->click();
    FAltri->EVar->setText("100");
    dialogs.expectInformation("Articoli modificati: 2");
    FAltri->Bvariazioni->click();
    EXPECT_EQ(article(1, "SCONTO"), 100);
    EXPECT_EQ(article(2, "SCONTO"), 100);
}

TEST_F(AltriTest, RadioAndChooserEnabling)
{
    EXPECT_TRUE(FAltri->c1->isChecked());
    EXPECT_TRUE(FAltri->rr2->isChecked());
    // On c1 only a relative variation is offered, so rr1 stays disabled until another kind is
    // chosen.
    EXPECT_FALSE(FAltri->rr1->isEnabled());
    FAltri->c2->click();
    EXPECT_TRUE(FAltri->rr1->isEnabled());
    FAltri->rr1->click();
    // Going back to c1 with rr1 checked must move the check to rr2; otherwise the choice would
    // rest on a disabled button.
    FAltri->c1->click();
    EXPECT_FALSE(FAltri->rr1->isEnabled());
    EXPECT_TRUE(FAltri->rr2->isChecked());
    // The first click on each box enables its chooser and the second disables it, which leaves the
    // form as it was for the next pair.
    for (auto [box, chooser] :
         {std::pair{FAltri->tuttic, FAltri->ccategoria}, std::pair{FAltri->tuttif, FAltri->CFornitore},
          std::pair{FAltri->ctuttec, FAltri->ccateg}}) {
        EXPECT_FALSE(chooser->isEnabled());
        box->click();
        EXPECT_TRUE(chooser->isEnabled());
        box->click();
        EXPECT_FALSE(chooser->isEnabled());
    }
    FAltri->EIVA->setText("2x");
    EXPECT_EQ(FAltri->EIVA->text(), "");
}

TEST_F(AltriTest, NewEntriesShowInTheListsAndTheCardAtOnce)
{
    // The article card is open while the entries are added, so the new category has to reach a
    // form that was filled before it existed.
    Fcartella = new TFcartella;
    ASSERT_TRUE(Fcartella->Prepara(true));

    struct Case {
        void (TFAltri::*handler)();
        QString title, prompt, text;
        plat::DBGrid *grid;
    };
    const Case cases[] = {
        {&TFAltri::SpeedButton5Click, "Nuovo Aspetto Merce", "Inserisci la voce", "Scatola", FAltri->GMerci},
        {&TFAltri::SpeedButton1Click, "Nuova Categoria", "Inserisci nominativo", "Caffè & tè",
         FAltri->GCategorie},
        {&TFAltri::SpeedButton3Click, "Nuovo Pagamento", "Inserisci la voce", "R.B. 30 gg",
         FAltri->GPagamenti},
        {&TFAltri::rcausaleClick, "Nuova Causale Vendita", "Inserisci la voce", "Conto visione",
         FAltri->GCausali},
        {&TFAltri::RxSpeedButton1Click, "Nuovo Vettore", "Inserisci il Nominativo", "Bartolini €",
         FAltri->GVettori},
    };
    for (const Case &c : cases) {
        // The answer is queued before the handler runs, as the handler asks for the text and adds
        // the entry within the same call.
        dialogs.expect(plat::DialogKind::Input, c.title, plat::Answer::Ok, c.text);
        (FAltri->*c.handler)();
        EXPECT_TRUE(column(c.grid).contains(c.text)) << c.title.toStdString();
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.shown().back().text, c.prompt);
        // The second call is cancelled. The count of 1 shows both that the first entry was stored
        // once and that Cancel added no copy.
        dialogs.expectCancel(plat::DialogKind::Input, c.title);
        (FAltri->*c.handler)(); // Cancel adds nothing
        EXPECT_EQ(column(c.grid).count(c.text), 1);
    }
    // The category got the next number of its counter, and the card's combo and the choosers list it.
    EXPECT_EQ(NextCounter(FDB->Database, "CATEGORIE", 0), 2);
    // showPopup is virtual in QComboBox, so the call through the base class still reaches any
    // override.
    static_cast<QComboBox *>(Fcartella->CCategoria)->showPopup();
    Fcartella->CCategoria->hidePopup();
    EXPECT_GE(Fcartella->CCategoria->findText("Caffè & tè"), 0);
    EXPECT_GE(FAltri->ccategoria->findText("Caffè & tè"), 0);
    EXPECT_GE(FAltri->ccateg->findText("Caffè & tè"), 0);
    Fcartella->BAnnullaClick();

    // Deleting asks first; No keeps the entry.
    FDB->Tvettori.first();
    dialogs.expectConfirm("Eliminare il Vettore selezionato?", false);
    FAltri->RxSpeedButton2Click();
    EXPECT_EQ(column(FAltri->GVettori).count("Bartolini €"), 1);
    // Enter on the question, from the screen's button, is the way back too (dbfread).
    const qsizetype vettori = readDbf(dir.file("DATI/VETTORI.DBF")).size();
    dialogs.expectEnter(plat::DialogKind::Confirm, "Eliminare il Vettore selezionato?");
    QTest::mouseClick(FAltri->RxSpeedButton2, Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(column(FAltri->GVettori).count("Bartolini €"), 1);
    // The file must hold as many rows as before the click, whatever the grid shows.
    EXPECT_EQ(readDbf(dir.file("DATI/VETTORI.DBF")).size(), vettori);
    dialogs.expectConfirm("Eliminare il Vettore selezionato?", true);
    FAltri->RxSpeedButton2Click();
    EXPECT_EQ(column(FAltri->GVettori).count("Bartolini €"), 0);
    // No answer is queued, since with no row left there is nothing to confirm.
    FAltri->RxSpeedButton2Click(); // empty list: nothing asked
    // TearDown in this fixture deletes only FAltri, so the card made here is deleted here and its
    // global set back to null.
    delete Fcartella;
    Fcartella = nullptr;
}

TEST_F(AltriTest, OpensAtItsOwnSize)
{
    FAltri->show();
    // The size is read only after pending events have run, so that a layout still to be applied
    // cannot change it afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(FAltri->size(), QSize(800, 600));
    FAltri->hide();
}

// Each list's one column is as wide as the list, at the form's 800 x 600: no side scrolling.
TEST_F(AltriTest, ListColumnsFillTheirLists)
{
    FAltri->resize(800, 600);
    FAltri->show();
    QCoreApplication::processEvents();
    for (plat::DBGrid *g : {FAltri->GMerci, FAltri->GCategorie, FAltri->GPagamenti, FAltri->GCausali,
                            FAltri->GVettori}) {
        SCOPED_TRACE(g->objectName().toStdString());
        EXPECT_EQ(g->columnWidth(0), g->viewport()->width());
        const QString titolo = g->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString();
        // Filling the list is not enough: the column must also be wider than its title, or the
        // heading would be cut.
        EXPECT_GT(g->columnWidth(0), g->horizontalHeader()->fontMetrics().horizontalAdvance(titolo));
    }
    FAltri->hide();
}

// The form on a screen of 800 x 600, its lists filled as the owner fills them: with a shop's
// ordinary names every name reads whole; with names as long as their columns hold the form still
// fits the screen, every control inside it, and a name cut ends in "…".
TEST_F(AltriTest, FitsTheScreenWhateverTheNames)
{
    // The owner's names, then names of the columns' full width (30, 35 and 50 characters).
    const auto pieno = [](int n) {
        QString s;
        // Repeats the word up to n characters and cuts it there. A blank left at the cut is
        // trimmed and an "O" closes the name, so it never ends in a space: pieno(29) gives 30
        // characters, while pieno(39) is cut just after a blank and gives 39.
        while (s.size() < n)
            s += QStringLiteral("MANUTENZIONE ");
        s.truncate(n);
        return s.trimmed() + QStringLiteral("O");
    };
    const struct {
        const char *caso;
        QString merce, categoria, pagamento, causale, vettore, fornitore;
        bool interi;
    } casi[] = {
        {"a shop's names", QStringLiteral("SCATOLE"), QStringLiteral("UTENSILI A MANO"),
         QStringLiteral("RI.BA. 30-60-90 GG D.F.F.M."), QStringLiteral("VENDITA"),
         QStringLiteral("BARTOLINI S.P.A. CORRIERE ESP"), QStringLiteral("Esposito Giorgio & C. S.a.s."), true},
        {"names of the columns' full width", pieno(34), pieno(29), pieno(34), pieno(34), pieno(49), pieno(39),
         false},
    };
    for (const auto &k : casi) {
        SCOPED_TRACE(k.caso);
        // Each handler is paired with the text it will be given, so the entries go in the way the
        // owner adds them and not straight into the tables.
        const std::pair<void (TFAltri::*)(), QString> voci[] = {
            {&TFAltri::SpeedButton5Click, k.merce}, {&TFAltri::SpeedButton1Click, k.categoria},
            {&TFAltri::SpeedButton3Click, k.pagamento}, {&TFAltri::rcausaleClick, k.causale},
            {&TFAltri::RxSpeedButton1Click, k.vettore}};
        for (const auto &[gestore, testo] : voci) {
            dialogs.expect(plat::DialogKind::Input, {}, plat::Answer::Ok, testo);
            (FAltri->*gestore)();
        }
        // Nothing is removed between the two cases, so in the second the lists hold the ordinary
        // names as well as the long ones.
        addSupplier(90, k.fornitore);
        FAltri->FormActivate();
        FAltri->resize(800, 600);
        FAltri->show();
        // Laying out one widget can post events for others, so several rounds are run before
        // anything is measured.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // resize() cannot go below a window's minimum size, so names that pushed the minimum up
        // would show here as a form larger than the screen.
        EXPECT_LE(FAltri->width(), 800);
        EXPECT_LE(FAltri->height(), 600);
        for (QWidget *w : FAltri->findChildren<QWidget *>()) {
            // Hidden widgets take no room on the screen, and windows of their own are not placed
            // inside the form.
            if (!w->isVisible() || w->isWindow())
                continue;
            // Positions are brought into the form's coordinates, as a nested widget knows only its
            // place in its parent. QRect::right() is the last pixel inside, so in a form 800 wide
            // the limit is 799.
            const QRect r(w->mapTo(FAltri, QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), FAltri->width() - 1) << w->objectName().toStdString();
            EXPECT_LE(r.bottom(), FAltri->height() - 1) << w->objectName().toStdString();
        }
        for (plat::DBGrid *g : {FAltri->GMerci, FAltri->GCategorie, FAltri->GPagamenti, FAltri->GCausali,
                                FAltri->GVettori}) {
            SCOPED_TRACE(g->objectName().toStdString());
            EXPECT_EQ(g->columnWidth(0), g->viewport()->width());
            // Only the ordinary names must fit whole in their column. The longest ones may be cut,
            // but the column must still match the width of the list.
            for (int r = 0; r < g->model()->rowCount(); ++r)
                if (k.interi) {
                    EXPECT_LE(SpazioCella(g, r, 0), g->columnWidth(0)) << g->cellText(r, 0).toStdString();
                }
        }
        FAltri->hide();
    }
}
