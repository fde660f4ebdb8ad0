// The grid of the till and of the receipt editor: the columns, the overlays that take an
// article by barcode, user code or description, the picker, manual entry and the category filter.

#include "sales/till/Banco.h"

#include "sales/till/BancoRighe.h"
#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/RigaArticolo.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/Totali.h"
#include "articles/articoli.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/Routines.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

void TFBanco::LayoutGrid()
{
    ShowStock = FConfig && FConfig->AvvScorta && FConfig->AvvScorta->isChecked();
    const int stock = ShowStock ? 54 : 0;
    // The old grid lost 26 pixels to its indicator column and scroll bar; ours loses its frame,
    // row header and the vertical scroll bar, counted even before the rows need it.
    const int bordi = std::max(26, 2 * gvendita->frameWidth() + gvendita->verticalHeader()->width() +
                                       gvendita->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6);
    const int barcode = LarghezzaBarcodeRighe(gvendita);
    const int W = std::max(190, gvendita->width() - bordi - barcode - 32 - 60 - 36 - stock);
    std::vector<plat::GridColumn> c = ColonneRighe(W, 32, 60, barcode);
    c[cQuantita].titleColor = QColor(255, 128, 0);
    c[cImporto].titleColor = Qt::gray;
    c[cImporto].text = [](db::Table &t) {
        const RigaBanco r = LeggiRigaBanco(t, DecDet);
        return r.importo ? FormatNumero(*r.importo, DecDet) : QString();
    };
    // No VAT column here: the stock column takes its place.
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

void TFBanco::caricaLookup()
{
    CaricaOverlay(m_listePronte, lookup, TArticoli, m_codiciDescr, LookCodedue, TCodice, m_codiciCodedue);
}

void TFBanco::caricaCategorie()
{
    RiempiElencoCategorie(ccategorie, FDB->TCategorie);
    if (ccategorie->currentIndex() > 0)
        ccategorieChange();
}

void TFBanco::nascondiOverlay()
{
    NascondiOverlay(gvendita, {lookup, LookCodedue, LookUpCodice});
}

void TFBanco::piazzaOverlay()
{
    nascondiOverlay();
    if (IM->isChecked() || Loading || !TElementi.active() || !gvendita->isEnabled())
        return;
    const QModelIndex i = gvendita->currentIndex();
    if (!i.isValid())
        return;
    const QRect r = gvendita->visualRect(i);
    if (i.column() == cDescrizione || i.column() == cCodedue) {
        caricaLookup();
        QComboBox *c = i.column() == cDescrizione ? lookup : LookCodedue;
        c->setGeometry(r.adjusted(0, -1, 0, 2));
        c->setCurrentIndex(-1);
        // The row's own article shows; only another one chosen enters a line (the list reports
        // the article its text names again when it loses the focus).
        const QString testo = gvendita->cellText(i.row(), i.column());
        c->setProperty("iniziale", testo);
        c->setEditText(testo);
        c->show();
        c->setFocus();
    } else if (i.column() == cBarcode) {
        LookUpCodice->setText(gvendita->cellText(i.row(), cBarcode));
        LookUpCodice->setGeometry(r.adjusted(0, 0, 1, 1));
        LookUpCodice->show();
        LookUpCodice->setFocus();
    }
}

void TFBanco::aggiungiArticolo(db::Table &articolo, double prezzo, double quantita, int colonna)
{
    // The overlay goes back over the cell (and takes the focus, so the next scan lands there).
    AggiungiArticolo(
        this, gvendita, TElementi, Loading, false,
        [&] { RiempiRigaBanco(TElementi, articolo, prezzo, quantita, ShowStock, conReparto()); },
        [this] { RecalcTable(); }, ReturnColumn, colonna, [this] { piazzaOverlay(); });
}

bool TFBanco::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool invio = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == ccategorie && k->key() == Qt::Key_Backspace) {
            bclearClick();
            return true;
        }
        if (watched == LookUpCodice && invio) {
            LookUpCodiceInvio();
            return true;
        }
        if (invio && InvioInElenco(watched, {lookup, LookCodedue}))
            return true;
        // A key typed on the grid in one of the article columns goes to that column's overlay.
        const QString testo = k->text();
        const bool comando = k->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
        if (watched == gvendita && !invio && !comando && !IM->isChecked() && !testo.isEmpty() &&
            testo[0].isPrint() && gvendita->currentIndex().column() <= cDescrizione &&
            gvendita->isEnabled()) {
            piazzaOverlay();
            if (LookUpCodice->isVisible())
                LookUpCodice->insert(testo.toUpper());
            for (QComboBox *c : {lookup, LookCodedue})
                if (c->isVisible())
                    c->setEditText(testo);
            return true;
        }
        if (watched == gvendita && invio && !IM->isChecked() && QApplication::focusWidget() == gvendita) {
            invioGriglia();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFBanco::invioGriglia()
{
    InvioGriglia(gvendita, TElementi, cSconto, ReturnColumn);
}

void TFBanco::LookupScelto(int codice)
{
    nascondiOverlay();
    if (!righeAmmesse())
        return;
    scegliArticolo(codice, cDescrizione);
}

void TFBanco::LookCodedueScelto(int codice)
{
    nascondiOverlay();
    if (!righeAmmesse())
        return;
    scegliArticolo(codice, cCodedue);
}

void TFBanco::scegliArticolo(int codice, int colonna)
{
    if (codice == 0)
        return;
    // Codes are text, often padded with zeros ("000017"): found by value.
    db::Table articolo(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    try {
        articolo.open();
        if (!TrovaCodice(articolo, QStringLiteral("CODICE"), codice))
            return;
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    aggiungiArticolo(articolo, prezzoArticolo(articolo, false), 1, colonna);
}

bool TFBanco::codiceSpeciale(const QString &codice)
{
    if (!codiciNegozio() || codice != CodiceFineVendita)
        return false;
    LookUpCodice->clear();
    gvendita->setFocus();
    BCassaClick();
    return true;
}

void TFBanco::LookUpCodiceInvio()
{
    const QString testo = LookUpCodice->text().trimmed();
    if (testo.isEmpty())
        return;
    nascondiOverlay();
    if (!righeAmmesse() || codiceSpeciale(testo))
        return;
    const std::optional<CodicePrezzo> etichetta =
        codiciNegozio() ? LeggiCodicePrezzo(testo) : std::optional<CodicePrezzo>();
    if (!TrovaBarcode(TBarcode, etichetta ? etichetta->barcode : testo, LookUpCodice, gvendita))
        return;
    aggiungiArticolo(TBarcode, etichetta ? etichetta->prezzo : prezzoArticolo(TBarcode, false), 1, cBarcode);
}

void TFBanco::RxSpeedButton3Click()
{
    nascondiOverlay();
    if (!righeAmmesse() || !FArticoli)
        return;
    FArticoli->Listino = QString::number(listino());
    FArticoli->FormatoPrezzo = DecFormat(0);
    FArticoli->SetDisponibilita(ShowStock);
    FArticoli->Chiamante = [this](int codice) { AddPicked(codice); };
    FArticoli->exec();
    FArticoli->Chiamante = nullptr;
}

void TFBanco::AddPicked(int codice)
{
    if (codice == 0 || !TElementi.active())
        return;
    const bool ok = AggiungiScelto(TElementi, codice, RigaDescritta, [this](db::Table &a, double quantita) {
        aggiungiArticolo(a, prezzoArticolo(a, true), quantita, cBarcode);
    });
    if (!ok)
        Loading = 0;
}

void TFBanco::SpeedButton2Click()
{
    if (!TElementi.active())
        return;
    try {
        if (TElementi.state() != db::Table::State::Browse)
            TElementi.cancel();
        if (!RigaDescritta(TElementi))
            return;
        ScriviTabella(TElementi, [this] { TElementi.deleteRecord(); });
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    RecalcTable();
}

void TFBanco::IMClick()
{
    gvendita->setFocus();
    CPrezzo->setEnabled(!IM->isChecked());
    if (IM->isChecked())
        nascondiOverlay();
    else if (TElementi.active() && TElementi.state() == db::Table::State::Browse && !TElementi.isEmpty())
        TElementi.edit();
}

void TFBanco::CPrezzoChange()
{
    coloriPrezzo(listino());
}

void TFBanco::ccategorieChange()
{
    const int numcat = ccategorie->currentData().toInt();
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
        m_listePronte = false;
        caricaLookup();
    }
}

void TFBanco::bclearClick()
{
    ccategorie->setCurrentIndex(0);
    ccategorieChange();
}
