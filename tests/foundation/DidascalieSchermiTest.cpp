// The captions of the screens the owner fills in at 800 x 600, opened from the main window as the
// owner opens them: every caption, button, check box and option button in view reads whole as
// drawn, its letter an underline, on every page of the screen. The caption that comes out a pixel
// wider than measured ("Telefonc"), a button whose room was measured before its letter was given
// ("Elimina (B)") and a tool bar too long for the screen ("Numer / Colonn") are what it finds.
#include "Didascalie.h"
#include "ProgrammaFixture.h"
#include "app/Archivio.h"
#include "articles/ArcArticoli.h"
#include "articles/Etichette.h"
#include "foundation/accounts/Clienti.h"
#include "foundation/accounts/Fornitori.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "sales/editor/Vendpage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

namespace {

class DidascalieSchermi : public ProgrammaFixture {
  protected:
    void prima() override
    {
        riga(QStringLiteral("CLIENTI"), {{"CODICE", "1"}, {"NOME", "Esposito Giorgio & C. S.a.s."}});
        riga(QStringLiteral("FORNITOR"), {{"CODICE", "1"}, {"NOME", "Colombo Franca S.r.l."}});
        riga(QStringLiteral("ARTICOLI"),
             {{"CODICE", "1"}, {"CODEDUE", "A1"}, {"DESCRIZION", "BULLONE 3/8\""}});
    }

    void clic(QWidget *schermo, const char *nome)
    {
        auto *b = schermo->findChild<QAbstractButton *>(QLatin1String(nome));
        ASSERT_NE(b, nullptr) << nome;
        b->click();
        QCoreApplication::processEvents();
    }

    // Every page of the screen's page books (and of the books in them) in turn, and its tab
    // strips' tabs, each checked.
    void ognePagina(QWidget *schermo, const QString &caso)
    {
        // The letters are given once the screen shows, and the rows laid out again after them.
        const auto posato = [] {
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
        };
        posato();
        const auto controlla = [&](const QString &pagina) {
            posato();
            for (const QString &e : DidascalieTagliate(schermo))
                ADD_FAILURE() << caso.toStdString() << ", " << pagina.toStdString() << ": "
                              << e.toStdString();
        };
        controlla(QStringLiteral("as it opens"));
        for (QTabWidget *libro : schermo->findChildren<QTabWidget *>()) {
            if (!libro->isVisible())
                continue;
            for (int i = 0; i < libro->count(); ++i) {
                libro->setCurrentIndex(i);
                controlla(libro->tabText(i));
                for (QTabWidget *dentro : libro->widget(i)->findChildren<QTabWidget *>())
                    for (int j = 0; j < dentro->count(); ++j) {
                        dentro->setCurrentIndex(j);
                        controlla(libro->tabText(i) + QStringLiteral(" / ") + dentro->tabText(j));
                    }
            }
            libro->setCurrentIndex(0);
        }
        for (QTabBar *barra : schermo->findChildren<QTabBar *>()) {
            if (!barra->isVisible() || qobject_cast<QTabWidget *>(barra->parentWidget()))
                continue;
            for (int i = 0; i < barra->count(); ++i) {
                barra->setCurrentIndex(i);
                controlla(barra->tabText(i));
            }
            barra->setCurrentIndex(0);
        }
    }

    // A screen that opens in a modal loop: checked from inside it, then left by its `uscita`
    // button (CONFIGURAZIONE ignores the window's close) or closed.
    void dialogo(const QString &caso, const std::function<void()> &apri, const char *uscita = nullptr)
    {
        conDialogo(
            [&](QWidget *d) {
                // On a screen of 800 x 600 the window is no larger.
                d->resize(d->size().boundedTo(QSize(800, 600)));
                QCoreApplication::processEvents();
                EXPECT_LE(d->width(), 800) << caso.toStdString() << " needs " << d->minimumSizeHint().width();
                ognePagina(d, caso);
                if (uscita)
                    clic(d, uscita);
                else
                    d->close();
            },
            apri);
    }
};

TEST_F(DidascalieSchermi, EveryCaptionReadsWholeAt800)
{
    dialogo(
        QStringLiteral("CONFIGURAZIONE"), [&] { clic(FMain, "pconf"); }, "RxSpeedButton3");

    clic(FMain, "pa");
    dialogo(QStringLiteral("Varie"), [&] { clic(FArchivio, "BVarie"); });

    clic(FArchivio, "b12");
    dialogo(QStringLiteral("the customer card"), [&] { clic(FClienti, "RxSpeedButton6"); });
    clic(FClienti, "RxSpeedButton4");

    clic(FMain, "pa");
    clic(FArchivio, "b13");
    dialogo(QStringLiteral("the supplier card"), [&] { clic(FFornitori, "RxSpeedButton6"); });
    clic(FFornitori, "RxSpeedButton2");

    clic(FMain, "pa");
    clic(FArchivio, "b11");
    clic(FArcArticoli, "BEtichette");
    ASSERT_NE(FBarcode, nullptr);
    ASSERT_TRUE(FBarcode->isVisible());
    ognePagina(FBarcode, QStringLiteral("the label screen"));
}

// The quote and the order confirmation show the delivery date: the number strip's controls and
// the date side by side, none over another, inside the screen, every caption whole.
TEST_F(DidascalieSchermi, TheNumberStripOfQuotesAndOrdersFitsAt800)
{
    for (const char *bottone : {"b32", "b42"}) {
        SCOPED_TRACE(bottone);
        clic(FMain, "pv");
        QWidget *vendita = FMain->findChild<QWidget *>(QStringLiteral("FVendita"));
        ASSERT_NE(vendita, nullptr);
        clic(vendita, bottone);
        ASSERT_NE(FVendPage, nullptr);
        ASSERT_TRUE(FVendPage->isVisible());
        ASSERT_TRUE(FVendPage->ldatacons->isVisible());
        ognePagina(FVendPage, QString::fromLatin1(bottone));
        const QWidget *striscia[] = {FVendPage->numfat,   FVendPage->dbsuffisso, FVendPage->datafat,
                                     FVendPage->DBCliente, FVendPage->bclienti,  FVendPage->ldatacons,
                                     FVendPage->datacons};
        const QWidget *finestra = FVendPage->window();
        std::vector<QRect> posti;
        for (const QWidget *w : striscia) {
            const QRect r(w->mapTo(finestra, QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), finestra->width() - 1) << w->objectName().toStdString();
            for (size_t i = 0; i < posti.size(); ++i)
                EXPECT_FALSE(r.intersects(posti[i]))
                    << w->objectName().toStdString() << " over " << striscia[i]->objectName().toStdString();
            posti.push_back(r);
        }
        clic(FVendPage, "BUscita");
        clic(vendita, "BUscita");
    }
}

} // namespace
