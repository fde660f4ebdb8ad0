// The till's own part of the line grid: its columns, the price list and the category filter, the
// shop's own codes at the barcode, and the key typed on an article column.

#include "sales/till/Banco.h"

#include "articles/articoli.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/Routines.h"
#include "platform/DBGrid.h"
#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/Totali.h"
#include "sales/till/BancoRighe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>

// Rebuilds every column, as colours and widths are part of the column descriptions; coloriPrezzo()
// calls it again for this. It also refreshes ShowStock from the configuration, which
// documentoPronto() and riempiRiga() then rely on.
void TFBanco::LayoutGrid()
{
    ShowStock = FConfig && FConfig->AvvScorta && FConfig->AvvScorta->isChecked();
    const int stock = ShowStock ? 54 : 0;
    // The old grid lost 26 pixels to its indicator column and scroll bar; ours loses its frame,
    // row header and the vertical scroll bar, counted even before the rows need it.
    const int bordi = std::max(26, 2 * gvendita->frameWidth() + gvendita->verticalHeader()->width() +
                                       gvendita->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6);
    const int barcode = LarghezzaBarcodeRighe(gvendita);
    // What the fixed widths leave, at least 190: a grid of 800 with 26 of borders, a barcode of
    // 100 and the stock shown gives 800 - 26 - 100 - 32 - 60 - 36 - 54 = 492.
    const int W = std::max(190, gvendita->width() - bordi - barcode - 32 - 60 - 36 - stock);
    std::vector<plat::GridColumn> c = ColonneRighe(W, 32, 60, barcode);
    c[cQuantita].titleColor = QColor(255, 128, 0);
    c[cImporto].titleColor = Qt::gray;
    c[cImporto].text = [](db::Table &t) {
        const RigaBanco r = LeggiRigaBanco(t, DecDet);
        return r.importo ? FormatNumero(*r.importo, DecDet) : QString();
    };
    // Replaced whole, so nothing of the column ColonneRighe() put here carries over. Width 0 keeps
    // the column, and with it the indexes of the others, when stock is off.
    c[cDeposito] = plat::GridColumn();
    c[cDeposito].field = QStringLiteral("DEPOSITO");
    c[cDeposito].caption = QStringLiteral("Disp.");
    c[cDeposito].width = ShowStock ? 53 : 0;
    c[cDeposito].readOnly = true;
    c[cDeposito].titleColor = QColor(200, 160, 0);
    c[cDeposito].align = Qt::AlignRight | Qt::AlignVCenter;
    // The price list in use colours the price column.
    if (m_listaColori == 2) {
        c[cPrezzo].titleColor = Qt::blue;
        c[cPrezzo].color = QColor(0xF0, 0xF0, 0xFF);
    } else if (m_listaColori == 3) {
        c[cPrezzo].titleColor = Qt::red;
        c[cPrezzo].color = QColor(0xFF, 0xE0, 0xE0);
    } else {
        c[cPrezzo].titleColor = Qt::darkGreen;
        c[cPrezzo].color = QColor(0xE8, 0xFF, 0xE8);
    }
    gvendita->setColumns(std::move(c));
    gvendita->setCellColors([this](db::Table &t, int colonna, plat::CellColors &colori) {
        // Only described lines turn red, at a stock of zero or less.
        if (ShowStock && colonna == cDeposito && RigaDescritta(t) && t.fieldByName("DEPOSITO").asFloat() <= 0)
            colori.foreground = Qt::red;
    });
    if (FArticoli)
        FArticoli->SetDisponibilita(ShowStock);
}

void TFBanco::coloriPrezzo(int lista)
{
    m_listaColori = lista;
    LayoutGrid();
}

void TFBanco::CPrezzoChange()
{
    coloriPrezzo(listino());
}

int TFBanco::listino() const
{
    return CPrezzo->currentIndex() + 1;
}

double TFBanco::prezzoArticolo(db::Table &articolo, bool dalPicker)
{
    return PrezzoBanco(articolo, listino(), DecDet, !dalPicker);
}

// Without m_prezzoLetto, cBarcode as the column marks the picker; aggiungiCodice() passes cBarcode
// as well, so it must set the price first.
void TFBanco::riempiRiga(db::Table &articolo, double quantita, int colonna)
{
    // The picker adds at the barcode column; a scan comes with its price read already.
    const double prezzo = m_prezzoLetto ? *m_prezzoLetto : prezzoArticolo(articolo, colonna == cBarcode);
    RiempiRigaBanco(TElementi, articolo, prezzo, quantita, ShowStock, conReparto());
}

void TFBanco::preparaArticoli()
{
    FArticoli->Listino = QString::number(listino());
}

void TFBanco::IMClick()
{
    gvendita->setFocus();
    CPrezzo->setEnabled(!IM->isChecked());
    manualeClick();
}

// The category filter.

void TFBanco::caricaCategorie()
{
    RiempiElencoCategorie(ccategorie, FDB->TCategorie);
    // A category still chosen after the refill has to be applied again; index 0 is no filter.
    if (ccategorie->currentIndex() > 0)
        ccategorieChange();
}

void TFBanco::ccategorieChange()
{
    // An entry without data gives 0, which clears the filter.
    const int numcat = ccategorie->currentData().toInt();
    articoliAperti();
    // Both tables feed the lookup lists reloaded below, so they must be filtered alike.
    for (db::Table *t : {&TArticoli, &TCodice}) {
        if (!t->active())
            continue;
        if (numcat > 0)
            t->setFilter(db::Filter::eq(QStringLiteral("NUMCAT"), numcat));
        else
            t->clearFilter();
    }
    bclear->setEnabled(numcat > 0);
    if (m_listePronte) {
        // Lists already loaded still hold the previous category, so the flag is dropped and they
        // are loaded again. Lists not loaded yet are left alone.
        m_listePronte = false;
        CaricaOverlay(m_listePronte, Lookup, TArticoli, m_codiciDescr, LookCodedue, TCodice, m_codiciCodedue);
    }
}

void TFBanco::bclearClick()
{
    ccategorie->setCurrentIndex(0);
    ccategorieChange();
}

// The barcode.

bool TFBanco::codiceSpeciale(const QString &codice)
{
    if (!codiciNegozio() || codice != CodiceFineVendita)
        return false;
    LookUpCodice->clear();
    gvendita->setFocus();
    // click() does nothing on a disabled button, so a code read during a receipt is swallowed
    // without starting another.
    BCassa->click(); // the end of the sale: "S&contrino" as if pressed
    return true;
}

bool TFBanco::aggiungiCodice(const QString &testo)
{
    if (codiceSpeciale(testo))
        return true;
    const std::optional<CodicePrezzo> etichetta =
        codiciNegozio() ? LeggiCodicePrezzo(testo) : std::optional<CodicePrezzo>();
    articoliAperti();
    // Must come before the price: on success TBarcode stands on the article that prezzoArticolo()
    // reads.
    if (!TrovaBarcode(TBarcode, etichetta ? etichetta->barcode : testo, LookUpCodice))
        return false;
    // A price on the label beats the price list. The rollback drops it on return, so it cannot
    // reach a line the picker adds later.
    const QScopedValueRollback<std::optional<double>> prezzo(
        m_prezzoLetto, etichetta ? etichetta->prezzo : prezzoArticolo(TBarcode, false));
    aggiungiArticolo(TBarcode, 1, cBarcode, false);
    return true;
}

// Keys.

bool TFBanco::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == ccategorie &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace) {
        bclearClick();
        // Consumed, so the combo does not act on Backspace as well.
        return true;
    }
    return TEditorDocumento::eventFilter(watched, event);
}
