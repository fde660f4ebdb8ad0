// The supplier-order and return editor: documents typed as a shop owner types them, stored, read
// back column for column by python3-dbfread, reopened and changed; the numbers each kind proposes
// and keeps; packages and weight; leaving without saving.

#include "GridFit.h"
#include "OrdineFixture.h"
#include "db/Table.h"
#include "foundation/shared/Giacenze.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "sales/editor/GrigliaRighe.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Drives one editor in two modes: 1 for orders, kept in ORDINI with lines in ARCART_O, and 2 for
// returns, kept in ACQUISTI with lines in ARCART_R. A case that saves opens the editor, types
// through the fixture's helpers, clicks save and checks that the page has hidden before it reads
// the tables back. Each opening deletes the previous editor and sets `ordine` and `page` again, so
// a widget pointer taken earlier must not be used afterwards. Settings and article cards are
// prepared before the editor opens, and dialog answers are queued before the click that raises the
// dialog.
class OrdineReso : public OrdineFixture {
  protected:
    // Goes through `unica`, so a COUNTERS table without exactly one row also fails the calling
    // test. A blank or misspelt field reads as 0.
    int contatore(const char *nome)
    {
        const QJsonObject k = unica(leggi(QStringLiteral("COUNTERS")));
        return k[QLatin1String(nome)].toInt();
    }
};

// One expected line as typed: `prezzo` is the unit price before any line discount and `importo`
// the amount after it. The DADO line has price 2 and amount 1.8.
struct RigaAttesa {
    int codice;
    const char *descrizione;
    double quantita;
    double prezzo; // 0: stored blank
    double importo;
};

// Compares by position, so `attese` must follow the stored line order. The supplier number 11 and
// the date 10/03/2026 are fixed here, which limits it to documents for FERRAMENTA NORD made on the
// fixture's day.
void confronta(const QJsonArray &righe, const std::vector<RigaAttesa> &attese, int numReg)
{
    // Checked first so that the loop cannot index past the stored rows. A failure returns from
    // this function only; the calling test goes on.
    ASSERT_EQ(righe.size(), int(attese.size()));
    for (size_t i = 0; i < attese.size(); ++i) {
        const QJsonObject r = righe[int(i)].toObject();
        SCOPED_TRACE(attese[i].descrizione);
        EXPECT_EQ(r[QStringLiteral("NUMREG")].toInt(), numReg);
        EXPECT_EQ(r[QStringLiteral("CODICE")].toInt(), attese[i].codice);
        EXPECT_EQ(r[QStringLiteral("DESCRIZION")].toString(), QString::fromUtf8(attese[i].descrizione));
        EXPECT_DOUBLE_EQ(r[QStringLiteral("QUANTITA")].toDouble(), attese[i].quantita);
        if (attese[i].prezzo == 0)
            EXPECT_TRUE(r[QStringLiteral("PREZZO")].isNull());
        else
            EXPECT_DOUBLE_EQ(r[QStringLiteral("PREZZO")].toDouble(), attese[i].prezzo);
        EXPECT_DOUBLE_EQ(r[QStringLiteral("IMPORTO")].toDouble(), attese[i].importo);
        EXPECT_EQ(r[QStringLiteral("NUMCLI")].toString(), QStringLiteral("11"));
        EXPECT_EQ(r[QStringLiteral("DATAREG")].toString(), QStringLiteral("10/03/2026"));
        // The stored lines of these kinds carry no letter or cost; they keep the pack size they
        // were made with (none for these articles), from which a reopened document counts.
        EXPECT_EQ(r[QStringLiteral("TIPO")].toString(), QString());
        EXPECT_TRUE(r[QStringLiteral("PREZZOACQ")].isNull());
        // Needed beside the next check: a null would also read as 0, and here the pack size must
        // be a stored 0.
        EXPECT_FALSE(r[QStringLiteral("IMBALLO")].isNull());
        EXPECT_DOUBLE_EQ(r[QStringLiteral("IMBALLO")].toDouble(), 0);
    }
}

} // namespace

