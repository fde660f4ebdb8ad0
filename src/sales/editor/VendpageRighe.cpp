// The lines page of the sales document editor: the grid on ELEMENTI, the overlays that take an
// article by description, user code, barcode or list price, the article picker, the VAT view and
// the category filter.

#include "sales/editor/Vendpage.h"

#include "sales/editor/ElenchiVendita.h"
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

enum { cBarcode, cCodedue, cDescrizione, cMisura, cQuantita, cPrezzo, cSconto, cImporto, cIva, cDeposito };

QString numero(db::Table &t, const char *colonna, int decimali)
{
    const db::Field f = t.fieldByName(colonna);
    return f.isNull() ? QString() : FormatNumero(f.asFloat(), decimali);
}

} // namespace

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
    dbprezzo = new QComboBox(gvendita->viewport());
    dbprezzo->setObjectName(QStringLiteral("dbprezzo"));
    dbprezzo->setEditable(true); // a price may also be typed
    dbprezzo->setInsertPolicy(QComboBox::NoInsert);
    // The combo holds the focus for its text box: keys and the focus leaving reach it, not the box.
    dbprezzo->installEventFilter(this);
    dbprezzo->lineEdit()->installEventFilter(this);
    dbprezzo->hide();

    // An editable combo also reports the item its text matches when it loses the focus: only a
    // choice made while it is shown, and other than what the row holds, enters an article.
    const auto scelta = [this](QComboBox *c, const std::vector<int> &codici, int i) {
        if (!c->isVisible() || i < 0 || i >= int(codici.size()) ||
            c->itemText(i) == c->property("iniziale").toString())
            return 0;
        return codici[size_t(i)];
    };
    connect(Lookup, &QComboBox::activated, this, [this, scelta](int i) {
        if (const int codice = scelta(Lookup, m_codiciDescr, i))
            LookupScelto(codice);
    });
    connect(LookCodedue, &QComboBox::activated, this, [this, scelta](int i) {
        if (const int codice = scelta(LookCodedue, m_codiciCodedue, i))
            LookCodedueScelto(codice);
    });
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
    // Enter that takes a value typed into a cell moves on as Enter in the grid does.
    connect(gvendita->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache && !cmanuale->isChecked())
                    invioGriglia();
            });
    // A cell under an overlay is typed in the overlay, never in a grid editor of its own.
    gvendita->setEditAllowed([this](const QModelIndex &) {
        for (const QWidget *w : {static_cast<QWidget *>(Lookup), static_cast<QWidget *>(LookCodedue),
                                 static_cast<QWidget *>(LookUpCodice), static_cast<QWidget *>(dbprezzo)})
            if (w->isVisible())
                return false;
        return true;
    });
    connect(gvendita, &plat::DBGrid::writeFailed, this, [](const QString &m) { plat::dialogs().error(m); });
    connect(&TElementi, &db::Table::fieldChanged, this, [this](int) {
        if (!Caricamento)
            RecalcTable();
    });
    connect(&TElementi, &db::Table::stateChanged, this, [this] {
        if (!Caricamento && TElementi.active() && TElementi.state() == db::Table::State::Browse)
            RecalcTable();
    });
}

