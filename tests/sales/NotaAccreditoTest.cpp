// The credit note: against a saved invoice, its lines taken back with a free line, stored positive,
// stock returned, printed and previewed.

#include "../foundation/Golden.h"
#include "../platform/PdfWords.h"
#include "PageText.h"
#include "TotaliSchermo.h"
#include "VenditaFixture.h"
#include "db/Journal.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Iva.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/ImageCanvas.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"
#include "sales/creditnote/NotaAccreditoRoutines.h"
#include "sales/creditnote/Notaccr.h"
#include "sales/deferred/Semplice.h"
#include "app/Vendita.h"
#include "sales/prints/Paint.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class NotaAccreditoTest : public VenditaFixture {
  protected:
    void TearDown() override
    {
        plat::PrintJob::setCurrent(plat::PrintDestination{});
        delete nota;
        nota = nullptr;
        VenditaFixture::TearDown();
    }

    // An immediate invoice of two articles, saved in the sales editor.
    void fattura()
    {
        apri(0);
        scegliCliente(QStringLiteral("ROSSI MARIO"));
        perBarcode(QStringLiteral("8001234567890")); // VITE 10 MM, 10.00 at 22%
        perBarcode(QStringLiteral("8009999999990")); // DADO 5 MM, 2.50 at 10%
        page->BSalvaClick();
    }

    double giacenza(int articolo)
    {
        CalcolaGiacenze(FDB->Database, false, false, 2026);
        return Accum1[articolo] - Accum2[articolo];
    }

    // A new note against invoice 1: both its lines, one returned in part, and a free line.
    void notaSuFattura()
    {
        nota = new TFNotaAccredito;
        FNotaAccredito = nota;
        nota->FormActivate(0);
        type(nota->enumfat, QStringLiteral("1"));
        ASSERT_EQ(nota->TNota.recordCount(), 2);
        EXPECT_EQ(nota->TVendita["CLIENTE"].asString(), QStringLiteral("ROSSI MARIO"));
        nota->b1->click();
        nota->b1->click();
        nota->b1->click(); // the same line again adds nothing
        ASSERT_EQ(nota->TElementi.recordCount(), 2);
        nota->TElementi.first();
        nota->TElementi.edit();
        nota->TElementi["QUANTITA"].setFloat(0.5);
        nota->TElementi.post();
        nota->des[0]->setText(QStringLiteral("RIMBORSO TRASPORTO"));
        nota->qta[0]->setText(QStringLiteral("2"));
        nota->prz[0]->setText(QStringLiteral("2,50"));
        nota->iva[0]->setText(QStringLiteral("22"));
    }

    // An immediate invoice of the articles of `barcode`, one piece each, saved in the sales editor.
    void fatturaDi(const QStringList &barcode)
    {
        apri(0);
        scegliCliente(QStringLiteral("ROSSI MARIO"));
        for (const QString &b : barcode)
            perBarcode(b);
        page->BSalvaClick();
        ASSERT_TRUE(page->isHidden());
    }
    // The note editor shown for a new note, the invoice number typed key by key and each of its
    // lines moved into the note with "Aggiungi".
    void notaDaTastiera(const QString &fattura)
    {
        nota = new TFNotaAccredito;
        FNotaAccredito = nota;
        ASSERT_TRUE(nota->FormActivate(0));
        nota->show();
        QApplication::setActiveWindow(nota);
        QTest::keyClicks(nota->enumfat, fattura);
        for (int i = 0; i < nota->TNota.recordCount(); ++i)
            nota->b1->click();
        ASSERT_EQ(nota->TElementi.recordCount(), nota->TNota.recordCount());
    }
    // The returned quantity of note line `riga` typed into its cell and taken with Enter.
    void quantitaNota(int riga, const QString &testo)
    {
        nota->gelementi->setFocus();
        nota->gelementi->setCurrentIndex(nota->gelementi->model()->index(riga, 2));
        QTest::keyClicks(nota->gelementi, testo.left(1));
        QTest::keyClicks(QApplication::focusWidget(), testo.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Types over a field's text key by key.
    static void scrivi(QLineEdit *campo, const QString &testo)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, testo);
    }
    QJsonObject testataNota()
    {
        for (const QJsonValue &v : leggi(QStringLiteral("VENDITE")))
            if (v.toObject()["TIPO"].toString() == QLatin1String("N"))
                return v.toObject();
        ADD_FAILURE() << "no credit note stored";
        return {};
    }
    QList<QJsonObject> righeNota(int numReg)
    {
        QList<QJsonObject> out;
        for (const QJsonValue &v : leggi(QStringLiteral("ARCART_V")))
            if (v.toObject()["NUMREG"].toInt() == numReg)
                out << v.toObject();
        return out;
    }

    TFNotaAccredito *nota = nullptr;
};

} // namespace

