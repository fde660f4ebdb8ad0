// Quotes and order confirmations turned into other documents: what each new document holds read
// back by python3-dbfread, a failure at any step leaving every file as it was, the quote and order
// lists. (An editor left without saving taking the conversion back: ConversioniAnnullaTest.cpp.)
#include "ConversioniFixture.h"
#include "AltroProgramma.h"
#include "RigaProva.h"
#include "db/ReadAhead.h"

namespace {

// The lines copied column for column; only the keys are the new document's.
TEST_F(Conversioni, InvoiceDeliveryNoteOrderAndQuoteCopyHaveTheSourceLinesAndTheirOwnKeys)
{
    // Expected numbers follow the last document of each target: the invoice after 41 is 42, the
    // first delivery note is 1, the order after 15 is 16 and the quote after 4 is 5. The suffix
    // comes from the source, "/A" for the order and none for the quote.
    const struct {
        Destinazione d;
        int origine;
        const char *testata, *righe, *righeOrigine, *tipo;
        int numero;
        const char *suffisso;
        bool pagato;         // the new header's PAGATO
        bool origineMarcata; // the source's PAGATO after
    } casi[] = {
        {Destinazione::Fattura, 40, "VENDITE", "ARCART_V", "ARCART_L", "F", 42, "/A", true, true},
        {Destinazione::Ddt, 40, "BOLLE", "ARCART_B", "ARCART_L", "B", 1, "/A", true, true},
        {Destinazione::ConfermaOrdine, 30, "ORDINICL", "ARCART_L", "ARCART_P", "L", 16, "", false, true},
        // The quote keeps the mark its confirmation gave it; the copy starts unmarked.
        {Destinazione::CopiaPreventivo, 30, "PREVENTI", "ARCART_P", "ARCART_P", "P", 5, "", false, true},
    };
    // All four targets draw their key from the same counter, so the keys run 61, 62, 63, 64
    // whatever table the document goes to.
    int numReg = 60;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testata);
        // Read before the conversion, since a quote copy writes its new lines into the very table
        // the source lines are in.
        const QJsonArray righePrima = dove(leggi(QLatin1String(c.righeOrigine)), "NUMREG", c.origine);
        const Conversione conv = Converti(FDB->Database, c.origine, c.d);
        EXPECT_EQ(conv.numReg, ++numReg);
        EXPECT_EQ(conv.numero, c.numero);

        const QJsonArray testate = dove(leggi(QLatin1String(c.testata)), "NUMREG", conv.numReg);
        ASSERT_EQ(testate.size(), 1);
        const QJsonObject t = testate[0].toObject();
        EXPECT_EQ(t[QStringLiteral("NUMFAT")].toDouble(), c.numero);
        EXPECT_EQ(t[QStringLiteral("TIPO")].toString(), QLatin1String(c.tipo));
        EXPECT_EQ(t[QStringLiteral("SUFFISSO")].toString(), QLatin1String(c.suffisso));
        EXPECT_EQ(t[QStringLiteral("DATAFAT")].toString(), QStringLiteral("10/03/2026"));
        EXPECT_EQ(t[QStringLiteral("DATAT")].toString(), QStringLiteral("10/03/2026"));
        EXPECT_EQ(t[QStringLiteral("ORATR")].toString(), QStringLiteral("09:30"));
        EXPECT_EQ(t[QStringLiteral("MYDATA")].toString(), QStringLiteral("20260310"));
        // For invoice 42 this is 2026100042: the year is that of the conversion, not of the last
        // invoice, which is dated 2025.
        EXPECT_EQ(t[QStringLiteral("NUMANNO")].toDouble(), 2026100000.0 + c.numero);
        // Invoices and delivery notes start marked, while a new order confirmation or quote copy
        // starts unmarked even when its source carries the mark.
        EXPECT_EQ(t[QStringLiteral("PAGATO")].toBool(), c.pagato);
        // The rest of the header is the source's, typed values intact.
        EXPECT_EQ(t[QStringLiteral("CLIENTE")].toString(), QStringLiteral("BETA SNC"));
        EXPECT_EQ(t[QStringLiteral("ADDRESS")].toString(), QStringLiteral("Via dell'Olmo 3"));
        EXPECT_EQ(t[QStringLiteral("NUMCLI")].toString(), QStringLiteral("2"));
        EXPECT_DOUBLE_EQ(t[QStringLiteral("SCONTO")].toDouble(), 5);
        EXPECT_DOUBLE_EQ(t[QStringLiteral("PRATA1")].toDouble(), 123.45);
        EXPECT_EQ(t[QStringLiteral("DRATA1")].toString(), QStringLiteral("2026-04-30"));
        EXPECT_TRUE(t[QStringLiteral("LRATA1")].toBool());