// Follows one order through three openings: typed and stored, reopened and changed, then a fresh
// one opened only to see the number it proposes. The later parts depend on record 1 left by the
// first.
TEST_F(OrdineReso, SupplierOrderIsStoredAsTypedReopenedAndChanged)
{
    apriOrdine(1);
    EXPECT_EQ(ordine->lname->text(), QStringLiteral("ORDINE DI ACQUISTO"));
    EXPECT_EQ(ordine->ts->count(), 1);
    EXPECT_TRUE(ordine->bantep->isVisible());
    EXPECT_TRUE(ordine->bemail->isVisible());
    EXPECT_FALSE(ordine->PR->isVisible());
    EXPECT_EQ(testata->fieldByName("NUMFAT").asInteger(), 1); // an empty ORDINI starts at 1
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    // Choosing the supplier brings its payment term into the head; COLORIFICIO SUD brings another
    // one in the next test.
    EXPECT_EQ(testata->fieldByName("PAGAMENTO").asString(), QStringLiteral("RI.BA. 30 GG"));
    perBarcode(QStringLiteral("8001234567890")); // VITE at 5, VAT 22
    perCodice(QStringLiteral("DAD5"));           // DADO at 2 less 10 %, VAT 10
    page->AddPicked(3);                          // COLLA at 4
    // The second pick of the same article raises the quantity of its line instead of adding one,
    // so the six entries typed here give five stored lines.
    page->AddPicked(3);                          // again: quantity 2
    rigaLibera(QStringLiteral("TRASPORTO"), 1, 100, 22);
    // A line with only a description, without quantity or price, must still be stored; it is the
    // row expected with a blank price.
    rigaLibera(QStringLiteral("CONSEGNA URGENTE"), 0, 0, 0);
    type(page->dbsconto, QStringLiteral("10"));
    page->BSalvaClick();
    // The page hides once the save has gone through. Stopping here avoids a trail of misleading
    // failures from tables that were never written.
    ASSERT_TRUE(page->isHidden());

    const QJsonObject h = unica(leggi(QStringLiteral("ORDINI")));
    EXPECT_EQ(h[QStringLiteral("NUMREG")].toInt(), 1);
    EXPECT_EQ(h[QStringLiteral("NUMFAT")].toInt(), 1);
    EXPECT_EQ(h[QStringLiteral("TIPO")].toString(), QStringLiteral("O"));
    EXPECT_EQ(h[QStringLiteral("TIPODOC")].toString(), QString());
    EXPECT_EQ(h[QStringLiteral("FORNITORE")].toString(), QStringLiteral("FERRAMENTA NORD"));
    EXPECT_EQ(h[QStringLiteral("NUMFOR")].toString(), QStringLiteral("11"));
    EXPECT_EQ(h[QStringLiteral("INDIRIZZO")].toString(), QStringLiteral("VIA DEI MILLE 4"));
    EXPECT_EQ(h[QStringLiteral("CAP")].toInt(), 20100);
    EXPECT_EQ(h[QStringLiteral("CITTA")].toString(), QStringLiteral("MILANO"));
    EXPECT_EQ(h[QStringLiteral("PROV")].toString(), QStringLiteral("MI"));
    EXPECT_EQ(h[QStringLiteral("PIVACF")].toString(), QStringLiteral("01234567890"));
    EXPECT_EQ(h[QStringLiteral("DATAFAT")].toString(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(h[QStringLiteral("MYDATA")].toString(), QStringLiteral("20260310"));
    EXPECT_EQ(h[QStringLiteral("CONSEGNA")].toString(), QStringLiteral("Mittente"));
    EXPECT_FALSE(h[QStringLiteral("PAGATO")].toBool());
    EXPECT_TRUE(h[QStringLiteral("ISCONTAB")].toBool());
    EXPECT_TRUE(h[QStringLiteral("AUTOMATICO")].toBool());
    EXPECT_DOUBLE_EQ(h[QStringLiteral("SCONTO")].toDouble(), 10);
    // 113 at 22 % and 1.80 at 10 %, less 10 %: 101.70 + 1.62; tax 22.374 + 0.162.
    EXPECT_DOUBLE_EQ(h[QStringLiteral("IMPONIBILE")].toDouble(), 103.32);
    // The tax is rounded after the two rates are added: 22.374 + 0.162 = 22.536, stored as 22.54.
    // Rounding each rate first would give 22.37 + 0.16 = 22.53 and a total one cent lower.
    EXPECT_DOUBLE_EQ(h[QStringLiteral("IMPOSTA")].toDouble(), 22.54);
    EXPECT_DOUBLE_EQ(h[QStringLiteral("TOTALE")].toDouble(), 125.86);
    confronta(leggi(QStringLiteral("ARCART_O")),
              {{1, "VITE 10 MM", 1, 5, 5},
               {2, "DADO 5 MM", 1, 2, 1.8},
               {3, "COLLA VINILICA", 2, 4, 8},
               {30000, "TRASPORTO", 1, 100, 100},
               {30000, "CONSEGNA URGENTE", 0, 0, 0}},
              1);
    // An order's record number is counted under ACQUISTI although its head lies in ORDINI. The
    // same check after the second save shows that storing a changed order takes no new number.
    EXPECT_EQ(contatore("ACQUISTI"), 1);
    // Orders keep no number in the settings file.
    EXPECT_EQ(iniReso(), QString());
    EXPECT_EQ(iniNumero(), QString());
    // An order moves no stock.
    CalcolaGiacenze(FDB->Database, false, false, 2026);
    EXPECT_DOUBLE_EQ(Accum1[1], 0);
    EXPECT_DOUBLE_EQ(Accum2[1], 0);

    // Reopened: a quantity changed and a line removed; stored again under the same keys.
    apriOrdine(1, 0, 1);
    EXPECT_EQ(ordine->windowTitle(), QStringLiteral("Modifica"));
    page->TElementi.first();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("VITE 10 MM"));
    page->TElementi.edit();
    page->TElementi["QUANTITA"].setFloat(3);
    page->TElementi.post();
    // Moves from VITE to DADO, because the button below removes the current line. DADO was the
    // only line at 10 %, so only the 22 % rate is left.
    page->TElementi.next();
    page->SpeedButton2Click();
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());
    const QJsonObject h2 = unica(leggi(QStringLiteral("ORDINI")));
    EXPECT_EQ(h2[QStringLiteral("NUMREG")].toInt(), 1);
    EXPECT_EQ(h2[QStringLiteral("NUMFAT")].toInt(), 1);
    // The lines are now 15 + 8 + 100 = 123. The head discount typed at the first save still
    // applies after reopening: 123 - 12.30 = 110.70, tax 24.354 stored as 24.35, total 135.05.
    EXPECT_DOUBLE_EQ(h2[QStringLiteral("IMPONIBILE")].toDouble(), 110.7); // 123 less 10 %
    EXPECT_DOUBLE_EQ(h2[QStringLiteral("IMPOSTA")].toDouble(), 24.35);
    EXPECT_DOUBLE_EQ(h2[QStringLiteral("TOTALE")].toDouble(), 135.05);
    confronta(leggi(QStringLiteral("ARCART_O")),
              {{1, "VITE 10 MM", 3, 5, 15},
               {3, "COLLA VINILICA", 2, 4, 8},
               {30000, "TRASPORTO", 1, 100, 100},
               {30000, "CONSEGNA URGENTE", 0, 0, 0}},
              1);
    EXPECT_EQ(contatore("ACQUISTI"), 1);

    // The next order follows the highest number.
    apriOrdine(1);
    EXPECT_EQ(testata->fieldByName("NUMFAT").asInteger(), 2);
    // Nothing was typed, so the total has not changed and no question about saving is expected;
    // none is queued.
    page->BUscitaClick();
}

