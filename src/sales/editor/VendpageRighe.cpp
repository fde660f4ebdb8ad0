// The lines page of the sales document editor: the grid on ELEMENTI, the overlays that take an
// article by description, user code, barcode or list price, the article picker, the VAT view and
// the category filter.

#include "sales/editor/Vendpage.h"

#include "articles/articoli.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"
#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/PartiSchermo.h"
#include "sales/editor/RigaArticolo.h"
#include "sales/editor/RigheDocumento.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum { cDeposito = cIva + 1 };

} // namespace

void TFVendPage::creaRighe(QWidget *page)
{
    creaBarraStorico(
        page, {cmanuale, civato, bStorico, bElimina, bArticoli},
        {"cmanuale", "civato", "bStorico", "bElimina", "bArticoli"}, QStringLiteral("Prezzi ivati"),
        QStringLiteral("Visualizza le vendite dell'Articolo selezionato al Cliente selezionato"));
    cbcategoria = new QComboBox(page);
    cbcategoria->setObjectName(QStringLiteral("cbcategoria"));
    cbcategoria->setMinimumWidth(160);
    bRimuoviCategoria = toolButton(page, "bRimuoviCategoria", QStringLiteral("X"));
    bRimuoviCategoria->setToolTip(QStringLiteral("Rimuove il filtro sul cliente selezionato"));
    bRimuoviCategoria->setEnabled(false);
    QVBoxLayout *col =
        BarraRighe(page, {cmanuale, civato},
                   {new QLabel(QStringLiteral("Filtro Categoria"), page), cbcategoria, bRimuoviCategoria},
                   {bStorico, bElimina, bArticoli});
    creaGriglia(page, col, cmanuale);
    gvendita->setCellColors([this](db::Table &t, int colonna, plat::CellColors &colori) {
        if (IsDisponibilita && colonna == cDeposito && RigaDescritta(t) &&
            int(t.fieldByName("DEPOSITO").asFloat()) < 1)
            colori.foreground = Qt::red;
    });
    connect(cmanuale, &QCheckBox::clicked, this, &TFVendPage::cmanualeClick);
    connect(civato, &QCheckBox::clicked, this, &TFVendPage::civatoClick);
    connect(bStorico, &QToolButton::clicked, this, &TFVendPage::bStoricoClick);
    connect(cbcategoria, &QComboBox::activated, this, &TFVendPage::cbcategoriaChange);
    connect(bRimuoviCategoria, &QToolButton::clicked, this, &TFVendPage::bRimuoviCategoriaClick);
}

void TFVendPage::colonneGriglia()
{
    const int stock = IsDisponibilita ? 54 : 0;
    // The old grid lost 26 pixels to its indicator column and scroll bar; ours loses what its
    // viewport leaves, and the columns share the rest the same way.
    const int bordi = std::max(26, gvendita->width() - gvendita->viewport()->width() + 2);
    // The unit column is 32 pixels unless the font needs more for a three-letter unit ("ORE").
    const int um = std::max(32, gvendita->fontMetrics().horizontalAdvance(QStringLiteral("ORE")) + 12);
    const int barcode = LarghezzaBarcodeRighe(gvendita);
    const int W = std::max(190, gvendita->width() - bordi - barcode - um - 60 - 36 - 28 - stock);
    const int l = Listino.trimmed().toInt();
    // The same columns again would only rebuild the grid's rows and paint them once more.
    const auto fatte = std::make_tuple(W, um, barcode, IsDisponibilita, IsIvato, l);
    if (m_colonneFatte == fatte)
        return;
    m_colonneFatte = fatte;
    std::vector<plat::GridColumn> c = ColonneRighe(W, um, 60, barcode);
    c[cBarcode].color = QColor(255, 255, 225);
    // Sized on every line: the description takes the room the codes and figures leave.
    c[cDescrizione].name = true;
    if (IsIvato) {
        c[cPrezzo].caption = QStringLiteral("Prezzo Iva inc.");
        c[cImporto].caption = QStringLiteral("Importo Iva inc.");
    }
    c.emplace_back();
    c[cDeposito].field = QStringLiteral("DEPOSITO");
    c[cDeposito].caption = QStringLiteral("Disp.");
    c[cDeposito].width = IsDisponibilita ? 53 : 0;
    c[cDeposito].readOnly = true;
    c[cDeposito].align = Qt::AlignRight | Qt::AlignVCenter;
    // The customer's price list colours the price column.
    if (l == 1) {
        c[cPrezzo].titleColor = Qt::darkGreen;
        c[cPrezzo].color = QColor(232, 255, 232);
    } else if (l == 2) {
        c[cPrezzo].titleColor = Qt::blue;
        c[cPrezzo].color = QColor(240, 240, 255);
    } else if (l == 3) {
        c[cPrezzo].titleColor = Qt::red;
        c[cPrezzo].color = QColor(255, 224, 224);
    }
    gvendita->setColumns(std::move(c));
}

void TFVendPage::ShowListino()
{
    colonneGriglia();
}

void TFVendPage::caricaLookup()
{
    articoliAperti();
    CaricaOverlay(m_listePronte, Lookup, TArticoli, m_codiciDescr, LookCodedue, TCodice, m_codiciCodedue);
}

void TFVendPage::caricaCategorie()
{
    RiempiElencoCategorie(cbcategoria, FDB->TCategorie);
}

ListinoCliente TFVendPage::listino() const
{
    ListinoCliente l;
    l.listino = Listino;
    l.esente = IsEsente;
    l.ivato = IsIvato;
    l.disponibilita = IsDisponibilita;
    return l;
}

void TFVendPage::postaRiga()
{
    PostaRiga(TElementi);
}

void TFVendPage::riempiRiga(db::Table &articolo, double quantita, int)
{
    FillLine(TElementi, articolo, listino(), quantita);
}

bool TFVendPage::rigaAmmessa()
{
    if (!nessunCliente())
        return true;
    // The line typed is dropped.
    gvendita->setFocus();
    if (TElementi.state() != db::Table::State::Browse)
        TElementi.cancel();
    return false;
}

void TFVendPage::preparaArticoli()
{
    FArticoli->Listino = Listino;
    FArticoli->chkconiva->setChecked(IsIvato);
}

void TFVendPage::civatoClick()
{
    if (Caricamento)
        return;
    Caricamento = 1;
    IsIvato = civato->isChecked();
    dbprezzo->hide();
    try {
        postaRiga();
        const db::Bookmark qui = TElementi.bookmark();
        ConvertiPrezziIvati(TElementi, IsIvato);
        if (qui >= 0)
            TElementi.gotoBookmark(qui);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    colonneGriglia();
    Caricamento = 0;
    if (FArticoli)
        FArticoli->chkconiva->setChecked(IsIvato);
    RecalcTable();
    gvendita->setFocus();
}

void TFVendPage::cmanualeClick()
{
    manualeClick();
}

void TFVendPage::bStoricoClick()
{
    // The article history opens here once it exists.
}

void TFVendPage::cbcategoriaChange()
{
    const int numcat = cbcategoria->currentData().toInt();
    articoliAperti();
    for (db::Table *t : {&TArticoli, &TCodice}) {
        if (numcat > 0)
            t->setFilter(db::Filter::eq(QStringLiteral("NUMCAT"), numcat));
        else
            t->clearFilter();
    }
    bRimuoviCategoria->setEnabled(numcat > 0);
    if (m_listePronte) {
        m_listePronte = false;
        caricaLookup();
    }
}

void TFVendPage::bRimuoviCategoriaClick()
{
    cbcategoria->setCurrentIndex(0);
    cbcategoriaChange();
}
