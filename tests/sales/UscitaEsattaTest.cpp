// The exit question comes exactly when what the editor holds differs from what is stored: an
// invoice opened by "Modifica" from the invoices' archive and only looked at (its preview drawn and
// closed by Esc) is left by Esc without a question, the archive unchanged (dbfread); a line changed
// after that is asked about.

#include "SchermoSalvatoFixture.h"

#include "sales/prints/Paint.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Membri.h"

#include "platform/ScriptedDialogs.h"

namespace schermo {
void fatturaDaRendere(SchermoSalvatoTest &t);
} // namespace schermo

namespace uscitaesatta {

class UscitaEsatta : public schermo::SchermoSalvatoTest {
  protected:
    void TearDown() override
    {
        delete archivio;
        archivio = nullptr;
        schermo::SchermoSalvatoTest::TearDown();
        delete FPaint;
        FPaint = nullptr;
    }
    // The invoice opened again by "Modifica" from its archive, as the owner opens it.
    void modifica()
    {
        if (!archivio) {
            archivio = new TFArchivioBrowser(MembroFatture(), FMain->pm);
            archivio->setGeometry(0, 0, FMain->pm->width(), FMain->pm->height());
        }
        archivio->show();
        QCoreApplication::processEvents();
        ASSERT_FALSE(archivio->TTable.isEmpty());
        QTest::mouseClick(archivio->findChild<QAbstractButton *>(QStringLiteral("BModifica")), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_NE(FVendPage, nullptr);
        ASSERT_TRUE(FVendPage->isVisible());
        form = FVendPage;
    }
    // "Anteprima", its pages drawn, then Esc on the preview.
    void anteprima()
    {
        if (!FPaint)
            FPaint = new TFPaint;
        bool chiusa = false;
        QTimer utente;
        QObject::connect(&utente, &QTimer::timeout, FPaint, [&] {
            if (FPaint->InAttesa) {
                FPaint->bsucc->click();
                return;
            }
            if (!chiusa && FPaint->isVisible() && !FPaint->disegnando()) {
                chiusa = true;
                QTest::keyClick(FPaint, Qt::Key_Escape);
            }
        });
        utente.start(0);
        QTest::mouseClick(figlio<QAbstractButton>(form, "BAnteprima"), Qt::LeftButton);
        QCoreApplication::processEvents();
        utente.stop();
        EXPECT_TRUE(chiusa) << "the preview did not come";
        EXPECT_FALSE(FPaint->isVisible());
        QApplication::setActiveWindow(FMain); // the window the preview gave back the keys to
    }
    void esc()
    {
        QWidget *f = QApplication::focusWidget();
        QTest::keyClick(f && form->isAncestorOf(f) ? f : form, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Esc until the editor is gone, as the owner presses it: what stands open closes first (the
    // barcode entry waiting on the empty row), then the editor leaves.
    void escFinoAUscire()
    {
        for (int i = 0; i < 4 && FVendPage && FVendPage->isVisible(); ++i)
            esc();
    }
    QByteArray archivioSuDisco()
    {
        QByteArray tutto;
        for (const char *t : {"VENDITE", "ARCART_V"})
            tutto += QJsonDocument(leggi(QLatin1String(t))).toJson();
        return tutto;
    }

    TFArchivioBrowser *archivio = nullptr;
};

TEST_F(UscitaEsatta, AnInvoiceOnlyLookedAtIsLeftWithoutAQuestion)
{
    schermo::fatturaDaRendere(*this);
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray salvato = archivioSuDisco();

    // Opened and left.
    modifica();
    ASSERT_FALSE(HasFatalFailure());
    escFinoAUscire();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(FVendPage && FVendPage->isVisible()) << "the editor stayed";

    // Opened, its preview drawn and closed, and left.
    modifica();
    ASSERT_FALSE(HasFatalFailure());
    anteprima();
    EXPECT_TRUE(FVendPage->isVisible());
    escFinoAUscire();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(FVendPage && FVendPage->isVisible()) << "the editor stayed";
    EXPECT_EQ(archivioSuDisco(), salvato);

    // Looked at, then a quantity changed: asked, and Cancel keeps the editor with the change.
    modifica();
    ASSERT_FALSE(HasFatalFailure());
    anteprima();
    doppioClic(0, cQuantita());
    sovrascrivi(QStringLiteral("7"));
    invio();
    ASSERT_FALSE(righeNelleCelle().isEmpty());
    EXPECT_EQ(righeNelleCelle()[0].quantita, 7);
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"), plat::Answer::Cancel);
    for (int i = 0; i < 4 && dialogs.pending() > 0; ++i)
        esc();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(FVendPage->isVisible());
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"), plat::Answer::No);
    esc();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(FVendPage && FVendPage->isVisible());
    EXPECT_EQ(archivioSuDisco(), salvato);
}

} // namespace uscitaesatta
