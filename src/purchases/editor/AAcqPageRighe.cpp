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
#include "foundation/startup/Main.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"
#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/OverlayRighe.h"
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

namespace {

enum { cBarcode, cCodedue, cDescrizione, cMisura, cQuantita, cPrezzo, cSconto, cImporto, cIva };

QString numero(db::Table &t, const char *colonna, int decimali)
{
    const db::Field f = t.fieldByName(colonna);
    return f.isNull() ? QString() : FormatNumero(f.asFloat(), decimali);
}

} // namespace

void TFAAcqPage::creaRighe(QWidget *page)
{
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(2, 2, 2, 2);
    auto *barra = new QHBoxLayout;
    IM = new QCheckBox(QStringLiteral("Inserimento manuale"), page);
    IM->setObjectName(QStringLiteral("IM"));
    IM->setToolTip(QStringLiteral("Abilita/disabilita la scrittura libera delle voci in fattura"));
    cfor = new QCheckBox(QStringLiteral("Solo articoli del Fornitore"), page);
    cfor->setObjectName(QStringLiteral("cfor"));
    BSTORICO = toolButton(page, "BSTORICO", QStringLiteral("Storico"));
    BSTORICO->setToolTip(
        QStringLiteral("Visualizza gli acquisti dell'Articolo selezionato dal Fornitore selezionato"));
    SpeedButton2 = toolButton(page, "SpeedButton2", QStringLiteral("Elimina"));
    SpeedButton2->setToolTip(QStringLiteral("Elimina articolo selezionato"));
    RxSpeedButton3 = toolButton(page, "RxSpeedButton3", QStringLiteral("Articoli"));
    RxSpeedButton3->setToolTip(QStringLiteral("Visualizza l'archivio articoli"));
    plabels = toolButton(page, "plabels", QStringLiteral("Etichette"));
    plabels->setToolTip(QStringLiteral("Stampa Eitchette con il codice a barre"));
    barra->addWidget(IM);
    barra->addWidget(cfor);
    barra->addStretch();
    for (QToolButton *b : {BSTORICO, SpeedButton2, RxSpeedButton3, plabels}) {
        b->setFocusPolicy(Qt::NoFocus);
        barra->addWidget(b);
    }
    col->addLayout(barra);

    gvendita = new plat::DBGrid(QStringLiteral("gvendita"), page);
    gvendita->installEventFilter(this);
    col->addWidget(gvendita, 1);

    CreaOverlay(gvendita, this, QStringLiteral("Lookup"), Lookup, LookCodedue, LookUpCodice);
    dbprezzo = new QComboBox(gvendita->viewport());
    dbprezzo->setObjectName(QStringLiteral("dbprezzo"));
    dbprezzo->setEditable(true);
    dbprezzo->setInsertPolicy(QComboBox::NoInsert);
    dbprezzo->installEventFilter(this);
    dbprezzo->lineEdit()->installEventFilter(this);
    dbprezzo->hide();

    const auto scelta = [](QComboBox *c, const std::vector<int> &codici, int i) {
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
    connect(dbprezzo, &QComboBox::activated, this, &TFAAcqPage::dbprezzoScelto);
    connect(IM, &QCheckBox::clicked, this, &TFAAcqPage::IMClick);
    connect(cfor, &QCheckBox::clicked, this, &TFAAcqPage::cforClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFAAcqPage::SpeedButton2Click);
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFAAcqPage::RxSpeedButton3Click);
    connect(BSTORICO, &QToolButton::clicked, this, &TFAAcqPage::BSTORICOClick);
    connect(plabels, &QToolButton::clicked, this, &TFAAcqPage::plabelsClick);
    connect(gvendita->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFAAcqPage::cellaCambiata);
    connect(gvendita->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache && !IM->isChecked())
                    invioGriglia();
            });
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