// A single rate with round numbers, checked on the screen before the save and in the table after
// it: 100 - 10 = 90, tax 19.80, total 109.80. The labels are compared as text, with a decimal
// comma.
TEST_F(OrdineReso, HeadDiscountOfTenOnAHundredAtTwentyTwo)
{
    apriOrdine(1);
    scegliFornitore(QStringLiteral("COLORIFICIO SUD"));
    EXPECT_EQ(testata->fieldByName("PAGAMENTO").asString(), QStringLiteral("Rimessa diretta"));
    rigaLibera(QStringLiteral("SERVIZIO"), 1, 100, 22);
    type(page->dbsconto, QStringLiteral("10"));
    EXPECT_EQ(page->DBText2->text(), QStringLiteral("90,00"));
    EXPECT_EQ(page->DBText3->text(), QStringLiteral("19,80"));
    EXPECT_EQ(page->DBTotale->text(), QStringLiteral("109,80"));
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());
    EXPECT_DOUBLE_EQ(unica(leggi(QStringLiteral("ORDINI")))[QStringLiteral("TOTALE")].toDouble(), 109.8);
}

// The order's payment fields stay in the background: their recomputation at a save keeps the
// bank-receipt mark the automatic plan wrote, even when the payment text changed behind it.
TEST_F(OrdineReso, SaveKeepsTheBankReceiptMarkOfThePlan)
{
    apriOrdine(1);
    scegliFornitore(QStringLiteral("COLORIFICIO SUD"));
    EXPECT_EQ(testata->fieldByName("TP").asString().trimmed(), QString());
    // Written straight into the field, not through the payment controls, so the text changes
    // without a new plan being made. The supplier's own term left TP blank, and TP must still be
    // blank after the save.
    testata->fieldByName("PAGAMENTO").setString(QStringLiteral("RI.BA. 30 GG"));
    rigaLibera(QStringLiteral("SERVIZIO"), 1, 100, 22);
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());
    const auto h = unica(leggi(QStringLiteral("ORDINI")));
    EXPECT_EQ(h[QStringLiteral("PAGAMENTO")].toString(), QStringLiteral("RI.BA. 30 GG"));
    EXPECT_EQ(h[QStringLiteral("TP")].toString().trimmed(), QString());
}

