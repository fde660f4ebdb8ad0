// The lines page of the sales document editor: the grid on ELEMENTI, the overlays that take an
// article by description, user code, barcode or list price, the article picker, the VAT view and
// the category filter.

#include "sales/editor/Vendpage.h"

#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/RigaArticolo.h"
#include "sales/editor/RigheDocumento.h"
#include "articles/articoli.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"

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

OverlayDocumento TFVendPage::overlay()
{
    return {gvendita, Lookup, LookCodedue, LookUpCodice, dbprezzo, &TElementi};
}

GrigliaDocumento TFVendPage::righeMostrate()
{
    return {gvendita, &TElementi, [this] { overlay().consegna(); }};
}

void TFVendPage::creaRighe(QWidget *page)
{
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(2, 2, 2, 2);
    auto *barra = new QHBoxLayout;
    cmanuale = new QCheckBox(QStringLiteral("Inserimento manuale"), page);
    cmanuale->setObjectName(QStringLiteral("cmanuale"));
    cmanuale->setToolTip(QStringLiteral("Abilita/disabilita la scrittura libera delle voci in fattura"));
    civato = new QCheckBox(QStringLiteral("Prezzi ivati"), page);
    civato->setObjectName(QStringLiteral("civato"));
    bStorico = toolButton(page, "bStorico", QStringLiteral("Storico"));
    bStorico->setToolTip(
        QStringLiteral("Visualizza le vendite dell'Articolo selezionato al Cliente selezionato"));
    bElimina = toolButton(page, "bElimina", QStringLiteral("Elimina"));
    bElimina->setToolTip(QStringLiteral("Elimina articolo selezionato"));
    bArticoli = toolButton(page, "bArticoli", QStringLiteral("Articoli"));
    bArticoli->setToolTip(QStringLiteral("Visualizza l'archivio articoli"));
    cbcategoria = new QComboBox(page);
    cbcategoria->setObjectName(QStringLiteral("cbcategoria"));
    cbcategoria->setMinimumWidth(160);
    bRimuoviCategoria = toolButton(page, "bRimuoviCategoria", QStringLiteral("X"));
    bRimuoviCategoria->setToolTip(QStringLiteral("Rimuove il filtro sul cliente selezionato"));
    bRimuoviCategoria->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(cmanuale), static_cast<QWidget *>(civato)})
        barra->addWidget(w);
    barra->addStretch();
    barra->addWidget(new QLabel(QStringLiteral("Filtro Categoria"), page));
    barra->addWidget(cbcategoria);
    barra->addWidget(bRimuoviCategoria);
    for (QToolButton *b : {bStorico, bElimina, bArticoli}) {
        b->setFocusPolicy(Qt::NoFocus);
        barra->addWidget(b);
    }
    col->addLayout(barra);

    gvendita = new plat::DBGrid(QStringLiteral("gvendita"), page);
    gvendita->installEventFilter(this);
    col->addWidget(gvendita, 1);

    // Enter in an overlay is theirs alone: the grid must not take it as a move as well.
    CreaOverlay(gvendita, this, QStringLiteral("Lookup"), Lookup, LookCodedue, LookUpCodice);
    dbprezzo = CreaPrezzo(gvendita, this);

    CollegaElenchi(
        this, overlay(), m_codiciDescr, m_codiciCodedue, [this](int codice) { LookupScelto(codice); },
        [this](int codice) { LookCodedueScelto(codice); });
    connect(dbprezzo, &QComboBox::activated, this, &TFVendPage::dbprezzoScelto);
    connect(cmanuale, &QCheckBox::clicked, this, &TFVendPage::cmanualeClick);
    connect(civato, &QCheckBox::clicked, this, &TFVendPage::civatoClick);
    connect(bElimina, &QToolButton::clicked, this, &TFVendPage::bEliminaClick);
    connect(bArticoli, &QToolButton::clicked, this, &TFVendPage::bArticoliClick);
    connect(bStorico, &QToolButton::clicked, this, &TFVendPage::bStoricoClick);
    connect(cbcategoria, &QComboBox::activated, this, &TFVendPage::cbcategoriaChange);
    connect(bRimuoviCategoria, &QToolButton::clicked, this, &TFVendPage::bRimuoviCategoriaClick);
    connect(gvendita->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFVendPage::cellaCambiata);
    // A cell under an overlay is typed in the overlay, never in a grid editor of its own.
    gvendita->setEditAllowed([this](const QModelIndex &) { return overlay().cellaLibera(); });
    CollegaGrigliaRighe(
        this, gvendita, TElementi, Caricamento, [this] { return cmanuale->isChecked(); },
        [this] { invioGriglia(); }, [this] { RecalcTable(); });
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
    std::vector<plat::GridColumn> c = ColonneRighe(W, um, 60, barcode);
    c[cBarcode].color = QColor(255, 255, 225);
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
    const int l = Listino.trimmed().toInt();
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
    gvendita->setCellColors([this](db::Table &t, int colonna, plat::CellColors &colori) {
        if (IsDisponibilita && colonna == cDeposito && RigaDescritta(t) &&
            int(t.fieldByName("DEPOSITO").asFloat()) < 1)
            colori.foreground = Qt::red;
    });
}

