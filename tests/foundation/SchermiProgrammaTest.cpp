// Screens reached from the main window at 800 x 600, as the owner uses them: what Esc and Enter do
// where something typed could be lost or saved, and screens that fit the window and follow it when
// it changes size.
#include "FormInput.h"
#include "GridFit.h"
#include "ProgrammaFixture.h"
#include "articles/ArcArticoli.h"
#include "foundation/accounts/Clienti.h"
#include "foundation/cards/Agenti.h"
#include "foundation/cards/Cliente.h"
#include "foundation/cards/arccli.h"
#include "app/Archivio.h"
#include "platform/Clock.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/Tasti.h"
#include "reports/primanota/Notam.h"
#include "reports/primanota/Primnota.h"
#include "reports/statistiche/CLIVEN.h"
#include "reports/statistiche/Paintd.h"
#include "reports/statistiche/Provvig.h"
#include "reports/statistiche/Vendite.h"
#include "reports/statistiche/VistaStatistiche.h"
#include "salesarchives/acconti/Arcridi.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/rate/Arcpagam.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

class SchermiProgramma : public ProgrammaAlleNove {
  protected:
    void prima() override
    {
        riga(QStringLiteral("CLIENTI"), {{"CODICE", "1"}, {"NOME", "ROSSI MARIO"}, {"LISTINO", "1"}});
    }

    template <class T = QToolButton> T *pulsante(QWidget *w, const char *nome)
    {
        T *b = w->findChild<T *>(QLatin1String(nome));
        EXPECT_NE(b, nullptr) << nome;
        return b;
    }
    // Runs `fai` once `pronto` holds, from inside whatever loop is running then.
    static void quando(QTimer &guarda, const std::function<bool()> &pronto, const std::function<void()> &fai)
    {
        guarda.setInterval(0);
        QObject::connect(&guarda, &QTimer::timeout, [&guarda, pronto, fai] {
            if (!pronto())
                return;
            guarda.stop();
            fai();
        });
        guarda.start();
    }
    void esc(QWidget *w)
    {
        QWidget *f = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(f, Qt::Key_Escape);
    }
    // ARCHIVIO, then one of the archives.
    void archivio(const char *bottone)
    {
        pulsante(FMain, "pa")->click();
        pulsante(FArchivio, bottone)->click();
        QCoreApplication::processEvents();
    }
    // One sales header with its first instalment (an invalid date leaves the due date empty).
    void vendita(int numReg, int numFat, const char *tipo, double totale, const QDate &scadenza, bool pagata)
    {
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["NUMFAT"].setInteger(numFat);
        t["TIPO"].setString(QLatin1String(tipo));
        t["NUMCLI"].setString(QStringLiteral("1"));
        t["CLIENTE"].setString(QStringLiteral("ROSSI MARIO"));
        t["DATAFAT"].setString(QStringLiteral("10/02/2026"));
        t["MYDATA"].setString(QStringLiteral("20260210"));
        t["TOTALE"].setFloat(totale);
        t["LRATA1"].setBoolean(true);
        t["SRATA1"].setBoolean(pagata);
        t["PRATA1"].setFloat(totale);
        if (scadenza.isValid())
            t["DRATA1"].setDate(scadenza);
        t.post();
    }
    int righe(const QString &tabella)
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        return t.recordCount();
    }
};

} // namespace