// Three steps share one settings key: a new return moves it from 7 to 8, a changed return leaves
// it, and a new return numbered below it leaves it too. Each step relies on what the one before
// stored.
TEST_F(OrdineReso, ReturnIsStoredWithItsInstalmentAndItsNumberMovesOnlyUp)
{
    // Must come before the opening, since the editor proposes its number when it opens: 7 in the
    // file gives 8.
    writeIni("[RESOMERCE]\r\nNUMERO=7\r\n");
    apriOrdine(2);
    EXPECT_EQ(ordine->lname->text(), QStringLiteral("RESO MERCE"));
    EXPECT_EQ(ordine->ts->count(), 2);
    EXPECT_FALSE(ordine->bantep->isVisible());
    EXPECT_FALSE(ordine->bemail->isVisible());
    EXPECT_TRUE(ordine->PR->isVisible());
    EXPECT_EQ(ordine->ecausale->text(), QStringLiteral("MERCE IN RESTITUZIONE"));
    EXPECT_EQ(ordine->easpetto->text(), QStringLiteral("VISTA"));
    EXPECT_EQ(testata->fieldByName("NUMFAT").asInteger(), 8);
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    // A return is always settled cash, whatever the supplier's term.
    EXPECT_EQ(testata->fieldByName("PAGAMENTO").asString(), QStringLiteral("Rimessa diretta"));
    perBarcode(QStringLiteral("8001234567890"));
    rigaLibera(QStringLiteral("IMBALLO A RENDERE"), 2, 1.5, 22);
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());

    const QJsonObject h = unica(leggi(QStringLiteral("ACQUISTI")));
    EXPECT_EQ(h[QStringLiteral("NUMREG")].toInt(), 1);
    EXPECT_EQ(h[QStringLiteral("NUMFAT")].toInt(), 8);
    EXPECT_EQ(h[QStringLiteral("NUMERO")].toString(), QStringLiteral("8"));
    EXPECT_EQ(h[QStringLiteral("TIPO")].toString(), QStringLiteral("R"));
    EXPECT_EQ(h[QStringLiteral("TIPODOC")].toString(), QStringLiteral("RESO MERCE"));
    EXPECT_TRUE(h[QStringLiteral("PAGATO")].toBool());
    EXPECT_EQ(h[QStringLiteral("PAGAMENTO")].toString(), QStringLiteral("Rimessa diretta"));
    EXPECT_EQ(h[QStringLiteral("DATAT")].toString(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(h[QStringLiteral("ORATR")].toString(), QStringLiteral("09:30"));
    // The lines are 5 and 2 x 1.50 = 3, so 8 taxable, 1.76 tax at 22 % and 9.76 in all. The single
    // instalment below carries that whole total and falls on the document's own day.
    EXPECT_DOUBLE_EQ(h[QStringLiteral("IMPONIBILE")].toDouble(), 8);
    EXPECT_DOUBLE_EQ(h[QStringLiteral("IMPOSTA")].toDouble(), 1.76);
    EXPECT_DOUBLE_EQ(h[QStringLiteral("TOTALE")].toDouble(), 9.76);
    EXPECT_TRUE(h[QStringLiteral("LRATA1")].toBool());
    EXPECT_DOUBLE_EQ(h[QStringLiteral("PRATA1")].toDouble(), 9.76);
    EXPECT_EQ(h[QStringLiteral("DRATA1")].toString(), QStringLiteral("2026-03-10"));
    confronta(leggi(QStringLiteral("ARCART_R")),
              {{1, "VITE 10 MM", 1, 5, 5}, {30000, "IMBALLO A RENDERE", 2, 1.5, 3}}, 1);
    EXPECT_EQ(iniReso(), QStringLiteral("8"));
    EXPECT_EQ(iniNumero(), QString()); // the load number of purchases is another key

    // Reopened and an article added: the same return, its number unmoved.
    apriOrdine(2, 0, 1);
    EXPECT_EQ(page->numfat->text(), QStringLiteral("8"));
    page->AddPicked(2);
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("ACQUISTI")).size(), 1);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_R")).size(), 3);
    EXPECT_EQ(iniReso(), QStringLiteral("8"));

    // A new return numbered lower by hand, paid with down payments: the setting stays, a down
    // payment of 0 is stored with the generated note, and "Saldata" is cleared.
    apriOrdine(2);
    // Proposed from the settings, 8 + 1, while the number typed below is 3. Had the save simply
    // copied the document's number, the key would fall back to 3 and later returns would propose
    // numbers already used.
    EXPECT_EQ(testata->fieldByName("NUMFAT").asInteger(), 9);
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    numero(QStringLiteral("3"));
    perBarcode(QStringLiteral("8009999999990"));
    ordine->cacconti->click();
    EXPECT_FALSE(ordine->csaldata->isVisible());
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());
    EXPECT_EQ(iniReso(), QStringLiteral("8"));
    const QJsonArray resi = leggi(QStringLiteral("ACQUISTI"));
    ASSERT_EQ(resi.size(), 2);
    const QJsonObject r = resi[1].toObject();
    EXPECT_EQ(r[QStringLiteral("NUMFAT")].toInt(), 3);
    EXPECT_TRUE(r[QStringLiteral("ISACCONTI")].toBool());
    EXPECT_FALSE(r[QStringLiteral("SRATA1")].toBool());
    const QJsonObject a = unica(leggi(QStringLiteral("ACCONTI")));
    // The head points to its down payment by number: NUMACC in ACQUISTI must equal NUMREG in
    // ACCONTI. `unica` also proves that the two earlier saves wrote no down payment.
    EXPECT_EQ(a[QStringLiteral("NUMREG")].toInt(), r[QStringLiteral("NUMACC")].toInt());
    EXPECT_DOUBLE_EQ(a[QStringLiteral("ACCONTO")].toDouble(), 0);
    EXPECT_EQ(a[QStringLiteral("COMMENTO")].toString(), QStringLiteral("Acconto Acquisto N° 3"));
    EXPECT_FALSE(a[QStringLiteral("ISCLIENTE")].toBool());
}

