// The deferred invoice after a preview and a print: the editor closes with the invoice saved.

#include "DifferitaFixture.h"
#include "platform/DBGrid.h"
#include "platform/PrintJob.h"
#include "app/Vendita.h"
#include "sales/editor/Vendpage.h"
#include "sales/prints/Paint.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

class SempliceStampaTest : public DifferitaFixture {
  protected:
    void TearDown() override
    {
        delete FPaint;
        FPaint = nullptr;
        DifferitaFixture::TearDown();
    }

    // Two delivery notes of one customer, saved.
    void dueBolle()
    {
        bolla(QStringLiteral("ROSSI MARIO"), QString(), {QStringLiteral("8001234567890")});
        bolla(QStringLiteral("ROSSI MARIO"), QString(), {QStringLiteral("8009999999990")});
    }
    // The customer's two notes gathered into the open invoice.
    void bolleRaccolte()
    {
        scegliClienteFattura(QStringLiteral("ROSSI MARIO"));
        semplice->b1->click();
        semplice->b1->click();
    }
    // Two notes of one customer gathered, one extra line.
    void fatturaConDueBolle()
    {
        dueBolle();
        apriFattura();
        bolleRaccolte();
        voce(QStringLiteral("TRASPORTO A DOMICILIO"), 1, 15, 22);
    }

    // "Stampa" pressed (by `premi`, or a click) with a PDF as the printer and "Numero Copie"
    // answered `copie`; what the close queued runs as it would in the program's loop, the deletions
    // too with `eliminati`. The editor is closed with the invoice saved. Returns the PDF.
    QString stampata(const QString &copie, bool eliminati = true, const std::function<void()> &premi = {})
    {
        const QString pdf = dir.file(QStringLiteral("fattura.pdf"));
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
        dialogs.expectInput(QStringLiteral("Numero Copie"), copie);
        if (premi)
            premi();
        else
            semplice->RxSpeedButton6->click();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        if (eliminati)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(semplice->isVisible());
        EXPECT_GT(semplice->NumReg, 0);
        return pdf;
    }

    // The preview, closed by the user once its page is up.
    void anteprima()
    {
        if (!FPaint)
            FPaint = new TFPaint;
        QTimer chiudi;
        QObject::connect(&chiudi, &QTimer::timeout, FPaint, [&] {
            if (FPaint->InAttesa)
                FPaint->bsucc->click();
            else if (!FPaint->disegnando() && FPaint->isVisible() && !FPaint->pagina().isNull())
                FPaint->accept();
        });
        chiudi.start(0);
        semplice->RxSpeedButton7->click();
        chiudi.stop();
    }
};

} // namespace

TEST_F(SempliceStampaTest, PreviewedPrintedToPdfThenSavedAndClosed)
{
    fatturaConDueBolle();
    anteprima();
    EXPECT_FALSE(FPaint->pagina().isNull());
    EXPECT_TRUE(QFileInfo::exists(stampata(QStringLiteral("1"))));
    // The next invoice after the print, on the same preview form.
    apriFattura();
    scegliClienteFattura(QStringLiteral("ROSSI MARIO"));
    voce(QStringLiteral("MONTAGGIO"), 1, 10, 22);
    anteprima();
    EXPECT_FALSE(FPaint->pagina().isNull());
}

