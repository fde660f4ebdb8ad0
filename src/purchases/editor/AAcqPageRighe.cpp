// The lines page of the purchase editor: the grid on ELEMENTI with the sales editor's overlays
// (description, user code, barcode, list price), the article picker at purchase prices, the line
// deletion, the article history and the labels of the goods received.

#include "purchases/editor/AAcqPage.h"

#include "articles/Etichette.h"
#include "articles/Storico.h"
#include "articles/articoli.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"
#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/PartiSchermo.h"
#include "sales/editor/RigheDocumento.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The widgets are built before they are used: creaBarraStorico comes first, plabels is made before
// BarraRighe places it in the bar, and the connects come last because they need the finished
// pointers.
void TFAAcqPage::creaRighe(QWidget *page)
{
    creaBarraStorico(
        page, {IM, cfor, BSTORICO, SpeedButton2, RxSpeedButton3},
        {"IM", "cfor", "BSTORICO", "SpeedButton2", "RxSpeedButton3"},
        QStringLiteral("Solo articoli del Fornitore"),
        QStringLiteral("Visualizza gli acquisti dell'Articolo selezionato dal Fornitore selezionato"));
    plabels = toolButton(page, "plabels", QStringLiteral("Etichette"));
    plabels->setToolTip(QStringLiteral("Stampa Eitchette con il codice a barre"));
    creaGriglia(page, BarraRighe(page, {IM, cfor}, {}, {BSTORICO, SpeedButton2, RxSpeedButton3, plabels}),
                IM);
    connect(IM, &QCheckBox::clicked, this, &TFAAcqPage::IMClick);
    connect(cfor, &QCheckBox::clicked, this, &TFAAcqPage::cforClick);
    connect(BSTORICO, &QToolButton::clicked, this, &TFAAcqPage::BSTORICOClick);
    connect(plabels, &QToolButton::clicked, this, &TFAAcqPage::plabelsClick);
}

void TFAAcqPage::colonneGriglia()
{
    // The frame and scroll bar take the difference between grid and viewport, plus 2 pixels; 26 is
    // the least set aside.
    const int bordi = std::max(26, gvendita->width() - gvendita->viewport()->width() + 2);
    const int barcode = LarghezzaBarcodeRighe(gvendita);
    // The description gets what the other columns leave, never under 190. With a grid 800 wide,
    // borders 26 and barcode 100 it is 800 - 26 - 100 - 176 = 498; at 450 the sum gives 148, so
    // 190 is used.
    const int R = std::max(190, gvendita->width() - bordi - barcode - 32 - 80 - 36 - 28);
    std::vector<plat::GridColumn> c = ColonneRighe(R, 32, 80, barcode);
    c[cQuantita].titleColor = QColor(255, 128, 0);
    c[cImporto].titleColor = Qt::gray;
    // The description gives way: a quantity or an amount in the thousand billions shows whole.
    c[cDescrizione].name = true;
    gvendita->setColumns(std::move(c));
}

void TFAAcqPage::riempiRiga(db::Table &articolo, double quantita, int colonna)
{
    // The list prices are copied onto the line only when the article was entered in the barcode
    // column; from another column the line keeps those it has.
    FillLineAcquisto(TElementi, articolo, quantita, colonna == cBarcode);
}

void TFAAcqPage::preparaArticoli()
{
    FArticoli->Listino = QStringLiteral("0"); // purchase prices
}

void TFAAcqPage::IMClick()
{
    gvendita->setFocus();
    manualeClick();
}

void TFAAcqPage::BSTORICOClick()
{
    // A line without a description has no article to look up, so the history stays closed.
    if (!FStorico || !TElementi.active() || TElementi.fieldByName("DESCRIZION").asString().isEmpty())
        return;
    FStorico->PCodice->setText(TElementi.fieldByName("CODEDUE").asString());
    FStorico->Particolo->setText(TElementi.fieldByName("DESCRIZION").asString());
    FStorico->Codice = TElementi.fieldByName("CODICE").asInteger();
    qint64 numfor = 0;
    LeggiIntero(Testata->fieldByName("NUMFOR").asString(), numfor);
    FStorico->NumCli = int(numfor);
    // Selects purchases instead of sales; like the other fields it has to be set before exec.
    FStorico->IsVendita = false;
    FStorico->exec();
}

void TFAAcqPage::plabelsClick()
{
    if (!TElementi.active())
        return;
    if (!plat::dialogs().confirm(
            QStringLiteral("Stampare le etichette relative\ragli articoli presenti nel carico?")))
        return;
    try {
        // This runs before any count is written, so a refusal here leaves the articles' label
        // counts as they were.
        if (!ConsegnaCelle(righeMostrate()))
            return;
        // The counting walks the table given by LettoreRighe up to its end. An error leaves the
        // label panel closed, since the catch returns.
        EtichetteDelCarico(FDB->Database, *LettoreRighe(TElementi));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    TElementi.first();
    if (FBarcode) {
        FBarcode->chow->setChecked(false);
        if (Finestra::pannello()) {
            // Changing a Qt widget's parent hides it, hence the show further down; raise then puts
            // it above the panel's other children. The size is taken from the panel once, at this
            // moment.
            FBarcode->setParent(Finestra::pannello());
            FBarcode->setGeometry(0, 0, Finestra::pannello()->width(), Finestra::pannello()->height());
        }
        FBarcode->show();
        FBarcode->raise();
    }
}