        const QJsonArray righe = dove(leggi(QLatin1String(c.righe)), "NUMREG", conv.numReg);
        ASSERT_EQ(righe.size(), righePrima.size());
        for (int i = 0; i < righe.size(); ++i) {
            // The expected line is the source line with three columns replaced. Comparing whole
            // rows makes any other column that was changed, rounded or lost show up, free-text
            // line included.
            QJsonObject attesa = righePrima[i].toObject();
            attesa[QStringLiteral("NUMREG")] = conv.numReg;
            attesa[QStringLiteral("DATAREG")] = QStringLiteral("10/03/2026");
            attesa[QStringLiteral("TIPO")] = QLatin1String(c.tipo);
            EXPECT_EQ(righe[i].toObject(), attesa) << i;
        }
        // The source archive is worked out from the target: order confirmations and quote copies
        // come from PREVENTI, the other two from ORDINICL.
        const QJsonArray origine =
            dove(leggi(QLatin1String(TestataDestinazione(c.d) == QLatin1String("ORDINICL") ||
                                             c.d == Destinazione::CopiaPreventivo
                                         ? "PREVENTI"
                                         : "ORDINICL")),
                 "NUMREG", c.origine);
        ASSERT_EQ(origine.size(), 1);
        EXPECT_EQ(origine[0].toObject()[QStringLiteral("PAGATO")].toBool(), c.origineMarcata);
    }
    const QJsonArray contatori = leggi(QStringLiteral("COUNTERS"));
    // The counter must stand at the last key given out, 64, or the next document would repeat a
    // key or leave a gap.
    EXPECT_EQ(contatori[0].toObject()[QStringLiteral("VENDITE")].toInt(), numReg);
}

// Both discounts folded into the price: 100 less 10 % less 5 % is 85.5, with VAT 22 % 104.31.
TEST_F(Conversioni, CounterSaleAndReceiptRecomputeTheLinesAndTotals)
{
    // Both targets take the same order in turn, so the second pass also shows that an order
    // already marked can still be converted.
    for (Destinazione d : {Destinazione::Banco, Destinazione::Ricevuta}) {
        const bool ricevuta = d == Destinazione::Ricevuta;
        SCOPED_TRACE(ricevuta);
        const Conversione conv = Converti(FDB->Database, 40, d);
        // The receipts are empty and start from 1, while the counter sale follows number 7 of the
        // fixture.
        EXPECT_EQ(conv.numero, ricevuta ? 1 : 8);
        const QJsonArray righe = dove(leggi(conv.righe), "NUMREG", conv.numReg);
        ASSERT_EQ(righe.size(), 3);
        const QJsonObject r = righe[0].toObject();
        // First line, discounts already in the price and so SCONTO 0: 85.5 x 1.22 is 104.31, then
        // 2.5 x 85.5 is 213.75 net and 2.5 x 104.31 is 260.775 gross. The line amounts keep their
        // third decimal.
        EXPECT_DOUBLE_EQ(r[QStringLiteral("PREZZO")].toDouble(), 85.5);
        EXPECT_DOUBLE_EQ(r[QStringLiteral("PREZZOIVA")].toDouble(), 104.31);
        EXPECT_DOUBLE_EQ(r[QStringLiteral("SCONTO")].toDouble(), 0);
        EXPECT_DOUBLE_EQ(r[QStringLiteral("QUANTITA")].toDouble(), 2.5);
        EXPECT_DOUBLE_EQ(r[QStringLiteral("IMPORTO")].toDouble(), 213.75);
        EXPECT_DOUBLE_EQ(r[QStringLiteral("IMPORTIVA")].toDouble(), 260.775);
        EXPECT_EQ(r[QStringLiteral("DESCRIZION")].toString(), QStringLiteral("CAFFÈ ESPRESSO € 1kg"));
        EXPECT_EQ(r[QStringLiteral("CODEDUE")].toString(), QStringLiteral("C7"));
        EXPECT_EQ(r[QStringLiteral("MISURA")].toString(), QStringLiteral("PZ"));
        EXPECT_DOUBLE_EQ(r[QStringLiteral("PREZZOACQ")].toDouble(), 60);
        EXPECT_EQ(r[QStringLiteral("DATAREG")].toString(), QStringLiteral("10/03/2026"));

        const QJsonArray testate = dove(leggi(conv.testata), "NUMREG", conv.numReg);
        ASSERT_EQ(testate.size(), 1);
        const QJsonObject t = testate[0].toObject();
        // Net: 2.5 x 85.5 + 3 x 1.1875 = 217.3125; gross 260.775 + 3 x 1.31 = 264.705.
        EXPECT_NEAR(t[QStringLiteral("IMPONIBILE")].toDouble(), 217.3125, 1e-9);
        EXPECT_NEAR(t[QStringLiteral("TOTALE")].toDouble(), 264.705, 1e-9);
        // Tax is the difference of the two totals, 264.705 - 217.3125, not a sum worked out for
        // each rate.
        EXPECT_NEAR(t[QStringLiteral("IMPOSTA")].toDouble(), 47.3925, 1e-9);
        // With the sugar's 3 that makes 5; the free-text line has quantity 0 and adds nothing.
        EXPECT_EQ(t[QStringLiteral("PEZZI")].toInt(), 5); // 2.5 counts 2
        // Profit is the discounted net price less the purchase price: 85.5 - 60 is 25.5 for the
        // coffee and 1.1875 - 0.8 is 0.3875 for the sugar.
        EXPECT_NEAR(t[QStringLiteral("UTILE")].toDouble(), 2.5 * 25.5 + 3 * 0.3875, 1e-9);
        EXPECT_EQ(t[QStringLiteral("DATA")].toString(), QStringLiteral("10/03/2026"));
        EXPECT_EQ(t[QStringLiteral("MYDATA")].toString(), QStringLiteral("20260310"));
        EXPECT_FALSE(t[QStringLiteral("ISBANCA")].toBool());
        EXPECT_EQ(t[QStringLiteral("NUMANNO")].toDouble(), 2026100000.0 + conv.numero);
        // Only the receipt names the customer. Its columns are named differently from the order's
        // (ADDRESS goes to INDIRIZZO, PROV to PR, PIVACF to PIVA), and the customer's number, text
        // in the order, becomes numeric here.
        if (ricevuta) {
            EXPECT_EQ(t[QStringLiteral("CLIENTE")].toString(), QStringLiteral("BETA SNC"));
            EXPECT_EQ(t[QStringLiteral("CLIENT1")].toString(), QStringLiteral("di Bianchi & C."));
            EXPECT_EQ(t[QStringLiteral("INDIRIZZO")].toString(), QStringLiteral("Via dell'Olmo 3"));
            EXPECT_EQ(t[QStringLiteral("PR")].toString(), QStringLiteral("BO"));
            EXPECT_EQ(t[QStringLiteral("PIVA")].toString(), QStringLiteral("01234567890"));
            EXPECT_EQ(t[QStringLiteral("NUMCLI")].toInt(), 2);
            EXPECT_EQ(t[QStringLiteral("CAP")].toString(), QStringLiteral("40100"));
        }
    }
    EXPECT_TRUE(dove(leggi(QStringLiteral("ORDINICL")), "NUMREG", 40)[0]
                    .toObject()[QStringLiteral("PAGATO")]
                    .toBool());
}