// Cards and option are set before the document is made, because a line keeps the pack size it was
// made with. Article 1 has packs of 6 and weighs 0.5, article 2 has no pack and weighs 2.
TEST_F(OrdineReso, PackagesAndWeightFollowTheLinesWhenComputed)
{
    confezioni({{1, 6, 0.5}, {2, 0, 2}});
    setOpzione(&TFConfig::CalcPeso, true);
    viteEDado(2);
    EXPECT_FALSE(ordine->dbcolli->isEnabled());
    EXPECT_FALSE(ordine->dbpeso->isEnabled());
    // 13 in packs of 6: three packages; the article without a pack adds none. 6.5 + 2 kg.
    EXPECT_EQ(testata->fieldByName("COLLI").asInteger(), 3);
    // 13 x 0.5 + 1 x 2 = 8.5. The packages above round up, 13 / 6 = 2.17 giving 3, so an opened
    // pack counts as a whole one.
    EXPECT_DOUBLE_EQ(testata->fieldByName("PESO").asFloat(), 8.5);
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());
    const QJsonObject h = unica(leggi(QStringLiteral("ACQUISTI")));
    EXPECT_EQ(h[QStringLiteral("COLLI")].toInt(), 3);
    EXPECT_DOUBLE_EQ(h[QStringLiteral("PESO")].toDouble(), 8.5);
}