// Esc on a customer card with a name typed asks before throwing it away: Cancel stays on the card,
// No leaves it and stores nothing. A card left untouched closes at Esc without a question.
TEST_F(SchermiProgramma, EscOnATypedCustomerCardAsksFirst)
{
    archivio("b12");
    ASSERT_TRUE(FClienti->isVisible());
    conDialogo(
        [&](QWidget *d) {
            ASSERT_EQ(d, FCliente);
            FCliente->DbNome->setFocus();
            QTest::keyClicks(FCliente->DbNome, QStringLiteral("VERDI GINO"));
            dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                           plat::Answer::Cancel);
            esc(FCliente);
            EXPECT_TRUE(FCliente->isVisible());
            EXPECT_EQ(FCliente->DbNome->text(), QStringLiteral("VERDI GINO"));
            dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                           plat::Answer::No);
            esc(FCliente);
            EXPECT_FALSE(FCliente->isVisible());
        },
        [&] { pulsante(FClienti, "RxSpeedButton5")->click(); });
    dialogs.checkAllUsed();
    EXPECT_EQ(righe(QStringLiteral("CLIENTI")), 1);

    conDialogo(
        [&](QWidget *) {
            esc(FCliente);
            EXPECT_FALSE(FCliente->isVisible());
        },
        [&] { pulsante(FClienti, "RxSpeedButton5")->click(); });
    EXPECT_TRUE(dialogs.shown().size() == 2u);
}

// The turnover preview of the customer archive has a button to leave it and Esc does the same,
// also while a page waits for the next one: without a window manager nothing else closes it.
TEST_F(SchermiProgramma, TheTurnoverPreviewLeavesByItsButtonAndByEsc)
{
    // Enough lines for more than one page.
    vendita(1, 1, "F", 100, QDate(2026, 3, 10), false);
    for (int i = 0; i < 300; ++i)
        riga(QStringLiteral("ARCART_V"), {{"NUMREG", "1"},
                                          {"CODEDUE", "A"},
                                          {"DESCRIZION", "VITE"},
                                          {"QUANTITA", "1"},
                                          {"PREZZO", "1"},
                                          {"IMPORTO", "1"},
                                          {"IVA", "22"}});
    archivio("b12");
    for (bool conTasto : {false, true}) {
        SCOPED_TRACE(conTasto);
        QTimer attesa;
        pulsante(FClienti, "RxSpeedButton9")->click(); // Fatturato: the period panel
        FClienti->dei->setText(QStringLiteral("01/01/2026"));
        FClienti->def->setText(QStringLiteral("10/03/2026"));
        conDialogo(
            [&](QWidget *d) {
                ASSERT_EQ(d, FPaintD);
                ASSERT_TRUE(FPaintD->BUscita->isVisible());
                EXPECT_FALSE(plat::Acceleratore(FPaintD->BUscita->text()).isNull());
                // Once the first page waits for the next (the drawing runs its own loop then).
                quando(
                    attesa, [] { return FPaintD->InAttesa(); },
                    [&] {
                        if (conTasto)
                            esc(FPaintD);
                        else
                            FPaintD->BUscita->click();
                        EXPECT_FALSE(FPaintD->isVisible());
                    });
            },
            [&] { pulsante(FClienti, "bantep")->click(); });
        esc(FClienti); // the period panel goes
        EXPECT_FALSE(FClienti->PnFatturato->isVisible());
    }
}

// Enter in the amount of the down-payment dialog saves it.
TEST_F(SchermiProgramma, EnterInTheDownPaymentAmountSavesIt)
{
    archivio("b12");
    conDialogo(
        [&](QWidget *ridi) {
            conDialogo(
                [&](QWidget *acconto) {
                    auto *importo = acconto->findChild<QLineEdit *>(QStringLiteral("EAcconto"));
                    ASSERT_NE(importo, nullptr);
                    importo->setFocus();
                    QTest::keyClicks(importo, QStringLiteral("150,50"));
                    QTest::keyClick(importo, Qt::Key_Return);
                    EXPECT_FALSE(acconto->isVisible());
                },
                [&] { pulsante(ridi, "SpeedButton2")->click(); });
            esc(ridi);
        },
        [&] { pulsante(FClienti, "bacconti")->click(); });
    const QJsonArray acconti = readDbf(dir.dati() + QStringLiteral("/ACCONTI.DBF"));
    ASSERT_EQ(acconti.size(), 1);
    EXPECT_DOUBLE_EQ(acconti[0].toObject()[QStringLiteral("ACCONTO")].toDouble(), 150.5);
    EXPECT_EQ(acconti[0].toObject()[QStringLiteral("COMMENTO")].toString(), QStringLiteral("Contanti"));
}