TEST_F(SempliceStampaTest, PrintedWithALineStillInTheGridsEditor)
{
    dueBolle();
    apriFattura();
    bolleRaccolte();
    for (int i = 0; i < semplice->ts->count(); ++i)
        if (semplice->ts->widget(i)->isAncestorOf(semplice->gelementi))
            semplice->ts->setCurrentIndex(i);
    plat::DBGrid *g = semplice->gelementi;
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 0));
    g->edit(g->currentIndex());
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && editor != g);
    QTest::keyClicks(editor, QStringLiteral("TRASPORTO"));
    anteprima();
    // The user goes back to the grid and types more before printing.
    g->setCurrentIndex(g->model()->index(0, 2));
    g->edit(g->currentIndex());
    if (QApplication::focusWidget() && QApplication::focusWidget() != g)
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    stampata(QStringLiteral("1"), true,
             [this] { QTest::mouseClick(semplice->RxSpeedButton6, Qt::LeftButton); });
    QStringList voci;
    for (const QJsonValue &v : leggi(QStringLiteral("ARCART_S")))
        voci << v.toObject()["DESCRIZION"].toString();
    EXPECT_TRUE(voci.contains(QStringLiteral("TRASPORTO"))) << voci.join(u',').toStdString();
}

TEST_F(SempliceStampaTest, ALongInvoicePreviewedClosedHalfwayThenPrinted)
{
    fatturaConDueBolle();
    for (int i = 0; i < 45; ++i)
        voce(QStringLiteral("VOCE %1").arg(i + 1), 1, 1, 22);
    anteprima(); // every page, one after the other
    // Closed by the user while the first page waits for the next.
    QTimer chiudi;
    bool attesa = false;
    QObject::connect(&chiudi, &QTimer::timeout, FPaint, [&] {
        if (FPaint->InAttesa) {
            attesa = true;
            FPaint->reject();
        }
    });
    chiudi.start(0);
    semplice->RxSpeedButton7->click();
    chiudi.stop();
    EXPECT_TRUE(attesa);
    EXPECT_FALSE(FPaint->isVisible());
    EXPECT_TRUE(QFileInfo::exists(stampata(QStringLiteral("2"))));
}

TEST_F(SempliceStampaTest, FromTheSalesMenuBetweenDeliveryNoteEditors)
{
    dueBolle();
    delete page;
    page = nullptr;
    FVendita = new TFVendita(&pannello);
    FVendita->resize(pannello.size());
    FVendita->show();
    // A delivery note editor left without saving stays behind, hidden, on the menu's table.
    FVendita->b31->click();
    ASSERT_TRUE(FVendPage);
    FVendPage->BUscita->click();
    FVendita->b21->click();
    ASSERT_TRUE(FSemplice);
    semplice = FSemplice;
    bolleRaccolte();
    voce(QStringLiteral("TRASPORTO A DOMICILIO"), 1, 15, 22);
    anteprima();
    stampata(QStringLiteral("1"), false);
    // The next documents from the menu, with the printed invoice's editor still behind.
    FVendita->b31->click();
    ASSERT_TRUE(FVendPage);
    FVendPage->BUscita->click();
    semplice = nullptr;
    FVendita->b21->click(); // the previous invoice editor goes
    ASSERT_TRUE(FSemplice);
    FSemplice->BAnnulla->click();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    delete FSemplice;
    delete FVendita;
    EXPECT_EQ(FVendita, nullptr);
}

// A press on the menu that arrives while an editor is loading: the loading editor stays.
TEST_F(SempliceStampaTest, ASecondPressWhileAnEditorOpensIsDropped)
{
    FVendita = new TFVendita(&pannello);
    FVendita->resize(pannello.size());
    pannello.show();
    FVendita->show();
    for (QToolButton *b : {FVendita->b21, FVendita->b31, FVendita->b22}) {
        QMetaObject::invokeMethod(
            FVendita, [b] { b->click(); }, Qt::QueuedConnection);
        FVendita->b21->click();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ASSERT_TRUE(FSemplice);
        EXPECT_TRUE(FSemplice->isVisible());
        FSemplice->BAnnulla->click();
    }
    QMetaObject::invokeMethod(
        FVendita, [] { FVendita->b21->click(); }, Qt::QueuedConnection);
    FVendita->b31->click();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(FVendPage);
    EXPECT_TRUE(FVendPage->isVisible());
    FVendPage->BUscita->click();
    delete FSemplice;
    delete FVendita;
}