void TFVendPage::colonneGriglia()
{
    const int stock = IsDisponibilita ? 54 : 0;
    // The old grid lost 26 pixels to its indicator column and scroll bar; ours loses what its
    // viewport leaves, and the columns share the rest the same way.
    const int bordi = std::max(26, gvendita->width() - gvendita->viewport()->width() + 2);
    // The unit column is 32 pixels unless the font needs more for a three-letter unit ("ORE").
    const int um = std::max(32, gvendita->fontMetrics().horizontalAdvance(QStringLiteral("ORE")) + 12);
    const int W = std::max(190, gvendita->width() - bordi - 95 - um - 60 - 36 - 28 - stock);
    const int u = W / 19;
    std::vector<plat::GridColumn> c(10);
    const auto def = [&](int i, const char *campo, const QString &titolo, int larghezza) {
        c[size_t(i)].field = QLatin1String(campo);
        c[size_t(i)].caption = titolo;
        c[size_t(i)].width = larghezza;
    };
    def(cBarcode, "BARCODE", QStringLiteral("Barcode"), 95);
    c[cBarcode].color = QColor(255, 255, 225);
    def(cCodedue, "CODEDUE", QStringLiteral("Codice"), 3 * u);
    def(cDescrizione, "DESCRIZION", QStringLiteral("Descrizione"), W - 9 * u);
    def(cMisura, "MISURA", QStringLiteral("U.M."), um);
    def(cQuantita, "QUANTITA", QStringLiteral("Quantità"), 60);
    c[cQuantita].text = [](db::Table &t) {
        const db::Field f = t.fieldByName("QUANTITA");
        return f.isNull() ? QString() : FormatQuantita(f.asFloat()).trimmed();
    };
    def(cPrezzo, "PREZZO", IsIvato ? QStringLiteral("Prezzo Iva inc.") : QStringLiteral("Prezzo"), 3 * u);
    c[cPrezzo].text = [](db::Table &t) { return numero(t, "PREZZO", DecDet); };
    def(cSconto, "SCONTO", QStringLiteral("Sc.%"), 36);
    def(cImporto, "", IsIvato ? QStringLiteral("Importo Iva inc.") : QStringLiteral("Importo"), 3 * u);
    c[cImporto].readOnly = true;
    c[cImporto].text = [](db::Table &t) {
        const std::optional<double> a =
            ImportoRiga(t.fieldByName("QUANTITA").asFloat(), t.fieldByName("PREZZO").asFloat(),
                        t.fieldByName("SCONTO").asFloat(), DecDet);
        return a ? FormatNumero(*a, DecDet) : QString();
    };
    def(cIva, "IVA", QStringLiteral("IVA"), 28);
    def(cDeposito, "DEPOSITO", QStringLiteral("Disp."), IsDisponibilita ? 53 : 0);
    c[cDeposito].readOnly = true;
    for (int i : {cQuantita, cPrezzo, cSconto, cImporto, cIva, cDeposito})
        c[size_t(i)].align = Qt::AlignRight | Qt::AlignVCenter;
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
    NascondiOverlay(gvendita, {Lookup, LookCodedue, LookUpCodice, dbprezzo});
}

void TFVendPage::postaRiga()
{
    PostaRiga(TElementi);
}

void TFVendPage::rigaDopo()
{
    RigaDopo(TElementi);
}

void TFVendPage::aggiungiArticolo(db::Table &articolo, double quantita, int colonna, bool postaPrima)
{
    Caricamento = 1;
    try {
        FillLine(TElementi, articolo, listino(), quantita);
        if (postaPrima)
            postaRiga();
        rigaDopo();
    } catch (const db::DbError &e) {
        Caricamento = 0;
        plat::dialogs().error(e.message());
        return;
    }
    Caricamento = 0;
    RecalcTable();
    gvendita->setFocus();
    ColonnaInvio = colonna;
    gvendita->setCurrentIndex(gvendita->model()->index(TElementi.recNo() - 1, ColonnaInvio));
    // The grid rebuilds its rows once the queued reset arrives; the overlay goes back over the cell
    // (and takes the focus, so the next scan lands there) after it.
    QTimer::singleShot(0, this, &TFVendPage::piazzaOverlay);
}