void TFVendPage::ShowListino()
{
    colonneGriglia();
}

void TFVendPage::caricaLookup()
{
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

void TFVendPage::nascondiOverlay()
{
    overlay().nascondi();
}

void TFVendPage::postaRiga()
{
    PostaRiga(TElementi);
}

void TFVendPage::aggiungiArticolo(db::Table &articolo, double quantita, int colonna, bool postaPrima)
{
    // The overlay goes back over the cell (and takes the focus, so the next scan lands there).
    AggiungiArticolo(
        this, gvendita, TElementi, Caricamento, postaPrima,
        [&] { FillLine(TElementi, articolo, listino(), quantita); }, [this] { RecalcTable(); }, ColonnaInvio,
        colonna, [this] { piazzaOverlay(); });
}

bool TFVendPage::eventFilter(QObject *watched, QEvent *event)
{
    return FiltraEventoOverlay(overlay(), watched, event, cmanuale->isChecked(), InMovimento, ColonnaInvio,
                               [this] { LookUpCodiceInvio(); }) ||
           QWidget::eventFilter(watched, event);
}

void TFVendPage::invioGriglia()
{
    InvioGriglia(gvendita, TElementi, cSconto, ColonnaInvio);
}

void TFVendPage::cellaCambiata()
{
    overlay().cellaCambiata(m_colonna);
    piazzaOverlay();
}

void TFVendPage::piazzaOverlay()
{
    nascondiOverlay();
    if (cmanuale->isChecked() || InMovimento || !TElementi.active())
        return;
    const QWidget *mostrato = overlay().piazza([this] { caricaLookup(); });
    if (mostrato == Lookup || mostrato == LookCodedue)
        PassaTasto = 1;
}

bool TFVendPage::rigaSenzaCliente()
{
    if (!nessunCliente())
        return false;
    gvendita->setFocus();
    if (TElementi.state() != db::Table::State::Browse)
        TElementi.cancel();
    return true;
}

void TFVendPage::LookupScelto(int codice)
{
    // The focus leaving the combo reports the same choice again: it is taken once.
    Lookup->setProperty("iniziale", Lookup->currentText());
    nascondiOverlay();
    if (rigaSenzaCliente())
        return;
    // Codes may be stored padded ("000017"): found by value.
    if (codice != 0 && TrovaCodice(TArticoli, QStringLiteral("CODICE"), codice))
        aggiungiArticolo(TArticoli, 1, cDescrizione, false);
}

void TFVendPage::LookCodedueScelto(int codice)
{
    // The focus leaving the combo reports the same choice again: it is taken once.
    LookCodedue->setProperty("iniziale", LookCodedue->currentText());
    nascondiOverlay();
    if (rigaSenzaCliente())
        return;
    if (codice != 0 && TrovaCodice(TCodice, QStringLiteral("CODICE"), codice))
        aggiungiArticolo(TCodice, 1, cCodedue, false);
}

void TFVendPage::LookUpCodiceInvio()
{
    const QString testo = LookUpCodice->text().trimmed();
    if (testo.isEmpty())
        return;
    nascondiOverlay();
    if (rigaSenzaCliente())
        return;
    if (TrovaBarcode(TBarcode, testo, LookUpCodice, gvendita))
        aggiungiArticolo(TBarcode, 1, cBarcode, true);
}

void TFVendPage::bArticoliClick()
{
    nascondiOverlay();
    if (rigaSenzaCliente())
        return;
    if (!FArticoli)
        return;
    FArticoli->Listino = Listino;
    FArticoli->FormatoPrezzo = DecFormat(0);
    FArticoli->SetDisponibilita(IsDisponibilita);
    FArticoli->chkconiva->setChecked(IsIvato);
    FArticoli->Chiamante = [this](int codice) { AddPicked(codice); };
    FArticoli->exec();
    FArticoli->Chiamante = nullptr;
}

void TFVendPage::AddPicked(int codice)
{
    if (codice == 0)
        return;
    const bool ok =
        AggiungiScelto(TElementi, codice, RigaConDescrizione, [this](db::Table &a, double quantita) {
            aggiungiArticolo(a, quantita, cBarcode, true);
        });
    if (!ok)
        Caricamento = 0;
}

void TFVendPage::bEliminaClick()
{
    if (!EliminaRiga(TElementi))
        return;
    dbprezzo->hide();
    RecalcTable();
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
    if (cmanuale->isChecked()) {
        nascondiOverlay();
    } else if (TElementi.active() && TElementi.state() == db::Table::State::Browse && !TElementi.isEmpty()) {
        TElementi.edit();
    }
}

void TFVendPage::bStoricoClick()
{
    // The article history opens here once it exists.
}

void TFVendPage::cbcategoriaChange()
{
    const int numcat = cbcategoria->currentData().toInt();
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

void TFVendPage::dbprezzoScelto(int indice)
{
    overlay().prezzoScelto(indice);
}

void TFVendPage::prezzoDigitato()
{
    overlay().prezzoDigitato();
}

void TFVendPage::dbprezzoInvio()
{
    overlay().prezzoInvio(InMovimento, ColonnaInvio);
}