// The manual journal's "Modifica" and "Elimina" each have a letter of their own: Alt+M presses
// "Modifica" alone.
TEST_F(SchermiProgramma, TheManualJournalsButtonsHaveLettersOfTheirOwn)
{
    pulsante(FMain, "pp")->click();
    conDialogo(
        [&](QWidget *d) {
            ASSERT_EQ(d, FNotaM);
            const QChar modifica = plat::Acceleratore(FNotaM->bmodifica->text());
            EXPECT_EQ(modifica, QLatin1Char('M'));
            for (QToolButton *b : {FNotaM->be, FNotaM->bu, FNotaM->belimina, FNotaM->buscita})
                EXPECT_NE(plat::Acceleratore(b->text()), modifica) << b->text().toStdString();
            FNotaM->activateWindow(); // a letter works in the window that has the keyboard
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::activeWindow(), FNotaM);
            // An empty journal: "Modifica" pressed has nothing to open.
            QTest::keyClick(FNotaM->RxGrid, Qt::Key_M, Qt::AltModifier);
            EXPECT_TRUE(FNotaM->bmodifica->isDown());
            EXPECT_FALSE(FNotaM->belimina->isDown());
            esc(FNotaM);
        },
        [&] { FPrimaNota->RxSpeedButton1->click(); });
}

// Resized with an archive open over it, the archives menu lays its buttons out for the new size:
// the purchase column is in view when the archive is left.
TEST_F(SchermiProgramma, TheArchivesMenuFollowsTheWindowUnderAnArchive)
{
    archivio("b21");
    ASSERT_EQ(plat::SchermoInCima(FMain->pm), FArcAcqVnd);
    FMain->resize(1024, 768);
    QCoreApplication::processEvents();
    FMain->resize(800, 600);
    QCoreApplication::processEvents();
    esc(FMain);
    ASSERT_EQ(plat::SchermoInCima(FMain->pm), FArchivio);
    const int W = FMain->pm->width();
    for (QToolButton *b : {FArchivio->b31, FArchivio->b32, FArchivio->b33, FArchivio->b34, FArchivio->b35}) {
        EXPECT_EQ(b->width(), W / 4 + (W / 4) / 10 + 8);
        EXPECT_LE(b->mapTo(FArchivio, QPoint(b->width(), 0)).x(), FArchivio->width());
    }
}