void TFAAcqPage::colonneGriglia()
{
    const int bordi = std::max(26, gvendita->width() - gvendita->viewport()->width() + 2);
    const int R = std::max(190, gvendita->width() - bordi - 297 + 26);
    const int q = R / 19;
    std::vector<plat::GridColumn> c(9);
    const auto def = [&](int i, const char *campo, const QString &titolo, int larghezza) {
        c[size_t(i)].field = QLatin1String(campo);
        c[size_t(i)].caption = titolo;
        c[size_t(i)].width = larghezza;
    };
    def(cBarcode, "BARCODE", QStringLiteral("Barcode"), 95);
    def(cCodedue, "CODEDUE", QStringLiteral("Codice"), 3 * q);
    def(cDescrizione, "DESCRIZION", QStringLiteral("Descrizione"), R - 9 * q);
    def(cMisura, "MISURA", QStringLiteral("U.M."), 32);
    def(cQuantita, "QUANTITA", QStringLiteral("Quantità"), 80);
    c[cQuantita].titleColor = QColor(255, 128, 0);
    c[cQuantita].text = [](db::Table &t) {
        const db::Field f = t.fieldByName("QUANTITA");
        return f.isNull() ? QString() : FormatQuantita(f.asFloat()).trimmed();
    };
    def(cPrezzo, "PREZZO", QStringLiteral("Prezzo"), 3 * q);
    c[cPrezzo].text = [](db::Table &t) { return numero(t, "PREZZO", DecDet); };
    def(cSconto, "SCONTO", QStringLiteral("Sc.%"), 36);
    def(cImporto, "", QStringLiteral("Importo"), 3 * q);
    c[cImporto].readOnly = true;
    c[cImporto].titleColor = Qt::gray;
    c[cImporto].text = [](db::Table &t) {
        const std::optional<double> a =
            ImportoRiga(t.fieldByName("QUANTITA").asFloat(), t.fieldByName("PREZZO").asFloat(),
                        t.fieldByName("SCONTO").asFloat(), DecDet);
        return a ? FormatNumero(*a, DecDet) : QString();
    };
    def(cIva, "IVA", QStringLiteral("IVA"), 28);
    for (int i : {cQuantita, cPrezzo, cSconto, cImporto, cIva})
        c[size_t(i)].align = Qt::AlignRight | Qt::AlignVCenter;
    gvendita->setColumns(std::move(c));
}

void TFAAcqPage::nascondiOverlay()
{
    NascondiOverlay(gvendita, {Lookup, LookCodedue, LookUpCodice, dbprezzo});
}

void TFAAcqPage::aggiungiArticolo(db::Table &articolo, double quantita, int colonna, bool postaPrima)
{
    Caricamento = 1;
    try {
        FillLineAcquisto(TElementi, articolo, quantita, colonna == cBarcode);
        if (postaPrima)
            PostaRiga(TElementi);
        RigaDopo(TElementi);
    } catch (const db::DbError &e) {
        Caricamento = 0;
        plat::dialogs().error(e.message());
        return;
    }
    Caricamento = 0;
    RecalcTable();
    gvendita->setFocus();
    ColonnaRitorno = colonna;
    gvendita->setCurrentIndex(gvendita->model()->index(TElementi.recNo() - 1, ColonnaRitorno));
    QTimer::singleShot(0, this, &TFAAcqPage::piazzaOverlay);
}