// The question about saving depends on the total, not on whether a line was typed. Both cases
// start from empty tables, which holds for the second only because the first stores nothing.
TEST_F(OrdineReso, LeavingWithoutSavingStoresNothing)
{
    struct Caso {
        const char *nome;
        // Decides whether the question is queued: true when the typed line moves the total away
        // from 0.
        bool cambiaTotale;
    };
    for (const Caso &c : {Caso{"a line added, not kept", true}, Caso{"only a description changed", false}}) {
        SCOPED_TRACE(c.nome);
        apriOrdine(1);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        if (c.cambiaTotale) {
            perBarcode(QStringLiteral("8001234567890"));
            dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                           plat::Answer::No);
        } else {
            // Quantity and price 0 keep the total at 0, so the page must close without asking, and
            // the note is dropped.
            rigaLibera(QStringLiteral("SOLO UNA NOTA"), 0, 0, 0);
        }
        page->BUscitaClick();
        // Shows that the queued question was really asked; without this check a page that closed
        // silently would pass the first case.
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_TRUE(page->isHidden());
        EXPECT_EQ(leggi(QStringLiteral("ORDINI")).size(), 0);
        EXPECT_EQ(leggi(QStringLiteral("ARCART_O")).size(), 0);
    }
}

// Each refusal must leave the page open with its contents, so the same document goes on from the
// missing supplier to the bad date. The supplier is filled in before the date is spoilt, so that
// the second save gets as far as the date check.
TEST_F(OrdineReso, ChecksBeforeTheSave)
{
    apriOrdine(1);
    perBarcode(QStringLiteral("8001234567890"));
    dialogs.expectError(QStringLiteral("Devi scegliere un Fornitore!"));
    page->BSalvaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(page->isHidden());
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    // 31 February has the right shape but is no real day, so a check of the format alone would let
    // it through.
    type(page->datafat, QStringLiteral("31/02/2026"));
    dialogs.expectInformation(QStringLiteral("Data documento non valida!"));
    page->BSalvaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("ORDINI")).size(), 0);
    // The barcode line gave the document a total, so leaving asks. The invalid date does not stop
    // the page from being left with No.
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::No);
    page->BUscitaClick();
}

namespace {

// The supplier order's barcode column holds a whole EAN-13 in a work panel of an 800 and of a
// 1280 pixel screen, and the grid's columns still end inside it.
TEST_F(OrdineReso, TheBarcodeColumnHoldsAnEan13OnBothScreens)
{
    for (const QSize &schermo : {QSize(798, 480), QSize(1278, 900)}) {
        SCOPED_TRACE(schermo.width());
        // Resized before the editor opens, so that its columns are laid out for this width from
        // the start.
        pannello.resize(schermo);
        apriOrdine(1);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        perBarcode(QStringLiteral("8001234567890"));
        // Lets the pending layout and resize events run; the widths measured below would otherwise
        // be those from before the layout.
        QCoreApplication::processEvents();
        plat::DBGrid *g = page->gvendita;
        ASSERT_EQ(g->cellText(0, cBarcode), QStringLiteral("8001234567890"));
        EXPECT_LE(SpazioCella(g, 0, cBarcode), g->columnWidth(cBarcode));
        // Guards the other side of the change: widening the barcode column must not push the last
        // column out of the visible area.
        EXPECT_LE(FineColonne(g), g->viewport()->width());
    }
}

} // namespace
