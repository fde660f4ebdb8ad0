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

OverlayDocumento TFAAcqPage::overlay()
{
    return {gvendita, Lookup, LookCodedue, LookUpCodice, dbprezzo, &TElementi};
}

GrigliaDocumento TFAAcqPage::righeMostrate()
{
    return {gvendita, &TElementi, [this] { overlay().consegna(); }};
}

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
    dbprezzo = CreaPrezzo(gvendita, this);

    CollegaElenchi(
        this, overlay(), m_codiciDescr, m_codiciCodedue, [this](int codice) { LookupScelto(codice); },
        [this](int codice) { LookCodedueScelto(codice); });
    connect(dbprezzo, &QComboBox::activated, this, &TFAAcqPage::dbprezzoScelto);
    connect(IM, &QCheckBox::clicked, this, &TFAAcqPage::IMClick);
    connect(cfor, &QCheckBox::clicked, this, &TFAAcqPage::cforClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFAAcqPage::SpeedButton2Click);
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFAAcqPage::RxSpeedButton3Click);
    connect(BSTORICO, &QToolButton::clicked, this, &TFAAcqPage::BSTORICOClick);
    connect(plabels, &QToolButton::clicked, this, &TFAAcqPage::plabelsClick);
    connect(gvendita->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFAAcqPage::cellaCambiata);
    gvendita->setEditAllowed([this](const QModelIndex &) { return overlay().cellaLibera(); });
    CollegaGrigliaRighe(
        this, gvendita, TElementi, Caricamento, [this] { return IM->isChecked(); },
        [this] { invioGriglia(); }, [this] { RecalcTable(); });
}

void TFAAcqPage::colonneGriglia()
{
    const int bordi = std::max(26, gvendita->width() - gvendita->viewport()->width() + 2);
    const int barcode = LarghezzaBarcodeRighe(gvendita);
    const int R = std::max(190, gvendita->width() - bordi - barcode - 32 - 80 - 36 - 28);
    std::vector<plat::GridColumn> c = ColonneRighe(R, 32, 80, barcode);
    c[cQuantita].titleColor = QColor(255, 128, 0);
    c[cImporto].titleColor = Qt::gray;
    gvendita->setColumns(std::move(c));
}

void TFAAcqPage::nascondiOverlay()
{
    overlay().nascondi();
}

void TFAAcqPage::aggiungiArticolo(db::Table &articolo, double quantita, int colonna, bool postaPrima)
{
    AggiungiArticolo(
        this, gvendita, TElementi, Caricamento, postaPrima,
        [&] { FillLineAcquisto(TElementi, articolo, quantita, colonna == cBarcode); },
        [this] { RecalcTable(); }, ColonnaRitorno, colonna, [this] { piazzaOverlay(); });
}

bool TFAAcqPage::eventFilter(QObject *watched, QEvent *event)
{
    return FiltraEventoOverlay(overlay(), watched, event, IM->isChecked(), m_inMovimento, ColonnaRitorno,
                               [this] { LookUpCodiceInvio(); }) ||
           QWidget::eventFilter(watched, event);
}

void TFAAcqPage::invioGriglia()
{
    InvioGriglia(gvendita, TElementi, cSconto, ColonnaRitorno);
}

void TFAAcqPage::cellaCambiata()
{
    overlay().cellaCambiata(m_colonna);
    piazzaOverlay();
}

void TFAAcqPage::piazzaOverlay()
{
    nascondiOverlay();
    if (IM->isChecked() || m_inMovimento || !TElementi.active())
        return;
    overlay().piazza([this] {
        CaricaOverlay(m_listePronte, Lookup, TArticoli, m_codiciDescr, LookCodedue, TCodice, m_codiciCodedue);
    });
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
    if (TrovaBarcode(TBarcode, testo, LookUpCodice, gvendita))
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
    const bool ok =
        AggiungiScelto(TElementi, codice, RigaConDescrizione, [this](db::Table &a, double quantita) {
            aggiungiArticolo(a, quantita, cBarcode, true);
        });
    if (!ok)
        Caricamento = 0;
}

void TFAAcqPage::SpeedButton2Click()
{
    if (!EliminaRiga(TElementi))
        return;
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
        ConsegnaCelle(righeMostrate());
        EtichetteDelCarico(FDB->Database, *LettoreRighe(TElementi));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    TElementi.first();
    if (FBarcode) {
        FBarcode->chow->setChecked(false);
        if (Finestra::pannello()) {
            FBarcode->setParent(Finestra::pannello());
            FBarcode->setGeometry(0, 0, Finestra::pannello()->width(), Finestra::pannello()->height());
        }
        FBarcode->show();
        FBarcode->raise();
    }
}

void TFAAcqPage::dbprezzoScelto(int indice)
{
    overlay().prezzoScelto(indice);
}

void TFAAcqPage::prezzoDigitato()
{
    overlay().prezzoDigitato();
}

void TFAAcqPage::dbprezzoInvio()
{
    overlay().prezzoInvio(m_inMovimento, ColonnaRitorno);
}