TEST_F(NotaAccreditoTest, StoredPositiveAgainstTheInvoiceAndTheStockComesBack)
{
    fattura();
    EXPECT_DOUBLE_EQ(giacenza(1), -1);
    EXPECT_DOUBLE_EQ(giacenza(2), -1);
    notaSuFattura();
    // 5.00 + 2.50 goods and 5.00 free; VAT 1.10 + 0.25 + 1.10.
    EXPECT_DOUBLE_EQ(nota->TVendita["IMPONIBILE"].asFloat(), 12.5);
    EXPECT_DOUBLE_EQ(nota->TVendita["IMPOSTA"].asFloat(), 2.45);
    EXPECT_EQ(nota->limp[0]->text().trimmed(), QStringLiteral("5,00"));
    nota->bsalva->click();
    ASSERT_GT(nota->NumReg, 0);

    QJsonObject h;
    for (const QJsonValue &v : leggi(QStringLiteral("VENDITE")))
        if (v.toObject()["TIPO"].toString() == QLatin1String("N"))
            h = v.toObject();
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h["NUMREG"].toInt(), nota->NumReg);
    EXPECT_EQ(h["COLLI"].toInt(), 1);
    EXPECT_EQ(h["NUMFAT"].toInt(), 1);
    EXPECT_DOUBLE_EQ(h["TOTALE"].toDouble(), 14.95);
    EXPECT_DOUBLE_EQ(h["PRATA1"].toDouble(), 14.95);
    EXPECT_EQ(h["NUMANNO"].toDouble(), 2026100001.0);
    EXPECT_EQ(h["NUMCLI"].toString(), QStringLiteral("5"));
    QList<QJsonObject> righe;
    for (const QJsonValue &v : leggi(QStringLiteral("ARCART_V")))
        if (v.toObject()["NUMREG"].toInt() == nota->NumReg)
            righe << v.toObject();
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0]["TIPO"].toString(), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(righe[0]["QUANTITA"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(righe[0]["IMPORTO"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(righe[1]["QUANTITA"].toDouble(), 1);
    const QJsonArray liberi = leggi(QStringLiteral("ARCART_S"));
    ASSERT_EQ(liberi.size(), 1);
    EXPECT_EQ(liberi[0].toObject()["DESCRIZION"].toString(), QStringLiteral("RIMBORSO TRASPORTO"));
    EXPECT_DOUBLE_EQ(liberi[0].toObject()["IMPORTO"].toDouble(), 5); // the amount is stored
    EXPECT_EQ(liberi[0].toObject()["NUMREG"].toInt(), nota->NumReg);

    // The stock routines count the returned goods back in.
    EXPECT_DOUBLE_EQ(giacenza(1), -0.5);
    EXPECT_DOUBLE_EQ(giacenza(2), 0);

    // Opened again: its lines and free line come back.
    const int numReg = nota->NumReg;
    nota->FormActivate(numReg);
    EXPECT_EQ(nota->TElementi.recordCount(), 2);
    EXPECT_EQ(nota->des[0]->text(), QStringLiteral("RIMBORSO TRASPORTO"));
    EXPECT_EQ(nota->prz[0]->text(), QStringLiteral("2,50")); // as it was typed, decimals kept
    EXPECT_DOUBLE_EQ(nota->TVendita["TOTALE"].asFloat(), 14.95);
}

TEST_F(NotaAccreditoTest, OnlyInvoicesOfThisYearWithTheNotesSuffixAreFound)
{
    fattura();
    EXPECT_TRUE(TrovaFatturaRiferita(FDB->Database, QStringLiteral("1"), QString(), 2026));
    EXPECT_FALSE(TrovaFatturaRiferita(FDB->Database, QStringLiteral("1"), QStringLiteral("B"), 2026));
    EXPECT_FALSE(TrovaFatturaRiferita(FDB->Database, QStringLiteral("1"), QString(), 2027));
    EXPECT_FALSE(TrovaFatturaRiferita(FDB->Database, QStringLiteral("1'"), QString(), 2026));
    EXPECT_FALSE(TrovaFatturaRiferita(FDB->Database, QStringLiteral("2"), QString(), 2026));
}

TEST_F(NotaAccreditoTest, TotalsAndVatSummary)
{
    // A head discount of 10 discounts the goods lines, not the free ones.
    const std::vector<RigaNota> righe{{2, 10, 0, 22, 5}, {1, 3.333, 10, 10, 0}};
    const std::array<VoceLibera, 2> liberi{VoceLibera{QStringLiteral("X"), 1, 10, 22}, VoceLibera{}};
    const TotaliNota t = CalcolaNota(10, righe, liberi, 2, 2);
    EXPECT_DOUBLE_EQ(t.netto, 20 + 3 + 10);
    EXPECT_DOUBLE_EQ(t.imponibile, 18 + 2.7 + 10);
    EXPECT_DOUBLE_EQ(t.imposta, 3.96 + 0.27 + 2.2);
    EXPECT_DOUBLE_EQ(t.totale, t.imponibile + t.imposta);
    RiepilogoIvaNota(10, righe, liberi, 2);
    EXPECT_EQ(IvaAliquota[1], 22);
    EXPECT_DOUBLE_EQ(IvaImponibile[1], 28);
    EXPECT_EQ(IvaAliquota[2], 10);
    EXPECT_NEAR(IvaImponibile[2], 3.00 * 0.9, 1e-9); // the line's 2.9997 counts as 3.00
    // A free line with a description and price 0 stays out of the summary.
    RiepilogoIvaNota(0, {}, {VoceLibera{QStringLiteral("OMAGGIO"), 1, 0, 4}, VoceLibera{}}, 2);
    EXPECT_EQ(IvaAliquota[1], -1);
}

TEST_F(NotaAccreditoTest, PrintedAndPreviewed)
{
    fattura();
    notaSuFattura();
    // The preview from the same routine.
    const DatiNota dati = nota->DatiStampa();
    plat::RecordingCanvas c(QSize(plat::ImageCanvas::PreviewWidth, plat::ImageCanvas::PreviewHeight),
                            plat::ImageCanvas::ScreenDpi);
    const PageStyle style = PageStyle::preview();
    DisegnaNota(c, style, ConfigStampaCorrente(style), dati);
    ASSERT_EQ(c.pages().size(), 1u);
    EXPECT_TRUE(c.pages()[0].contains(QStringLiteral("NOTA DI ACCREDITO")));
    EXPECT_TRUE(
        c.pages()[0].contains(QStringLiteral("dedurre dalla fattura N° 1 del 10/03/2026 come segue")));
    expectGolden(QStringLiteral("sales/golden/nota-anteprima.txt"), recordedText(c.pages()));
    EXPECT_EQ(PaintNota(dati).size(), 1);

    const QString pdf = dir.file(QStringLiteral("nota.pdf"));
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("1"));
    nota->RxSpeedButton6->click();
    EXPECT_GT(nota->NumReg, 0); // saved after the print
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 1u);
    const QString testo = pageText(words[0]);
    EXPECT_TRUE(testo.contains(QStringLiteral("TOTALE NOTA D'ACCREDITO (EURO)")));
    EXPECT_TRUE(testo.contains(QStringLiteral("RIMBORSO TRASPORTO")));
    EXPECT_TRUE(findWord(words[0], QStringLiteral("14,95")));
    EXPECT_TRUE(findWord(words[0], QStringLiteral("0,50"))); // a fractional quantity with two decimals
    EXPECT_FALSE(findWord(words[0], QStringLiteral("SEGUE")));
    expectGolden(QStringLiteral("sales/golden/nota-pdf.txt"), pdfWordsText(words, 0));
}

TEST_F(NotaAccreditoTest, PrintedVatSummaryAgreesWithTheTotals)
{
    fattura();
    notaSuFattura();
    // Both lines 0,5 x 1,87 = 0,935 at 22%, no free line: each line counts 0,94 in the totals, together
    // 1,88; the stored lines keep 0,935 each.
    for (nota->TElementi.first(); !nota->TElementi.eof(); nota->TElementi.next()) {
        nota->TElementi.edit();
        nota->TElementi["QUANTITA"].setFloat(0.5);
        nota->TElementi["PREZZO"].setFloat(1.87);
        nota->TElementi["IVA"].setFloat(22);
        nota->TElementi.post();
    }
    for (QLineEdit *campo : {nota->des[0], nota->qta[0], nota->prz[0], nota->iva[0]})
        campo->setText(QString());
    const QString pdf = dir.file(QStringLiteral("nota.pdf"));
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("1"));
    nota->RxSpeedButton6->click();
    ASSERT_GT(nota->NumReg, 0);

    const QList<QJsonObject> righe = righeNota(nota->NumReg);
    ASSERT_EQ(righe.size(), 2);
    for (const QJsonObject &r : righe)
        EXPECT_DOUBLE_EQ(r["IMPORTO"].toDouble(), 0.935);
    const double imponibile = testataNota()["IMPONIBILE"].toDouble();
    EXPECT_DOUBLE_EQ(imponibile, 1.88);
    // The slot the print read holds what the stored totals add up to.
    int slot = -1;
    for (int k = 0; k < int(IvaAliquota.size()); ++k)
        if (IvaAliquota[size_t(k)] == 22)
            slot = k;
    ASSERT_GE(slot, 0);
    EXPECT_NEAR(IvaImponibile[size_t(slot)], imponibile, 1e-9);
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 1u);
    // Goods total, net of goods and the taxable amount of the VAT summary.
    const auto volte = std::count_if(words[0].begin(), words[0].end(),
                                     [](const PdfWord &w) { return w.text == QStringLiteral("1,88"); });
    EXPECT_EQ(volte, 3) << pdfWordsText(words, 0).toStdString();
}