// PAGAMENTI CLIENTI at 800 pixels: every caption in view, combos with room for a name; a paid credit
// note with no date is reported once per opening, not at each rebuild, while the list is laid out
// on top of the archive.
TEST_F(SchermiProgramma, TheInstalmentListFitsAndReportsABadDateOncePerOpening)
{
    vendita(1, 5, "F", 100, QDate(2026, 3, 10), false);
    vendita(2, 6, "N", 20, QDate(), true); // a paid credit note with no date
    archivio("b21");
    int segnalazioni = 0;
    dialogs.setObserver([&](const plat::ScriptedDialogs::Shown &s) {
        if (!s.text.startsWith(QStringLiteral("Errore Data Rata")))
            return;
        ++segnalazioni;
        EXPECT_EQ(s.text, QStringLiteral("Errore Data Rata N°1\r in Fattura N°6"));
        // The list is on top and laid out while the message is up.
        ASSERT_NE(FArcPagam, nullptr);
        EXPECT_EQ(plat::SchermoInCima(FMain->pm), FArcPagam);
        for (QToolButton *b : {FArcPagam->bpagam, FArcPagam->bstampa})
            EXPECT_GE(b->mapTo(FArcPagam, QPoint(0, 0)).y(), FArcPagam->pp->height());
    });
    dialogs.expectError(QStringLiteral("Errore Data Rata"));
    pulsante(FArcAcqVnd, "BArcRiba")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(plat::SchermoInCima(FMain->pm), FArcPagam);
    EXPECT_EQ(segnalazioni, 1);

    plat::DBGrid *g = FArcPagam->g1;
    EXPECT_LE(FineColonne(g), g->viewport()->width());
    TitoliInteri(g);
    EXPECT_GE(FArcPagam->CCliente->width(), 200);
    EXPECT_GE(FArcPagam->cagente->width(), 150);

    // The instalment dialog saved: the list is rebuilt, the message does not come again.
    FArcPagam->cdata->setCurrentIndex(0);
    ASSERT_GT(g->model()->rowCount(), 0);
    conDialogo([&](QWidget *d) { pulsante(d, "BSalva")->click(); }, [&] { FArcPagam->bpagam->click(); });
    EXPECT_EQ(segnalazioni, 1);

    // Left and opened again: once more.
    esc(FMain);
    EXPECT_TRUE(FArcPagam->isHidden());
    dialogs.expectError(QStringLiteral("Errore Data Rata"));
    pulsante(FArcAcqVnd, "BArcRiba")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(segnalazioni, 2);
    dialogs.setObserver({});
    dialogs.checkAllUsed();
}

// ACCONTI CLIENTI fits the 800-pixel screen with its down-payment grid inside it.
TEST_F(SchermiProgramma, TheDownPaymentArchiveFitsTheScreen)
{
    archivio("b21");
    conDialogo(
        [&](QWidget *d) {
            QCoreApplication::processEvents();
            EXPECT_LE(d->frameGeometry().width(), 800);
            auto *g2 = d->findChild<plat::DBGrid *>(QStringLiteral("g2"));
            ASSERT_NE(g2, nullptr);
            EXPECT_LE(g2->mapTo(d, QPoint(g2->width(), 0)).x(), d->width());
            EXPECT_LE(FineColonne(g2), g2->viewport()->width());
            TitoliInteri(g2);
            esc(d);
        },
        [&] { pulsante(FArcAcqVnd, "BArcRidi")->click(); });
}

// The statistics of one customer fit the 800-pixel screen: "Uscita" and the "Utile" column in view.
TEST_F(SchermiProgramma, TheCustomerStatisticsFitTheScreen)
{
    // From the customer picker's "Vendite".
    conDialogo(
        [&](QWidget *elenco) {
            conDialogo(
                [&](QWidget *d) {
                    ASSERT_EQ(d, FCliVendite);
                    QCoreApplication::processEvents();
                    EXPECT_LE(d->frameGeometry().width(), 800);
                    EXPECT_LE(FCliVendite->BUscita->mapTo(d, QPoint(FCliVendite->BUscita->width(), 0)).x(),
                              d->width());
                    plat::DBGrid *g = FCliVendite->vista->grid;
                    EXPECT_LE(g->mapTo(d, QPoint(g->width(), 0)).x(), d->width());
                    EXPECT_LE(FineColonne(g), g->viewport()->width());
                    TitoliInteri(g);
                    esc(d);
                },
                [&] { FArccli->bvendite->click(); });
            esc(elenco);
        },
        [&] { FArccli->exec(); });
}