bool TFAAcqPage::eventFilter(QObject *watched, QEvent *event)
{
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
        if (watched == gvendita && invio && !IM->isChecked() && QApplication::focusWidget() == gvendita) {
            invioGriglia();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFAAcqPage::invioGriglia()
{
    InvioGriglia(gvendita, TElementi, cSconto, ColonnaRitorno);
}

void TFAAcqPage::cellaCambiata()
{
    const int prima = m_colonna;
    m_colonna = gvendita->currentIndex().column();
    if (prima != m_colonna && prima == cPrezzo && dbprezzo->isVisible())
        prezzoDigitato();
    piazzaOverlay();
}

void TFAAcqPage::piazzaOverlay()
{
    nascondiOverlay();
    if (IM->isChecked() || m_inMovimento || !TElementi.active())
        return;
    const QModelIndex i = gvendita->currentIndex();
    if (!i.isValid())
        return;
    const QRect r = gvendita->visualRect(i);
    switch (i.column()) {
    case cDescrizione:
    case cCodedue: {
        CaricaOverlay(m_listePronte, Lookup, TArticoli, m_codiciDescr, LookCodedue, TCodice, m_codiciCodedue);
        QComboBox *c = i.column() == cDescrizione ? Lookup : LookCodedue;
        c->setGeometry(r.adjusted(0, -1, 0, 2));
        const QString testo = gvendita->cellText(i.row(), i.column());
        c->setProperty("iniziale", testo);
        c->setEditText(testo);
        c->show();
        c->setFocus();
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

void TFAAcqPage::LookupScelto(int codice)
{
    Lookup->setProperty("iniziale", Lookup->currentText());
    nascondiOverlay();
    if (codice != 0 && TrovaCodice(TArticoli, QStringLiteral("CODICE"), codice))
        aggiungiArticolo(TArticoli, 1, cDescrizione, false);
}

void TFAAcqPage::LookCodedueScelto(int codice)
{
    LookCodedue->setProperty("iniziale", LookCodedue->currentText());
    nascondiOverlay();
    if (codice != 0 && TrovaCodice(TCodice, QStringLiteral("CODICE"), codice))
        aggiungiArticolo(TCodice, 1, cCodedue, false);
}

void TFAAcqPage::LookUpCodiceInvio()
{
    const QString testo = LookUpCodice->text().trimmed();
    if (testo.isEmpty())
        return;
    nascondiOverlay();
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

void TFAAcqPage::RxSpeedButton3Click()
{
    nascondiOverlay();
    if (!FArticoli)
        return;
    FArticoli->Listino = QStringLiteral("0");
    FArticoli->FormatoPrezzo = DecFormat(0);
    FArticoli->SetDisponibilita(false);
    FArticoli->Chiamante = [this](int codice) { AddPicked(codice); };
    FArticoli->exec();
    FArticoli->Chiamante = nullptr;
}

void TFAAcqPage::AddPicked(int codice)
{
    if (codice == 0 || !TElementi.active())
        return;
    db::Table articolo(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    try {
        articolo.open();
        if (!TrovaCodice(articolo, QStringLiteral("CODICE"), codice))
            return;
        PostaRiga(TElementi);
        // All 250 rows taken by other articles: a row is added at the end.
        const double quantita = RigaPerArticolo(TElementi, codice, [](db::Table &e) {
            return !e.fieldByName("DESCRIZION").asString().isEmpty();
        });
        aggiungiArticolo(articolo, quantita, cBarcode, true);
    } catch (const db::DbError &e) {
        Caricamento = 0;
        plat::dialogs().error(e.message());
    }
}

void TFAAcqPage::SpeedButton2Click()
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

void TFAAcqPage::IMClick()
{
    gvendita->setFocus();
    if (IM->isChecked())
        nascondiOverlay();
    else if (TElementi.active() && TElementi.state() == db::Table::State::Browse && !TElementi.isEmpty())
        TElementi.edit();
}

void TFAAcqPage::BSTORICOClick()
{
    if (!FStorico || !TElementi.active() || TElementi.fieldByName("DESCRIZION").asString().isEmpty())
        return;
    FStorico->PCodice->setText(TElementi.fieldByName("CODEDUE").asString());
    FStorico->Particolo->setText(TElementi.fieldByName("DESCRIZION").asString());
    FStorico->Codice = TElementi.fieldByName("CODICE").asInteger();
    qint64 numfor = 0;
    LeggiIntero(Testata->fieldByName("NUMFOR").asString(), numfor);
    FStorico->NumCli = int(numfor);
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
        PostaRiga(TElementi);
        EtichetteDelCarico(FDB->Database, TElementi);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    TElementi.first();
    if (FBarcode) {
        FBarcode->chow->setChecked(false);
        if (FMain && FMain->pm) {
            FBarcode->setParent(FMain->pm);
            FBarcode->setGeometry(0, 0, FMain->pm->width(), FMain->pm->height());
        }
        FBarcode->show();
        FBarcode->raise();
    }
}

void TFAAcqPage::dbprezzoScelto(int indice)
{
    if (indice < 0 || !dbprezzo->isVisible())
        return;
    const char *colonne[] = {"PREZZO1", "PREZZO2", "PREZZO3"};
    try {
        if (TElementi.state() == db::Table::State::Browse)
            TElementi.edit();
        TElementi.fieldByName("PREZZO").setFloat(
            TElementi.fieldByName(colonne[std::clamp(indice, 0, 2)]).asFloat());
        dbprezzo->setProperty("iniziale", dbprezzo->itemText(indice));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFAAcqPage::prezzoDigitato()
{
    const QString testo = dbprezzo->currentText();
    if (!TElementi.active() || TElementi.recNo() != dbprezzo->property("riga").toInt() ||
        testo == dbprezzo->property("iniziale").toString())
        return;
    bool ok = false;
    const double digitato = plat::readTypedNumber(testo, &ok);
    if (!ok) {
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

void TFAAcqPage::dbprezzoInvio()
{
    prezzoDigitato();
    nascondiOverlay();
    m_inMovimento = 1;
    gvendita->setFocus();
    try {
        RigaDopo(TElementi);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    QCoreApplication::processEvents();
    m_inMovimento = 0;
    gvendita->setCurrentIndex(gvendita->model()->index(TElementi.recNo() - 1, ColonnaRitorno));
}
