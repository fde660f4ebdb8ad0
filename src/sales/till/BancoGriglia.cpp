// The grid of the till and of the receipt editor.

#include "sales/till/BancoGriglia.h"

#include "sales/till/BancoRighe.h"
#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/RigaArticolo.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/Totali.h"
#include "articles/articoli.h"
#include "foundation/shared/Counters.h"
#include "foundation/startup/ConfigGlobals.h"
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
#include <QToolButton>

GrigliaBanco::GrigliaBanco(QWidget *form, plat::DBGrid *griglia, db::Table &righe, int &caricamento,
                           const Articoli &articoli, Regole regole)
    : QObject(form), m_form(form), gvendita(griglia), TElementi(righe), Loading(caricamento),
      m_articoli(articoli), m_regole(std::move(regole))
{
    gvendita->installEventFilter(this);
    CreaOverlay(gvendita, this, QStringLiteral("lookup"), lookup, LookCodedue, LookUpCodice);
    lookup->setMaxVisibleItems(18);
}

void GrigliaBanco::collegaBarra(const Barra &barra)
{
    m_barra = barra;
    m_barra.ccategorie->installEventFilter(this); // Backspace clears the filter
    CollegaElenchi(
        m_form, {gvendita, lookup, LookCodedue, LookUpCodice, nullptr, &TElementi}, m_codiciDescr,
        m_codiciCodedue, [this](int codice) { LookupScelto(codice); },
        [this](int codice) { LookCodedueScelto(codice); });
    connect(m_barra.elimina, &QToolButton::clicked, this, &GrigliaBanco::SpeedButton2Click);
    connect(m_barra.articoli, &QToolButton::clicked, this, &GrigliaBanco::RxSpeedButton3Click);
    connect(m_barra.IM, &QCheckBox::clicked, this, &GrigliaBanco::IMClick);
    connect(m_barra.ccategorie, &QComboBox::activated, this, &GrigliaBanco::ccategorieChange);
    connect(m_barra.bclear, &QToolButton::clicked, this, &GrigliaBanco::bclearClick);
    connect(gvendita->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GrigliaBanco::piazzaOverlay);
    CollegaGrigliaRighe(
        m_form, gvendita, TElementi, Loading, [this] { return m_barra.IM->isChecked(); },
        [this] { invioGriglia(); }, [this] { m_regole.ricalcola(); });
}

void GrigliaBanco::LayoutGrid(bool scorta)
{
    m_scorta = scorta;
    const int stock = scorta ? 54 : 0;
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
    c[cDeposito].width = m_scorta ? 53 : 0;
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
        if (m_scorta && colonna == cDeposito && RigaDescritta(t) && t.fieldByName("DEPOSITO").asFloat() <= 0)
            colori.foreground = Qt::red;
    });
    if (FArticoli)
        FArticoli->SetDisponibilita(m_scorta);
}

void GrigliaBanco::coloriPrezzo(int lista)
{
    m_listaColori = lista;
    LayoutGrid(m_scorta);
}

void GrigliaBanco::nuovoDocumento()
{
    m_listePronte = false;
    caricaCategorie();
}

void GrigliaBanco::caricaLookup()
{
    CaricaOverlay(m_listePronte, lookup, *m_articoli.perDescrizione, m_codiciDescr, LookCodedue,
                  *m_articoli.perCodice, m_codiciCodedue);
}

void GrigliaBanco::caricaCategorie()
{
    RiempiElencoCategorie(m_barra.ccategorie, FDB->TCategorie);
    if (m_barra.ccategorie->currentIndex() > 0)
        ccategorieChange();
}

void GrigliaBanco::nascondiOverlay()
{
    NascondiOverlay(gvendita, {lookup, LookCodedue, LookUpCodice});
}