TEST_F(NotaAccreditoTest, ACancelledCopiesPromptPrintsAndSavesNothing)
{
    fattura();
    notaSuFattura();
    dialogs.expectCancel(plat::DialogKind::Input, QStringLiteral("Numero Copie"));
    nota->RxSpeedButton6->click();
    EXPECT_EQ(nota->Emesso, 0);
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 1);
}

TEST_F(NotaAccreditoTest, AnInterruptedSaveLeavesNothingHalfWritten)
{
    fattura();
    notaSuFattura();
    const int vendite = leggi(QStringLiteral("VENDITE")).size();
    const int righe = leggi(QStringLiteral("ARCART_V")).size();
    SalvataggioNota s;
    s.righe = {QVariantMap{{QStringLiteral("DESCRIZION"), QStringLiteral("VITE 10 MM")},
                           {QStringLiteral("QUANTITA"), 1.0},
                           {QStringLiteral("TIPO"), QStringLiteral("N")}}};
    s.liberi[0] = {QStringLiteral("RIMBORSO"), 1, 5, 22};
    int passo = 1;
    for (;; ++passo) {
        db::faults::arm(passo, db::faults::Mode::Throw);
        bool fatto = false;
        try {
            SalvaNota(FDB->Database, nota->TVendita, s);
            fatto = true;
        } catch (const db::DbError &) {
        }
        db::faults::disarm();
        if (fatto)
            break;
        ASSERT_EQ(leggi(QStringLiteral("VENDITE")).size(), vendite) << "step " << passo;
        ASSERT_EQ(leggi(QStringLiteral("ARCART_V")).size(), righe) << "step " << passo;
        ASSERT_TRUE(leggi(QStringLiteral("ARCART_S")).isEmpty()) << "step " << passo;
        ASSERT_EQ(nota->TVendita.state(), db::Table::State::Insert) << "step " << passo;
        ASSERT_EQ(nota->TVendita["COLLI"].asInteger(), 1) << "step " << passo;
        ASSERT_LT(passo, 500);
    }
    EXPECT_GT(passo, 3);
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), vendite + 1);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_S")).size(), 1);
}