TEST_F(Conversioni, EmptyTargetsStartFromOne)
{
    // Nothing in the fixture fills receipts or delivery notes. The invoices go on from 41 although
    // that one belongs to the year before and has another suffix.
    EXPECT_EQ(NumeroDopoUltimo(FDB->Database, QStringLiteral("RICEVUTE")), 1);
    EXPECT_EQ(NumeroDopoUltimo(FDB->Database, QStringLiteral("BOLLE")), 1);
    EXPECT_EQ(NumeroDopoUltimo(FDB->Database, QStringLiteral("VENDITE")), 42);
}

// Every step of each conversion made to fail in turn: each time the files stay byte for byte.
TEST_F(Conversioni, AFailureAtAnyStepLeavesEveryFileAsItWas)
{
    // Each target with the key of its source: the order for five of them, the quote for the other
    // two.
    const std::pair<Destinazione, int> casi[] = {
        {Destinazione::Fattura, 40},        {Destinazione::Ddt, 40},
        {Destinazione::Banco, 40},          {Destinazione::Ricevuta, 40},
        {Destinazione::ConfermaOrdine, 30}, {Destinazione::CopiaPreventivo, 30},
        {Destinazione::OrdineFornitore, 40}};
    for (const auto &[d, origine] : casi) {
        SCOPED_TRACE(TestataDestinazione(d).toStdString());
        // Taken again for each target, because the successful last run of the one before has
        // changed the files.
        const auto prima = fotografia();
        long falliti = 0;
        // The k-th step is made to throw, with k growing by one each time, until a conversion gets
        // through because it has fewer steps than k. No count of steps has to be kept up to date
        // here.
        for (long k = 1;; ++k) {
            SCOPED_TRACE(k);
            db::faults::arm(k, db::faults::Mode::Throw);
            bool riuscita = true;
            try {
                Converti(FDB->Database, origine, d);
            } catch (const db::DbError &) {
                riuscita = false;
            }
            const long passi = db::faults::passed();
            // Disarmed before anything is checked, so that a fault not yet reached cannot go off
            // in later work on the database.
            db::faults::disarm();
            if (riuscita) {
                // Success is only valid when the fault was never reached. Had k steps or more gone
                // by, an error would have been raised and swallowed on the way.
                EXPECT_LT(passi, k);
                break;
            }
            ++falliti;
            EXPECT_TRUE(fotografia() == prima);
            EXPECT_FALSE(giornaleRimasto());
            // Ends the test if the conversion never succeeds, where the loop would otherwise run
            // on forever.
            ASSERT_LT(k, 500);
        }
        // Guards against a test that proves nothing: several steps must really have failed, and
        // the final run must really have written, or files that stay the same would mean little.
        EXPECT_GE(falliti, 4);
        EXPECT_FALSE(fotografia() == prima);
    }
}