void GrigliaBanco::piazzaOverlay()
{
    nascondiOverlay();
    if (m_barra.IM->isChecked() || Loading || !TElementi.active() || !gvendita->isEnabled())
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

void GrigliaBanco::aggiungiArticolo(db::Table &articolo, double prezzo, double quantita, int colonna)
{
    // The overlay goes back over the cell (and takes the focus, so the next scan lands there).
    AggiungiArticolo(
        m_form, gvendita, TElementi, Loading, false,
        [&] { RiempiRigaBanco(TElementi, articolo, prezzo, quantita, m_scorta, m_regole.conReparto()); },
        [this] { m_regole.ricalcola(); }, m_ritorno, colonna, [this] { piazzaOverlay(); });
}

bool GrigliaBanco::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool invio = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == m_barra.ccategorie && k->key() == Qt::Key_Backspace) {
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
        if (watched == gvendita && !invio && !comando && !m_barra.IM->isChecked() && !testo.isEmpty() &&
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
        if (watched == gvendita && invio && !m_barra.IM->isChecked() &&
            QApplication::focusWidget() == gvendita) {
            invioGriglia();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void GrigliaBanco::invioGriglia()
{
    InvioGriglia(gvendita, TElementi, cSconto, m_ritorno);
}

void GrigliaBanco::LookupScelto(int codice)
{
    nascondiOverlay();
    if (!m_regole.righeAmmesse())
        return;
    scegliArticolo(codice, cDescrizione);
}

void GrigliaBanco::LookCodedueScelto(int codice)
{
    nascondiOverlay();
    if (!m_regole.righeAmmesse())
        return;
    scegliArticolo(codice, cCodedue);
}

void GrigliaBanco::scegliArticolo(int codice, int colonna)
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
    aggiungiArticolo(articolo, m_regole.prezzoArticolo(articolo, false), 1, colonna);
}

bool GrigliaBanco::codiceSpeciale(const QString &codice)
{
    if (!m_regole.codiciNegozio() || codice != CodiceFineVendita)
        return false;
    LookUpCodice->clear();
    gvendita->setFocus();
    m_regole.fineVendita();
    return true;
}

void GrigliaBanco::LookUpCodiceInvio()
{
    const QString testo = LookUpCodice->text().trimmed();
    if (testo.isEmpty())
        return;
    nascondiOverlay();
    if (!m_regole.righeAmmesse() || codiceSpeciale(testo))
        return;
    const std::optional<CodicePrezzo> etichetta =
        m_regole.codiciNegozio() ? LeggiCodicePrezzo(testo) : std::optional<CodicePrezzo>();
    if (!TrovaBarcode(*m_articoli.perBarcode, etichetta ? etichetta->barcode : testo, LookUpCodice, gvendita))
        return;
    db::Table &articolo = *m_articoli.perBarcode;
    aggiungiArticolo(articolo, etichetta ? etichetta->prezzo : m_regole.prezzoArticolo(articolo, false), 1,
                     cBarcode);
}

void GrigliaBanco::RxSpeedButton3Click()
{
    nascondiOverlay();
    if (!m_regole.righeAmmesse() || !FArticoli)
        return;
    FArticoli->Listino = QString::number(m_regole.listino());
    FArticoli->FormatoPrezzo = DecFormat(0);
    FArticoli->SetDisponibilita(m_scorta);
    FArticoli->Chiamante = [this](int codice) { AddPicked(codice); };
    FArticoli->exec();
    FArticoli->Chiamante = nullptr;
}

void GrigliaBanco::AddPicked(int codice)
{
    if (codice == 0 || !TElementi.active())
        return;
    const bool ok = AggiungiScelto(TElementi, codice, RigaDescritta, [this](db::Table &a, double quantita) {
        aggiungiArticolo(a, m_regole.prezzoArticolo(a, true), quantita, cBarcode);
    });
    if (!ok)
        Loading = 0;
}

void GrigliaBanco::SpeedButton2Click()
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
    m_regole.ricalcola();
}

void GrigliaBanco::IMClick()
{
    gvendita->setFocus();
    m_barra.CPrezzo->setEnabled(!m_barra.IM->isChecked());
    if (m_barra.IM->isChecked())
        nascondiOverlay();
    else if (TElementi.active() && TElementi.state() == db::Table::State::Browse && !TElementi.isEmpty())
        TElementi.edit();
}

void GrigliaBanco::ccategorieChange()
{
    const int numcat = m_barra.ccategorie->currentData().toInt();
    for (db::Table *t : {m_articoli.perDescrizione, m_articoli.perCodice}) {
        if (!t->active())
            continue;
        if (numcat > 0)
            t->setFilter(db::Filter::eq(QStringLiteral("NUMCAT"), numcat));
        else
            t->clearFilter();
    }
    m_barra.bclear->setEnabled(numcat > 0);
    if (m_listePronte) {
        m_listePronte = false;
        caricaLookup();
    }
}

void GrigliaBanco::bclearClick()
{
    m_barra.ccategorie->setCurrentIndex(0);
    ccategorieChange();
}