TEST_F(NotaAccreditoTest, TheSalesMenuOpensBothEditors)
{
    TFVendita menu(&pannello);
    FVendita = &menu;
    pannello.show();
    menu.show();
    menu.b21->click();
    ASSERT_TRUE(FSemplice);
    EXPECT_TRUE(FSemplice->isVisible());
    EXPECT_EQ(FSemplice->lname->text(), QStringLiteral("FATTURA DIFFERITA"));
    EXPECT_EQ(FSemplice->windowTitle(), QStringLiteral("Nuova Fattura"));
    FSemplice->BUscitaClick();
    EXPECT_FALSE(FSemplice->isVisible());
    delete FSemplice;
    bool aperta = false;
    QTimer::singleShot(0, [&] {
        aperta = FNotaAccredito && FNotaAccredito->isVisible();
        if (FNotaAccredito)
            FNotaAccredito->BUscitaClick();
    });
    menu.b12->click();
    EXPECT_TRUE(aperta);
    ASSERT_TRUE(FNotaAccredito);
    EXPECT_EQ(FNotaAccredito->windowTitle(), QStringLiteral("Nuova Nota accredito"));
    delete FNotaAccredito;
    FVendita = nullptr;
    EXPECT_TRUE(leggi(QStringLiteral("VENDITE")).isEmpty());
}