// A source whose new document its editor would refuse at "Salva", converted from its archive's
// button: refused with the editor's words and nothing written, no editor opened. A discount out of
// 0-100 in the header or a line (copied, or folded into the prices of a counter sale or receipt), a
// total the new header cannot hold with its two decimals (copied as an old path stored it, or
// summed from the lines).
TEST_F(Conversioni, WhatTheEditorWouldRefuseIsNotConverted)
{
    // One value of the source: a column of its header (riga 0) or of its line `riga`.
    const auto poni = [](const char *tabella, int numReg, int riga, const char *colonna, const QVariant &v) {
        // Writes one value straight into the source table, so the bad figure gets there without
        // passing through an editor that would refuse it.
        poniValore(FDB->Database, tabella, numReg, riga, colonna, v);
    };
    // Endings and openings shared by the expected messages; each case adds the part that names its
    // own discount or total.
    const QString fuori = QStringLiteral(", ma uno sconto deve essere compreso tra 0 e 100 %.");
    const QString nonEntrano =
        QStringLiteral("Il documento non è stato salvato: i totali calcolati dalle righe "
                       "non entrano nell'archivio. Correggere le quantità.\r");
    // sorgente(true) spoils one value of the source and sorgente(false) puts the fixture's value
    // back. motivo is the whole reason shown after the common first sentence, down to the number
    // format: 150.5 must read "150,50 %" and 150 just "150 %".
    struct Caso {
        const char *come;
        bool preventivo; // from the quote archive, else the order confirmations'
        const char *pulsante;
        std::function<void(bool guasta)> sorgente;
        QString motivo;
    };
    // The totals are too wide for a column of 15 characters once two decimals are written:
    // 17130000000000 takes 14 and would fit alone, but with the point and two decimals it takes
    // 17.
    const Caso casi[] = {
        {"header discount to an invoice", false, "SpeedButton2",
         [&](bool g) { poni("ORDINICL", 40, 0, "SCONTO", g ? 150.0 : 5.0); },
         QStringLiteral("Il documento non è stato salvato: lo \"Sconto %\" del documento è 150 %") + fuori},
        {"line discount to a delivery note", false, "SpeedButton5",
         [&](bool g) { poni("ARCART_L", 40, 3, "SCONTO", g ? 150.5 : 0.0); },
         QStringLiteral("Il documento non è stato salvato: lo sconto della riga 3 (ZUCCHERO) è 150,50 %") +
             fuori},
        {"negative line discount folded into a counter sale", false, "bbanco",
         [&](bool g) { poni("ARCART_L", 40, 1, "SCONTO", g ? -20.0 : 10.0); },
         QStringLiteral(
             "Il documento non è stato salvato: lo sconto della riga 1 (CAFFÈ ESPRESSO € 1kg) è -20 %") +
             fuori},
        {"line discount to a supplier order", false, "RxSpeedButton8",
         [&](bool g) { poni("ARCART_L", 40, 3, "SCONTO", g ? 101.0 : 0.0); },
         QStringLiteral("Il documento non è stato salvato: lo sconto della riga 3 (ZUCCHERO) è 101 %") +
             fuori},
        {"line discount of a quote to an order", true, "SpeedButton2",
         [&](bool g) { poni("ARCART_P", 30, 2, "SCONTO", g ? 200.0 : 5.0); },
         QStringLiteral("Il documento non è stato salvato: lo sconto della riga 2 (ZUCCHERO) è 200 %") +
             fuori},
        {"header discount of a quote copied", true, "bduplica",
         [&](bool g) { poni("PREVENTI", 30, 0, "SCONTO", g ? -1.0 : 5.0); },
         QStringLiteral("Il documento non è stato salvato: lo \"Sconto %\" del documento è -1 %") + fuori},
        // As the under-stock list stored orders before: the decimals dropped to fit.
        {"copied total with its decimals dropped", false, "SpeedButton2",
         [&](bool g) { poni("ORDINICL", 40, 0, "IMPONIBILE", g ? 17130000000000.0 : 101.19); },
         nonEntrano +
             QStringLiteral("Tabella VENDITE: il totale 17.130.000.000.000,00 non entra nella colonna "
                            "IMPONIBILE (15,5) con 2 decimali")},
        // 100,000,000 x 100,000 less 10 % and 5 % is 85,500 each, 104,310 with VAT 22 %; and the
        // sugar's 3 x 1,31.
        {"receipt total summed from the lines", false, "RxSpeedButton1",
         [&](bool g) {
             // Both values are needed to overflow: 100,000,000 pieces at 104,310 are
             // 10,431,000,000,000, and the sugar's 3.93 gives the total quoted in the message.
             poni("ARCART_L", 40, 1, "QUANTITA", g ? 1e8 : 2.5);
             poni("ARCART_L", 40, 1, "PREZZO", g ? 1e5 : 100.0);
         },
         nonEntrano +
             QStringLiteral("Tabella RICEVUTE: il totale 10.431.000.000.003,93 non entra nella colonna "
                            "TOTALE (15,5) con 2 decimali")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.come);
        // The source is spoiled before the archive is opened and before the snapshot, so the files
        // are compared with their spoiled state and the only change that could show is one made by
        // the conversion.
        c.sorgente(true);
        apri(c.preventivo ? MembroPreventivi() : MembroOrdiniClienti());
        archivio->cdata->setCurrentIndex(0);
        ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), c.preventivo ? 30 : 40));
        const auto prima = fotografia();
        // The owner says yes to the question, so what stops the conversion is the check and not
        // the answer.
        dialogs.expectConfirm(QString(), true);
        dialogs.expectError(QStringLiteral("Conversione non eseguita"));
        archivio->findChild<QToolButton *>(QLatin1String(c.pulsante))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        // The full text is compared, since the expectation above gives only the beginning of the
        // message.
        EXPECT_EQ(dialogs.texts().last(),
                  QStringLiteral("Conversione non eseguita: l'archivio è rimasto com'era.\r") + c.motivo);
        EXPECT_TRUE(fotografia() == prima);
        EXPECT_FALSE(giornaleRimasto());
        EXPECT_FALSE(ConversioneAperta::inCorso());
        // An editor's pointer is null when that editor was never created in this test, and an
        // existing one only has to be hidden.
        for (QWidget *editor : std::initializer_list<QWidget *>{FVendPage, FBanco, FRicepage, FAcqPage})
            EXPECT_FALSE(editor && editor->isVisible());
        // Put back so that the next case is refused for its own reason and not for this one.
        c.sorgente(false);
    }
}