bool TFVendPage::eventFilter(QObject *watched, QEvent *event)
{
    // A price typed and left by Tab or a click stays, as a bound combo wrote it when left.
    if (event->type() == QEvent::FocusOut && watched == dbprezzo && dbprezzo->isVisible())
        prezzoDigitato();
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool invio = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if ((watched == dbprezzo || watched == dbprezzo->lineEdit()) && invio) {
            dbprezzoInvio();
            return true;
        }
        if (watched == LookUpCodice && invio) {
            LookUpCodiceInvio();
            return true;
        }
        if (invio && InvioInElenco(watched, {Lookup, LookCodedue}))
            return true;
        // Enter typed in an overlay reaches the grid too once the overlay is done with it.
        if (watched == gvendita && invio && !cmanuale->isChecked() &&
            QApplication::focusWidget() == gvendita) {
            invioGriglia();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFVendPage::invioGriglia()
{
    InvioGriglia(gvendita, TElementi, cSconto, ColonnaInvio);
}

void TFVendPage::cellaCambiata()
{
    const int prima = m_colonna;
    m_colonna = gvendita->currentIndex().column();
    // The price typed goes onto the row before its overlay is hidden (by piazzaOverlay, which
    // hands the focus to the grid first: a focused overlay hidden alone moves the cell as Tab does).
    if (prima != m_colonna && prima == cPrezzo && dbprezzo->isVisible())
        prezzoDigitato();
    piazzaOverlay();
}

void TFVendPage::piazzaOverlay()
{
    nascondiOverlay();
    if (cmanuale->isChecked() || InMovimento || !TElementi.active())
        return;
    const QModelIndex i = gvendita->currentIndex();
    if (!i.isValid())
        return;
    const QRect r = gvendita->visualRect(i);
    switch (i.column()) {
    case cDescrizione:
    case cCodedue: {
        caricaLookup();
        QComboBox *c = i.column() == cDescrizione ? Lookup : LookCodedue;
        c->setGeometry(r.adjusted(0, -1, 0, 2));
        const QString testo = gvendita->cellText(i.row(), i.column());
        c->setProperty("iniziale", testo);
        c->setEditText(testo);
        c->show();
        c->setFocus();
        PassaTasto = 1;
        break;
    }
    case cBarcode:
        LookUpCodice->setText(gvendita->cellText(i.row(), cBarcode));
        LookUpCodice->setGeometry(r.adjusted(0, -2, 1, 2));
        LookUpCodice->show();
        LookUpCodice->setFocus();
        break;
    case cPrezzo:
        if (!TElementi.fieldByName("DESCRIZION").asString().isEmpty()) {
            dbprezzo->clear();
            for (const char *p : {"PREZZO1", "PREZZO2", "PREZZO3"})
                dbprezzo->addItem(LTrim(FormatNumero(TElementi.fieldByName(p).asFloat(), DecDet, false)));
            // The row's own price shows; the three list prices are the choices.
            dbprezzo->setCurrentIndex(-1);
            dbprezzo->setEditText(
                LTrim(FormatNumero(TElementi.fieldByName("PREZZO").asFloat(), DecDet, false)));
            dbprezzo->setProperty("iniziale", dbprezzo->currentText());
            dbprezzo->setProperty("riga", TElementi.recNo());
            dbprezzo->setGeometry(r.adjusted(0, -1, 0, 2));
            dbprezzo->show();
            dbprezzo->setFocus();
        }
        break;
    default:
        break;
    }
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
    bool trovato = false;
    try {
        trovato = TBarcode.findKey(testo);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    if (!trovato) {
        plat::dialogs().error(QStringLiteral("Articolo inesistente!"));
        LookUpCodice->clear();
        gvendita->setFocus();
        return;
    }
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
    db::Table articolo(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    try {
        articolo.open();
        if (!TrovaCodice(articolo, QStringLiteral("CODICE"), codice))
            return;
        postaRiga();
        const double quantita = RigaPerArticolo(TElementi, codice, [](db::Table &e) {
            return !e.fieldByName("DESCRIZION").asString().isEmpty();
        });
        aggiungiArticolo(articolo, quantita, cBarcode, true);
    } catch (const db::DbError &e) {
        Caricamento = 0;
        plat::dialogs().error(e.message());
    }
}

void TFVendPage::bEliminaClick()
{
    if (!TElementi.active() || TElementi.fieldByName("DESCRIZION").asString().isEmpty())
        return;
    try {
        if (TElementi.state() != db::Table::State::Browse)
            TElementi.cancel();
        TElementi.deleteRecord();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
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
    if (indice < 0 || !dbprezzo->isVisible())
        return;
    const char *colonne[] = {"PREZZO1", "PREZZO2", "PREZZO3"};
    try {
        if (TElementi.state() == db::Table::State::Browse)
            TElementi.edit();
        TElementi.fieldByName("PREZZO").setFloat(
            TElementi.fieldByName(colonne[std::clamp(indice, 0, 2)]).asFloat());
        dbprezzo->setProperty("iniziale", dbprezzo->itemText(indice)); // what the row now holds
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFVendPage::prezzoDigitato()
{
    // Only onto the row the combo was placed on, and only a text the user changed.
    const QString testo = dbprezzo->currentText();
    if (!TElementi.active() || TElementi.recNo() != dbprezzo->property("riga").toInt() ||
        testo == dbprezzo->property("iniziale").toString())
        return;
    bool ok = false;
    const double digitato = plat::readTypedNumber(testo, &ok);
    if (!ok) {
        // Shown once: the text goes back to the row's price.
        dbprezzo->setEditText(dbprezzo->property("iniziale").toString());
        plat::dialogs().error(plat::notANumberMessage(testo));
        return;
    }
    try {
        if (TElementi.state() == db::Table::State::Browse)
            TElementi.edit();
        TElementi.fieldByName("PREZZO").setFloat(digitato);
        dbprezzo->setProperty("iniziale", testo);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFVendPage::dbprezzoInvio()
{
    prezzoDigitato();
    nascondiOverlay();
    InMovimento = 1;
    gvendita->setFocus();
    try {
        rigaDopo();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    QCoreApplication::processEvents();
    InMovimento = 0;
    gvendita->setCurrentIndex(gvendita->model()->index(TElementi.recNo() - 1, ColonnaInvio));
}