TEST_F(NotaAccreditoTest, ThePreviewFormShowsTheNote)
{
    fattura();
    notaSuFattura();
    FPaint = new TFPaint;
    bool attesa = false;
    QTimer chiudi;
    QObject::connect(&chiudi, &QTimer::timeout, FPaint, [&] {
        attesa = attesa || FPaint->InAttesa;
        if (!FPaint->disegnando() && FPaint->isVisible() && !FPaint->pagina().isNull())
            FPaint->accept();
    });
    chiudi.start(0);
    nota->RxSpeedButton7->click();
    chiudi.stop();
    EXPECT_FALSE(attesa); // one page: nothing to wait for
    EXPECT_EQ(FPaint->Modo, 4);
    const QList<QImage> attese = PaintNota(nota->DatiStampa());
    ASSERT_EQ(attese.size(), 1);
    EXPECT_EQ(FPaint->pagina(), attese[0]);
    EXPECT_EQ(nota->NumReg, 0); // the preview saves nothing
    delete FPaint;
    FPaint = nullptr;
}

TEST_F(NotaAccreditoTest, PaidByDownPaymentHidesSettledAndBank)
{
    fattura();
    notaSuFattura();
    EXPECT_EQ(nota->ldatafattura->text(), QStringLiteral("10/03/2026"));
    nota->show();
    EXPECT_TRUE(nota->saldata->isVisible());
    nota->isacconti->click();
    EXPECT_FALSE(nota->saldata->isVisible());
    EXPECT_FALSE(nota->isbanca->isVisible());
    nota->bsalva->click();
    QJsonObject h;
    for (const QJsonValue &v : leggi(QStringLiteral("VENDITE")))
        if (v.toObject()["TIPO"].toString() == QLatin1String("N"))
            h = v.toObject();
    EXPECT_TRUE(h["ISACCONTI"].toBool());
    EXPECT_FALSE(h["SRATA1"].toBool()); // paid by down payment: not settled
}

// A new note's two work lists, left full by the note before, are emptied by one flush of the disk.
TEST_F(NotaAccreditoTest, ANewNotesListsAreEmptiedInOneSave)
{
    fattura();
    notaSuFattura();
    ASSERT_GT(nota->TNota.recordCount() + nota->TElementi.recordCount(), 0);
    delete nota;
    nota = new TFNotaAccredito;
    FNotaAccredito = nota;
    int salvataggi = 0;
    db::faults::setMoments([&](const char *m) {
        if (std::strcmp(m, "journal on disk") == 0)
            ++salvataggi;
    });
    ASSERT_TRUE(nota->FormActivate(0));
    db::faults::setMoments({});
    EXPECT_EQ(salvataggi, 1);
    EXPECT_EQ(leggi(QStringLiteral("ELEMENTI")).size(), 0);
    EXPECT_EQ(nota->TNota.recordCount(), 0);
    EXPECT_EQ(nota->TElementi.recordCount(), 0);
}

// On an 800 x 600 screen the note's number fields hold a whole number and every caption is whole.
TEST_F(NotaAccreditoTest, NumberFieldsKeepTheirRoomOnASmallScreen)
{
    nota = new TFNotaAccredito;
    FNotaAccredito = nota;
    nota->FormActivate(0);
    nota->resize(800, 600);
    nota->show();
    QCoreApplication::processEvents();
    for (QWidget *numero : {static_cast<QWidget *>(nota->numfat), static_cast<QWidget *>(nota->enumfat)})
        EXPECT_GE(numero->width(), numero->fontMetrics().horizontalAdvance(QStringLiteral("00000000")))
            << numero->objectName().toStdString();
    for (QLabel *l : nota->findChildren<QLabel *>()) {
        if (l->isVisible() && !l->text().isEmpty()) {
            EXPECT_GE(l->width(), l->minimumSizeHint().width()) << l->text().toStdString();
        }
    }
    EXPECT_LE(nota->width(), 800);
}