TEST_F(Conversioni, AMissingSourceWritesNothing)
{
    const auto prima = fotografia();
    // No order has key 999. The error must come before a number or key is taken, so the counter is
    // unchanged as well.
    EXPECT_THROW(Converti(FDB->Database, 999, Destinazione::Fattura), db::DbError);
    EXPECT_TRUE(fotografia() == prima);
}

TEST_F(Conversioni, QuoteArchiveConfirmsAnOrderAndHidesItUnderSoloNonEvasi)
{
    apri(MembroPreventivi());
    archivio->cdata->setCurrentIndex(0);
    auto *ccnp = archivio->findChild<QCheckBox *>(QStringLiteral("ccnp"));
    ASSERT_TRUE(ccnp);
    // The ampersand marks the shortcut letter and is not part of the words shown.
    EXPECT_EQ(QString(ccnp->text()).remove(QLatin1Char('&')), QStringLiteral("Solo non evasi")); // with its letter
    ccnp->setChecked(true);
    // The fixture's only quote is still unmarked, so the filter shows it.
    ASSERT_EQ(archivio->TTable.recordCount(), 1);
    dialogs.expectConfirm(QStringLiteral("Convertire il preventivo Nr 4 in Conferma d'Ordine?"), true);
    archivio->findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(FVendPage && FVendPage->Aperto());
    // The editor tells its kind of document by modo: 3 here on an order confirmation, 2 below on a
    // quote.
    EXPECT_EQ(FVendPage->modo(), 3);
    // The conversion has marked the quote, and the archive behind the editor refreshes at once,
    // before any save.
    EXPECT_EQ(archivio->TTable.recordCount(), 0);
    // Saving makes the conversion final; left unsaved, it would be taken back and the rows looked
    // for below would be gone.
    FVendPage->BSalvaClick();
    QCoreApplication::processEvents();
    // Key 61 is the first after the counter's 60, and the quote has two lines.
    EXPECT_EQ(dove(leggi(QStringLiteral("ORDINICL")), "NUMREG", 61).size(), 1);
    EXPECT_EQ(dove(leggi(QStringLiteral("ARCART_L")), "NUMREG", 61).size(), 2);
    ccnp->setChecked(false);
    // The quote was only hidden by the filter: without it the record is there again.
    EXPECT_EQ(archivio->TTable.recordCount(), 1);

    // "Duplica" asks without a question mark and leaves the quote as it is.
    dialogs.expectConfirm(QStringLiteral("Duplicare il preventivo Nr 4"), true);
    archivio->findChild<QToolButton *>(QStringLiteral("bduplica"))->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(FVendPage && FVendPage->Aperto());
    EXPECT_EQ(FVendPage->modo(), 2);
    // The expectation matches a part of the text, so only this comparison shows that no question
    // mark follows.
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Duplicare il preventivo Nr 4"));
}