// The commissions and the statistics by article follow the window: the documents' columns take
// the widths their grid gives them, the articles' description what the other columns leave.
TEST_F(SchermiProgramma, CommissionsAndArticleStatisticsFollowTheWindow)
{
    FMain->resize(1024, 768);
    QCoreApplication::processEvents();
    archivio("b14");
    pulsante(FAgenti, "RxSpeedButton1")->click(); // Provvigioni
    QCoreApplication::processEvents();
    ASSERT_EQ(plat::SchermoInCima(FMain->pm), FProvvigioni);
    for (const QSize dimensione : {QSize(800, 600), QSize(1024, 768)}) {
        SCOPED_TRACE(dimensione.width());
        FMain->resize(dimensione);
        QCoreApplication::processEvents();
        plat::DBGrid *g = FProvvigioni->g1;
        const int w = g->width() - 70, u = w / 30;
        int altre = 0;
        for (int c = 0; c < 8; ++c)
            if (c != 1)
                altre += g->columnWidth(c);
        EXPECT_EQ(g->columnWidth(1), g->width() - 36 - altre);
        EXPECT_EQ(g->columnWidth(2), qMax(3 * u, SpazioTitolo(g, 2)));
        EXPECT_EQ(FProvvigioni->pt->width(), g->columnWidth(6));
        TitoliInteri(g);
        EXPECT_LE(FineColonne(g), g->viewport()->width());
    }
    esc(FMain);
    esc(FMain);
    esc(FMain);

    archivio("b11");
    pulsante(FArcArticoli, "BVendite")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(plat::SchermoInCima(FMain->pm), FVendite);
    plat::DBGrid *g = FVendite->vista->grid;
    int altre = 0;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (c != 2)
            altre += g->columnWidth(c);
    EXPECT_EQ(g->columnWidth(2), g->width() - 36 - altre);
    EXPECT_EQ(FVendite->vista->ECerca->width(), g->columnWidth(2));
}

// The period panel of the customer archive ("Estr. Conto", "Fatturato") stands over the archive's
// tool bar, which it disables: its buttons show letters of their own, taken before the tool bar's
// (no function keys), Alt with "Annulla"'s closes it, and the tool bar has its letters again.
TEST_F(SchermiProgramma, ThePeriodPanelShowsLettersOfItsOwnOverTheToolBar)
{
    archivio("b12");
    FMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FMain));
    const auto usabili = [] {
        QList<QAbstractButton *> l;
        for (QAbstractButton *b : FMain->findChildren<QAbstractButton *>()) {
            // Not the corner of a grid or the arrows of a tab strip, not a box that only shows.
            bool dentro = false;
            for (QWidget *p = b->parentWidget(); p; p = p->parentWidget())
                dentro |= qobject_cast<QAbstractItemView *>(p) || qobject_cast<QTabBar *>(p);
            if (b->isVisible() && b->isEnabled() && !dentro &&
                !b->testAttribute(Qt::WA_TransparentForMouseEvents))
                l << b;
        }
        return l;
    };
    const auto controlla = [&] {
        QMap<QChar, QString> chi;
        for (QAbstractButton *b : usabili()) {
            const QChar c = plat::Acceleratore(b->text());
            EXPECT_FALSE(c.isNull()) << b->objectName().toStdString() << " " << b->text().toStdString();
            EXPECT_EQ(b->shortcut(), QKeySequence(Qt::ALT | Qt::Key(c.unicode())))
                << b->objectName().toStdString();
            EXPECT_FALSE(chi.contains(c))
                << b->objectName().toStdString() << " " << chi.value(c).toStdString();
            chi.insert(c, b->objectName());
        }
    };
    for (const char *apri : {"RxSpeedButton8", "RxSpeedButton9"}) {
        SCOPED_TRACE(apri);
        pulsante(FClienti, apri)->click();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(FClienti->PnFatturato->isVisible());
        auto *annulla = pulsante(FClienti, "btncancel");
        for (const char *nome : {"RxSpeedButton1", "bantep", "btncancel"})
            EXPECT_TRUE(usabili().contains(pulsante(FClienti, nome))) << nome;
        controlla();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(plat::Acceleratore(annulla->text()).unicode()),
                        Qt::AltModifier);
        while (annulla->isDown())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(FClienti->PnFatturato->isVisible());
        EXPECT_TRUE(usabili().contains(pulsante(FClienti, apri)));
        controlla();
    }
}