// Lines of 2,5 x 10,45 = 26,125 and 0,5 x 1,87 = 0,935, their quantities typed in the note's grid:
// the stored lines keep those amounts to the last decimal, as the totals take them before rounding
// each to 26,12 and 0,94.
TEST_F(NotaAccreditoTest, LinesKeepTheirAmountUnrounded)
{
    articoli(
        {{8, QStringLiteral("TUBO"), QStringLiteral("8008888888880"), QStringLiteral("TUBO RAME"), 22, 10.45},
         {9, QStringLiteral("FASC"), QStringLiteral("8009090909090"), QStringLiteral("FASCETTA"), 22, 1.87}});
    fatturaDi({QStringLiteral("8008888888880"), QStringLiteral("8009090909090")});
    notaDaTastiera(QStringLiteral("1"));
    quantitaNota(0, QStringLiteral("2,5"));
    quantitaNota(1, QStringLiteral("0,5"));
    EXPECT_EQ(nota->dbimponibile->text(), QStringLiteral("27,06"));
    EXPECT_EQ(nota->dbimposta->text(), QStringLiteral("5,95"));
    EXPECT_EQ(nota->dbtotale->text(), QStringLiteral("33,01"));
    nota->bsalva->click();
    ASSERT_GT(nota->NumReg, 0);

    const QList<QJsonObject> righe = righeNota(nota->NumReg);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_DOUBLE_EQ(righe[0]["QUANTITA"].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(righe[0]["IMPORTO"].toDouble(), 26.125);
    EXPECT_DOUBLE_EQ(righe[1]["QUANTITA"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(righe[1]["IMPORTO"].toDouble(), 0.935);
    const QJsonObject h = testataNota();
    EXPECT_DOUBLE_EQ(h["IMPONIBILE"].toDouble(), 27.06);
    EXPECT_DOUBLE_EQ(h["IMPOSTA"].toDouble(), 5.95);
    EXPECT_DOUBLE_EQ(h["TOTALE"].toDouble(), 33.01);
}

// A 500,00 line at 22 % and a free line of 20,00 at 10 %: "Sconto %" 10 typed discounts the goods,
// not the free line, and the boxes follow at once: 450 + 20 = 470,00, 99 + 2 = 101,00, 571,00,
// what "Salva" stores.
TEST_F(NotaAccreditoTest, TypedHeadDiscountShowsInTheTotalsAtOnce)
{
    articoli(
        {{8, QStringLiteral("MOT"), QStringLiteral("8008888888880"), QStringLiteral("MOTORE"), 22, 500}});
    fatturaDi({QStringLiteral("8008888888880")});
    notaDaTastiera(QStringLiteral("1"));
    scrivi(nota->des[0], QStringLiteral("RIMBORSO"));
    scrivi(nota->qta[0], QStringLiteral("1"));
    scrivi(nota->prz[0], QStringLiteral("20"));
    scrivi(nota->iva[0], QStringLiteral("10"));
    EXPECT_EQ(nota->dbimponibile->text(), QStringLiteral("520,00"));
    EXPECT_EQ(nota->dbimposta->text(), QStringLiteral("112,00"));
    EXPECT_EQ(nota->dbtotale->text(), QStringLiteral("632,00"));
    scrivi(nota->dbsconto, QStringLiteral("10"));
    const QStringList schermo = {nota->dbimponibile->text(), nota->dbimposta->text(), nota->dbtotale->text()};
    EXPECT_EQ(schermo,
              (QStringList{QStringLiteral("470,00"), QStringLiteral("101,00"), QStringLiteral("571,00")}));
    nota->bsalva->click();
    ASSERT_GT(nota->NumReg, 0);
    const QJsonObject h = testataNota();
    EXPECT_DOUBLE_EQ(h["SCONTO"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(h["IMPONIBILE"].toDouble(), 470);
    EXPECT_DOUBLE_EQ(h["IMPOSTA"].toDouble(), 101);
    EXPECT_DOUBLE_EQ(h["TOTALE"].toDouble(), 571);
}

// A thousand billion motors taken back: totals the header cannot hold to the cent stop the save
// with one message, while the boxes show their whole figures (500,00 each at 22 %); a thousand
// million fit, the boxes show their whole figures and the save stores them.
TEST_F(NotaAccreditoTest, TotalsTheHeaderCannotHoldStopTheSaveAndTheBoxesShowWholeFigures)
{
    articoli(
        {{8, QStringLiteral("MOT"), QStringLiteral("8008888888880"), QStringLiteral("MOTORE"), 22, 500}});
    fatturaDi({QStringLiteral("8008888888880")});
    notaDaTastiera(QStringLiteral("1"));
    quantitaNota(0, QStringLiteral("1.000.000.000.000"));
    EXPECT_EQ(nota->dbimponibile->text(), QStringLiteral("500.000.000.000.000,00"));
    EXPECT_EQ(nota->dbimposta->text(), QStringLiteral("110.000.000.000.000,00"));
    EXPECT_EQ(nota->dbtotale->text(), QStringLiteral("610.000.000.000.000,00"));
    EXPECT_EQ(TotaliNonInteri(nota, nota, {nota->dbimponibile, nota->dbimposta, nota->dbtotale}), "");
    SalvataggioRifiutato(dialogs, [&] { nota->bsalva->click(); });
    EXPECT_TRUE(nota->isVisible());
    EXPECT_EQ(nota->NumReg, 0);
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 1); // the invoice only

    // 1.000.000.000 x 500,00 at 22 %.
    quantitaNota(0, QStringLiteral("1.000.000.000"));
    EXPECT_EQ(nota->dbimponibile->text(), QStringLiteral("500.000.000.000,00"));
    EXPECT_EQ(nota->dbimposta->text(), QStringLiteral("110.000.000.000,00"));
    EXPECT_EQ(nota->dbtotale->text(), QStringLiteral("610.000.000.000,00"));
    EXPECT_EQ(TotaliNonInteri(nota, nota, {nota->dbimponibile, nota->dbimposta, nota->dbtotale}), "");
    nota->bsalva->click();
    ASSERT_GT(nota->NumReg, 0);
    EXPECT_DOUBLE_EQ(testataNota()["TOTALE"].toDouble(), 610000000000.0);
    EXPECT_DOUBLE_EQ(righeNota(nota->NumReg)[0]["IMPORTO"].toDouble(), 500000000000.0);
}

// A head discount outside 0-100 typed into the note stops its save with one message; nothing is
// stored. Typed as 10, one MOTORE of 500,00 at 22 % is credited as 450,00 + 99,00 = 549,00.
TEST_F(NotaAccreditoTest, DiscountOutsideZeroToHundredIsRefused)
{
    articoli(
        {{8, QStringLiteral("MOT"), QStringLiteral("8008888888880"), QStringLiteral("MOTORE"), 22, 500}});
    fatturaDi({QStringLiteral("8008888888880")});
    notaDaTastiera(QStringLiteral("1"));
    for (const char *sconto : {"150", "-1"}) {
        SCOPED_TRACE(sconto);
        scrivi(nota->dbsconto, QLatin1String(sconto));
        SalvataggioRifiutato(dialogs, [&] { nota->bsalva->click(); });
        EXPECT_TRUE(UltimoDetto(dialogs).contains(
            QStringLiteral("lo \"Sconto %\" del documento è %1 %").arg(QLatin1String(sconto))))
            << UltimoDetto(dialogs).toStdString();
        EXPECT_TRUE(nota->isVisible());
        EXPECT_EQ(nota->NumReg, 0);
        EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 1); // the invoice only
    }
    scrivi(nota->dbsconto, QStringLiteral("10"));
    nota->bsalva->click();
    ASSERT_GT(nota->NumReg, 0);
    const QJsonObject h = testataNota();
    EXPECT_DOUBLE_EQ(h["SCONTO"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(h["IMPONIBILE"].toDouble(), 450);
    EXPECT_DOUBLE_EQ(h["IMPOSTA"].toDouble(), 99);
    EXPECT_DOUBLE_EQ(h["TOTALE"].toDouble(), 549);
}