TEST_F(Conversioni, AnsweringNoChangesNothing)
{
    apri(MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    const auto prima = fotografia();
    // The answer is no, for the invoice and then for the supplier order, which is started from
    // another button. Neither may write a byte or leave a conversion pending.
    dialogs.expectConfirm(QStringLiteral("in Fattura?"), false);
    archivio->findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
    EXPECT_TRUE(fotografia() == prima);
    EXPECT_FALSE(ConversioneAperta::inCorso());
    dialogs.expectConfirm(QStringLiteral("in Ordine di Acquisto?"), false);
    archivio->findChild<QToolButton *>(QStringLiteral("RxSpeedButton8"))->click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(fotografia() == prima);
    // Enter on either question is the way back as well.
    dialogs.expectEnter(plat::DialogKind::Confirm, QStringLiteral("in Fattura?"));
    archivio->findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
    dialogs.expectEnter(plat::DialogKind::Confirm, QStringLiteral("in Ordine di Acquisto?"));
    archivio->findChild<QToolButton *>(QStringLiteral("RxSpeedButton8"))->click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(fotografia() == prima);
    EXPECT_FALSE(ConversioneAperta::inCorso());
}

// "Ordini": the orders under their customer, and the confirmed quantities by article.
TEST_F(Conversioni, TheOrderListsShowOrdersByCustomerAndConfirmedArticles)
{
    // A second order of the same customer, so that grouping by customer and adding up by article
    // both have something to join.
    testata(QStringLiteral("ORDINICL"), 41, 16, QString(), QStringLiteral("L"));
    riga(QStringLiteral("ARCART_L"), 41, 9, QStringLiteral("ZUCCHERO"), 1231, 1.25, 0, 10, 0.8);
    // Code 31000 is not among the articles added below, and neither is the free-text line's 30000:
    // both lines appear in the list by customer but must stay out of the list by article.
    riga(QStringLiteral("ARCART_L"), 41, 31000, QStringLiteral("FUORI CODICE"), 5, 1, 0, 10, 0.8);
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        // Article 11 is on no order line and must not be listed either.
        for (int codice : {7, 9, 11}) {
            t.append();
            t["CODICE"].setInteger(codice);
            t["CODEDUE"].setString(QStringLiteral("C%1").arg(codice));
            t["BARCODE"].setString(QStringLiteral("80%1").arg(codice));
            t["DESCRIZION"].setString(QStringLiteral("ARTICOLO %1").arg(codice));
            t.post();
        }
    }
    apri(MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    IntestazioneOrdini h;
    h.ragione = QStringLiteral("NEGOZIO");
    // Adds "[NON EVASE]" to the heading of the list by customer; the heading of the article list
    // stays the same with it.
    h.nonEvase = true;
    plat::RecordingCanvas perCliente;
    DisegnaOrdiniPerCliente(perCliente, FDB->Database, archivio->TTable, h);
    const QStringList testi = perCliente.pages()[0].textList();
    EXPECT_TRUE(testi.contains(QStringLiteral("- ELENCO CONFERME D'ORDINE - [NON EVASE]")));
    EXPECT_EQ(testi.count(QStringLiteral("BETA SNC")), 1);   // one customer heading for both orders
    // The delivery date is printed on each line: three lines of order 40 and two of order 41.
    EXPECT_EQ(testi.count(QStringLiteral("15/04/2026")), 5); // five lines in all

    plat::RecordingCanvas articoli;
    // March holds the date of the orders, 01/03/2026, but not their delivery, 15/04/2026, so the
    // period is not matched against the delivery date.
    DisegnaArticoliConfermati(articoli, FDB->Database, QStringLiteral("20260301"), QStringLiteral("20260331"),
                              h);
    const QStringList a = articoli.pages()[0].textList();
    // The list is compared whole and in order. Article 9 adds up across the two orders, 3 + 1231,
    // and is printed as 1.234 with the thousands point.
    const QStringList attesi = {
        QStringLiteral("NEGOZIO"),    QStringLiteral("- ELENCO ARTICOLI CONFERMATI -"),
        QStringLiteral("Codice"),     QStringLiteral("Descrizione"),
        QStringLiteral("Quantità"),   QStringLiteral("C7"),
        QStringLiteral("ARTICOLO 7"), QStringLiteral("3"), // 2,5: a half goes away from zero
        QStringLiteral("C9"),         QStringLiteral("ARTICOLO 9"),
        QStringLiteral("1.234")};
    EXPECT_EQ(a, attesi) << a.join(QLatin1Char('|')).toStdString();
}

} // namespace

// The order turned into a supplier order: its lines column for column at the purchase price, a
// header with only its own number, key and date, the order unmarked and no stock moved; left
// without a save it all goes, saved with a supplier it stays.
TEST_F(Conversioni, SupplierOrderHasTheOrderLinesAtPurchasePrices)
{
    {
        // The highest supplier order so far is number 6; the purchase counter stands at 20.
        db::Table o(&FDB->Database, QStringLiteral("ORDINI"));
        // Supplier orders number from their own archive, so the next is 7 and has nothing to do
        // with customer order 15.
        o.open();
        o.append();
        o["NUMREG"].setInteger(3);
        o["NUMFAT"].setInteger(6);
        o["TIPO"].setString(QStringLiteral("O"));
        o.post();
        db::Table k(&FDB->Database, QStringLiteral("COUNTERS"));
        k.open();
        // The fixture has already written the counters' record, so it can be edited without
        // checking for an empty table.
        k.first();
        k.edit();
        // Purchases have a key counter apart from the sales one: the converted order takes 21, not
        // 61.
        k["ACQUISTI"].setInteger(20);
        k.post();
        db::Table f(&FDB->Database, QStringLiteral("FORNITOR"));
        f.open();
        f.append();
        f["CODICE"].setInteger(5);
        f["NOME"].setString(QStringLiteral("TORREFAZIONE NORD"));
        f["PAGAMENTO"].setString(QStringLiteral("Rimessa diretta"));
        f.post();
    }
    // Lines, order header and unloaded quantity are taken before the conversion, to show
    // afterwards that it only read the customer's order.
    const QJsonArray righeOrdine = dove(leggi(QStringLiteral("ARCART_L")), "NUMREG", 40);
    const QJsonArray ordiniPrima = leggi(QStringLiteral("ORDINICL"));
    const double primaScarico = scaricato(7);

    const Conversione conv = Converti(FDB->Database, 40, Destinazione::OrdineFornitore);
    EXPECT_EQ(conv.numReg, 21);
    EXPECT_EQ(conv.numero, 7);
    const QJsonObject t = dove(leggi(QStringLiteral("ORDINI")), "NUMREG", 21)[0].toObject();
    EXPECT_EQ(t[QStringLiteral("NUMFAT")].toInt(), 7);
    EXPECT_EQ(t[QStringLiteral("TIPO")].toString(), QStringLiteral("O"));
    EXPECT_EQ(t[QStringLiteral("DATAFAT")].toString(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(t[QStringLiteral("MYDATA")].toString(), QStringLiteral("20260310"));
    EXPECT_FALSE(t[QStringLiteral("PAGATO")].toBool());
    EXPECT_FALSE(t[QStringLiteral("ISACCONTI")].toBool());
    EXPECT_TRUE(t[QStringLiteral("ISCONTAB")].toBool());
    // Supplier and totals come from the editor.
    EXPECT_EQ(t[QStringLiteral("FORNITORE")].toString(), QString());
    // A numeric column never written is blank in the file and is read back as null, which tells it
    // apart from a total of 0.
    EXPECT_TRUE(t[QStringLiteral("TOTALE")].isNull());
    const QJsonArray righe = dove(leggi(QStringLiteral("ARCART_O")), "NUMREG", 21);
    ASSERT_EQ(righe.size(), righeOrdine.size());
    for (int i = 0; i < righe.size(); ++i) {
        // Only key, date and price differ. Unlike the sales documents, the lines keep the source's
        // type, and IMPORTO is still the amount at the sale price.
        QJsonObject attesa = righeOrdine[i].toObject();
        attesa[QStringLiteral("NUMREG")] = 21;
        attesa[QStringLiteral("DATAREG")] = QStringLiteral("10/03/2026");
        attesa[QStringLiteral("PREZZO")] = attesa[QStringLiteral("PREZZOACQ")];
        EXPECT_EQ(righe[i].toObject(), attesa) << i;
    }
    EXPECT_EQ(leggi(QStringLiteral("ORDINICL")), ordiniPrima); // not marked
    EXPECT_DOUBLE_EQ(scaricato(7), primaScarico);
    EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()[QStringLiteral("ACQUISTI")].toInt(), 21);
    // Undoing removes the header and its lines and also sets the counter back from 21 to 20, so no
    // key is lost.
    AnnullaConversione(FDB->Database, conv);
    EXPECT_EQ(dove(leggi(QStringLiteral("ORDINI")), "NUMREG", 21).size(), 0);
    EXPECT_EQ(dove(leggi(QStringLiteral("ARCART_O")), "NUMREG", 21).size(), 0);
    EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()[QStringLiteral("ACQUISTI")].toInt(), 20);

    // From the archive's button: the editor opens on it without "Annulla".
    apri(MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), 40));
    // The pass that leaves the editor comes first: it gives back key 21 and number 7, so the
    // saving pass gets the same ones and the checks hold for both.
    for (const bool salva : {false, true}) {
        SCOPED_TRACE(salva ? "saved" : "left");
        // Whole tables are kept, to show that leaving the editor also spares supplier order 6,
        // which was there before.
        const QJsonArray ordiniFornitori = leggi(QStringLiteral("ORDINI"));
        const QJsonArray righeFornitori = leggi(QStringLiteral("ARCART_O"));
        dialogs.expectConfirm(QStringLiteral("Convertire l'Ordine Nr 15 in Ordine di Acquisto?"), true);
        archivio->findChild<QToolButton *>(QStringLiteral("RxSpeedButton8"))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_TRUE(FAcqPage && FAcqPage->isVisible() && FAcqPage->Aperto());
        EXPECT_FALSE(FAcqPage->BUscita->isEnabled());
        EXPECT_EQ(FAcqPage->modo(), 1);
        EXPECT_EQ(FAcqPage->numfat->text(), QStringLiteral("7"));
        // The editor works on its own table of lines; the first must be the coffee at its purchase
        // price, 60, not at the sale price of 100.
        FAcqPage->TElementi.first();
        EXPECT_EQ(FAcqPage->TElementi["DESCRIZION"].asString(), QStringLiteral("CAFFÈ ESPRESSO € 1kg"));
        EXPECT_DOUBLE_EQ(FAcqPage->TElementi["PREZZO"].asFloat(), 60);
        if (!salva) {
            FAcqPage->Lascia(); // what leaving the editor runs
            QCoreApplication::processEvents();
            EXPECT_FALSE(ConversioneAperta::inCorso());
            EXPECT_EQ(leggi(QStringLiteral("ORDINI")), ordiniFornitori);
            EXPECT_EQ(leggi(QStringLiteral("ARCART_O")), righeFornitori);
            EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()[QStringLiteral("ACQUISTI")].toInt(),
                      20);
            continue;
        }
        const int i = FAcqPage->DBCliente->findText(QStringLiteral("TORREFAZIONE NORD"));
        ASSERT_GE(i, 0);
        FAcqPage->DBCliente->setCurrentIndex(i);
        // Qt sends activated() only when a user picks an entry, not when setCurrentIndex() is
        // called, so it is emitted by hand for the editor to take the supplier.
        emit FAcqPage->DBCliente->activated(i);
        FAcqPage->BSalvaClick();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ConversioneAperta::inCorso());
        const QJsonArray salvati = dove(leggi(QStringLiteral("ORDINI")), "NUMREG", 21);
        ASSERT_EQ(salvati.size(), 1);
        const QJsonObject h = salvati[0].toObject();
        EXPECT_EQ(h[QStringLiteral("FORNITORE")].toString(), QStringLiteral("TORREFAZIONE NORD"));
        // 2.5 x 60 less the line's 10 % at 22 % and 3 x 0.80 at 10 %; the free line has no amount.
        EXPECT_DOUBLE_EQ(h[QStringLiteral("IMPONIBILE")].toDouble(), 137.4);
        // The free-text line is kept by the save although it adds nothing to the total.
        EXPECT_EQ(dove(leggi(QStringLiteral("ARCART_O")), "NUMREG", 21).size(), 3);
        EXPECT_EQ(leggi(QStringLiteral("ORDINICL")), ordiniPrima);
    }
}

// The invoice's tables are read while the owner answers the question; another program adds an
// invoice meanwhile: the converted one is numbered after it, nothing of it is lost and the owner
// is told nothing, as when the tables are read after the answer.
TEST_F(Conversioni, AnInvoiceAnotherProgramAddsWhileTheQuestionIsUpNumbersTheConversionAfterIt)
{
    FDB->Database.close(); // the invoices and their lines not yet read, as after a start
    FDB->Database.open();
    apri(MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), 40));
    const QString vendite = dir.dati() + QStringLiteral("/VENDITE.DBF");
    dialogs.expectConfirm(QStringLiteral("in Fattura?"), true);
    // Runs while the question is on the screen. The reading in the background is finished first,
    // so the other program's row is certain to arrive after the invoices were read.
    dialogs.setObserver([&](const plat::ScriptedDialogs::Shown &) {
        db::readAheadsDone(FDB->Database);
        altro::aggiungiRiga(vendite, 0,
                            {QStringLiteral("NUMREG=70"), QStringLiteral("NUMFAT=44"), QStringLiteral("SUFFISSO=/A"),
                             QStringLiteral("NUMANNO=2026100044")});
    });
    archivio->findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
    QCoreApplication::processEvents();
    // The observer refers to variables of this test, so it is removed as soon as the question has
    // been answered.
    dialogs.setObserver({});
    ASSERT_TRUE(FVendPage && FVendPage->Aperto());
    // The question must be the only text shown: a notice that the file had changed would be a
    // second entry.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Convertire l'Ordine Nr 15/A in Fattura?")});
    const QJsonArray fatture = leggi(QStringLiteral("VENDITE"));
    // The other program's invoice must still be in the file, once and with its number, after the
    // conversion has written its own.
    ASSERT_EQ(dove(fatture, "NUMREG", 70).size(), 1);
    EXPECT_EQ(dove(fatture, "NUMREG", 70)[0].toObject()[QStringLiteral("NUMFAT")].toInt(), 44);
    // The key comes from the counter and is 61 even though the file now holds key 70, while the
    // number follows the other program's invoice: 44 gives 45.
    const QJsonArray nuova = dove(fatture, "NUMREG", 61);
    ASSERT_EQ(nuova.size(), 1);
    EXPECT_EQ(nuova[0].toObject()[QStringLiteral("NUMFAT")].toInt(), 45);
    EXPECT_EQ(nuova[0].toObject()[QStringLiteral("NUMANNO")].toDouble(), 2026100045.0);
    EXPECT_EQ(dove(leggi(QStringLiteral("ARCART_V")), "NUMREG", 61).size(), 3);
}

// The archive of order confirmations reads the order lines and the invoice's tables while the
// owner looks for the order; an invoice another program adds after that reading numbers the
// conversion after it, and the owner is told of no change.
TEST_F(Conversioni, TheInvoiceTablesAreReadWhileTheOrdersAreShownAndAnotherProgramsInvoiceCounts)
{
    // Reopening drops what the fixture had read of these tables, without which there would be
    // nothing left to read ahead.
    FDB->Database.close(); // the invoices and their lines not yet read, as after a start
    FDB->Database.open();
    apri(MembroOrdiniClienti());
    QCoreApplication::processEvents();
    // Opening the archive is enough to start reading all three tables; no order has been chosen
    // and no button pressed.
    for (const char *tabella : {"ARCART_L", "VENDITE", "ARCART_V"})
        EXPECT_TRUE(db::readingAhead(FDB->Database, QLatin1String(tabella))) << tabella;
    // The reading is brought to its end before the row is added, so that what was read is out of
    // date when the conversion starts.
    db::readAheadsDone(FDB->Database);
    altro::aggiungiRiga(dir.dati() + QStringLiteral("/VENDITE.DBF"), 0,
                        {QStringLiteral("NUMREG=70"), QStringLiteral("NUMFAT=44"), QStringLiteral("SUFFISSO=/A"),
                         QStringLiteral("NUMANNO=2026100044")});
    archivio->cdata->setCurrentIndex(0);
    ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), 40));
    dialogs.expectConfirm(QStringLiteral("in Fattura?"), true);
    archivio->findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(FVendPage && FVendPage->Aperto());
    // One text only: the changed file is taken into account without telling the owner.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Convertire l'Ordine Nr 15/A in Fattura?")});
    const QJsonArray nuova = dove(leggi(QStringLiteral("VENDITE")), "NUMREG", 61);
    ASSERT_EQ(nuova.size(), 1);
    // Without the other program's invoice this would be 42, the number after the fixture's 41.
    EXPECT_EQ(nuova[0].toObject()[QStringLiteral("NUMFAT")].toInt(), 45);
    EXPECT_EQ(dove(leggi(QStringLiteral("ARCART_V")), "NUMREG", 61).size(), 3);
}
