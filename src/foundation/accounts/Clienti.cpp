/*
 * Gives the shared archive screen its customer side: the buttons and extra fields, the exact
 * searches, the deletion check, and the statement, turnover, list print and export. The handlers
 * work on the current row of TTable, and those that need a customer return early when the table is
 * closed or empty. Statement and turnover share one period panel: btnfatturatoClick records the
 * choice in ModoEstratto and disables the screen, BCliForClick reads the choice back, and
 * btncancelClick enables the screen again. TVendite is opened when a deletion looks for sales, and
 * is closed by the panel's cancel and by the exit.
 */
#include "foundation/accounts/Clienti.h"

#include "foundation/shared/AccontiRoutines.h"
#include "foundation/cards/Cliente.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/accounts/ContiParts.h"
#include "foundation/shared/Counters.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/Esporta.h"
#include "foundation/accounts/EstrattoConto.h"
#include "foundation/accounts/FatturatoCliente.h"
#include "foundation/shared/FormParts.h"
#include "foundation/accounts/Labels.h"
#include "foundation/startup/Lanciatori.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Stampa.h"
#include "platform/BusyCursor.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FlowLayout.h"
#include "platform/FocusHighlight.h"
#include "platform/QuietCursor.h"
#include "platform/Tasti.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFClienti *FClienti = nullptr;

namespace {

// The name with its second line, as the list print and the export show it.
QString nomeCompleto(db::Table &t)
{
    // The space is added even when the second line is empty, so "ABC" alone becomes "ABC" with a
    // trailing space; `statement` builds its own name and adds the space only when there is a
    // second line.
    return t.fieldByName(QStringLiteral("NOME")).asString() + QLatin1Char(' ') +
           t.fieldByName(QStringLiteral("CLIENT1")).asString();
}

} // namespace

// The three flags after the table name are IsCliente, codicePrima and evidenziaCodice: a customer
// archive, the name edit first in the tab order, and the code edit lit while focused. TVendite is
// only bound to its table and index here, not opened.
TFClienti::TFClienti(QWidget *parent)
    : TArchivioConti({QStringLiteral("FClienti"), QStringLiteral("Archivio Clienti"),
                      QStringLiteral("ARCHIVIO CLIENTI"), QStringLiteral("CLIENTI.DBF"), true, false, true},
                     parent),
      TVendite(&FDB->Database, QStringLiteral("VENDITE.DBF"), QStringLiteral("CLIENTE"))
{
    RxSpeedButton5 = bottone(ToolBar, "RxSpeedButton5", QStringLiteral("Nuovo"));
    RxSpeedButton6 = bottone(ToolBar, "RxSpeedButton6", QStringLiteral("Modifica"));
    RxSpeedButton7 = bottone(ToolBar, "RxSpeedButton7", QStringLiteral("Elimina"));
    RxSpeedButton8 = bottone(ToolBar, "RxSpeedButton8", QStringLiteral("Estr. Conto"));
    RxSpeedButton9 = bottone(ToolBar, "RxSpeedButton9", QStringLiteral("Fatturato"));
    Bistogramma =
        bottone(ToolBar, "Bistogramma", QStringLiteral("Grafico"), QStringLiteral("Grafico del Fatturato"));
    bacconti = bottone(ToolBar, "bacconti", QStringLiteral("Acconti"));
    BArcRiba = bottone(ToolBar, "BArcRiba", QStringLiteral("Pagamenti"));
    bvendite =
        bottone(ToolBar, "bvendite", QStringLiteral("Vendite"), QStringLiteral("Statistico delle Vendite"));
    bstampa = bottone(ToolBar, "bstampa", QStringLiteral("Etichette"));
    bprint = bottone(ToolBar, "bprint", QStringLiteral("Stampa"));
    RxSpeedButton3 = bottone(ToolBar, "RxSpeedButton3", QStringLiteral("Esporta"),
                             QStringLiteral("Esporta i clienti in un file Excel"));
    RxSpeedButton4 = bottone(ToolBar, "RxSpeedButton4", QStringLiteral("Uscita"));
    posaPulsanti({RxSpeedButton5, RxSpeedButton6, RxSpeedButton7, RxSpeedButton8, RxSpeedButton9, Bistogramma,
                  bacconti, BArcRiba, bvendite, bstampa, bprint, RxSpeedButton3},
                 RxSpeedButton4);

    // The calls from here to the search buttons fix the order of the detail pane: rows 0 to 10 for
    // the common fields, 11 to 13 for discount, zone and price list, 14 for the check box, 15 and
    // 16 for the notes, 17 for the buttons.
    campiAnagrafica(QStringLiteral("Part.Iva"));
    campo(QStringLiteral("Sconto %"), QStringLiteral("SCONTO"));
    campo(QStringLiteral("Zona"), QStringLiteral("ZONA"));
    campo(QStringLiteral("Listino"), QStringLiteral("LISTINO"));
    auto *esente = new plat::DBCheckBox(QStringLiteral("ISESIVA"), QStringLiteral("IVA esente"), m_destra);
    esente->setDataSource(&TTable, QStringLiteral("ISESIVA"));
    esente->setReadOnly(true);
    // The check box carries its own caption, so it goes straight into column 1 without `campo`.
    // m_riga has to be advanced by hand, or the notes would land on the same row.
    m_dettaglio->addWidget(esente, m_riga++, 1);
    aggiungiNote();
    auto *cerche = new QHBoxLayout;
    PulsantiInRiga(m_destra, cerche,
                   {{bcerca, "bcerca", QStringLiteral("P.IVA")},
                    {RxSpeedButton2, "RxSpeedButton2", QStringLiteral("Tel.")},
                    {b2, "b2", QStringLiteral("Cell.")},
                    {b3, "b3", QStringLiteral("Fax")}});
    // One row high and two columns wide, so the four buttons use the width of caption and field
    // together.
    m_dettaglio->addLayout(cerche, m_riga++, 0, 1, 2);

    RxSpeedButton1 = bottone(PnFatturato, "RxSpeedButton1", QStringLiteral("Stampa"));
    bantep = bottone(PnFatturato, "bantep", QStringLiteral("Anteprima"));
    btncancel = bottone(PnFatturato, "btncancel", QStringLiteral("Annulla"));
    posaPulsantiPeriodo({RxSpeedButton1, bantep, btncancel});

    connect(RxSpeedButton5, &QToolButton::clicked, this, &TFClienti::SpeedButton3Click);
    connect(RxSpeedButton6, &QToolButton::clicked, this, &TFClienti::BModificaClick);
    connect(g1, &QAbstractItemView::doubleClicked, this, &TFClienti::BModificaClick);
    connect(RxSpeedButton7, &QToolButton::clicked, this, &TFClienti::SpeedButton4Click);
    // The number chooses the document: 0 for the statement, 1 for the turnover. In BCliForClick
    // below the number means something else: 0 prints and 1 previews.
    connect(RxSpeedButton8, &QToolButton::clicked, this, [this] { btnfatturatoClick(0); });
    connect(RxSpeedButton9, &QToolButton::clicked, this, [this] { btnfatturatoClick(1); });
    connect(Bistogramma, &QToolButton::clicked, this, &TFClienti::BistogrammaClick);
    connect(bacconti, &QToolButton::clicked, this, &TFClienti::baccontiClick);
    connect(BArcRiba, &QToolButton::clicked, this, &TFClienti::BArcRidiClick);
    connect(bvendite, &QToolButton::clicked, this, &TFClienti::bvenditeClick);
    connect(bstampa, &QToolButton::clicked, this, &TFClienti::RxSpeedButton9Click);
    connect(bprint, &QToolButton::clicked, this, &TFClienti::bprintClick);
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFClienti::BEsportaClick);
    connect(RxSpeedButton4, &QToolButton::clicked, this, &TFClienti::BUscitaClick);
    connect(bcerca, &QToolButton::clicked, this, &TFClienti::bcercaClick);
    connect(RxSpeedButton2, &QToolButton::clicked, this, &TFClienti::RxSpeedButton2Click);
    connect(b2, &QToolButton::clicked, this, &TFClienti::b2Click);
    connect(b3, &QToolButton::clicked, this, &TFClienti::b3Click);
    connect(RxSpeedButton1, &QToolButton::clicked, this, [this] { BCliForClick(0); });
    connect(bantep, &QToolButton::clicked, this, [this] { BCliForClick(1); });
    connect(btncancel, &QToolButton::clicked, this, &TFClienti::btncancelClick);
    installaTasti(RxSpeedButton4, btncancel);
}

// The global pointer is cleared only if it refers to this object, so destroying one screen does
// not lose a pointer already set to another.
TFClienti::~TFClienti()
{
    if (FClienti == this)
        FClienti = nullptr;
}

// The outputs can be passed straight through because for customers the billed amount is Dare and
// the paid one Avere. The result is false when the row has no balance, and the cursor must be on a
// customer.
bool TFClienti::saldoCorrente(double &dare, double &avere)
{
    return m_saldi.saldo(TTable, QStringLiteral("DARE"), dare, avere);
}

void TFClienti::ECodiceChange()
{
    filtra();
}

// The match is on the whole text of the column, case included, and covers just the rows the
// current filter shows. An empty answer is not refused: it finds the first row whose column is
// empty.
void TFClienti::cerca(const QString &prompt, const QString &colonna)
{
    QString testo;
    if (!plat::dialogs().input(QStringLiteral("Ricerca Cliente"), prompt, testo) || !TTable.active())
        return;
    // -1 stands for "not found yet". The walk cannot be stopped early, so the test on it keeps the
    // first match when several customers share a number.
    db::Bookmark trovato = -1;
    PerOgniRigaInVista(TTable, [&](db::Table &t) {
        if (trovato < 0 && t.fieldByName(colonna).asString() == testo)
            trovato = t.bookmark();
    });
    if (trovato < 0) {
        plat::dialogs().information(QStringLiteral("Cliente inesistente!"));
        return;
    }
    // The jump has to wait until the walk is over, because PerOgniRigaInVista puts the cursor back
    // on its starting row.
    TTable.gotoBookmark(trovato);
}

void TFClienti::bcercaClick()
{
    cerca(QStringLiteral("Inserisci la P.IVA"), QStringLiteral("PIVACF"));
}
void TFClienti::RxSpeedButton2Click()
{
    cerca(QStringLiteral("Inserisci il N° Telefono"), QStringLiteral("TELEFONO"));
}
void TFClienti::b2Click()
{
    cerca(QStringLiteral("Inserisci il N° Cellulare"), QStringLiteral("MOBILE"));
}
void TFClienti::b3Click()
{
    cerca(QStringLiteral("Inserisci il N° Fax"), QStringLiteral("FAX"));
}

// Unlike the change and the deletion, this needs no current row, so the first customer can be
// entered in an empty archive.
void TFClienti::SpeedButton3Click()
{
    if (!FCliente)
        return;
    plat::BusyCursor::untilPainted(FCliente); // the card reads its tables as it shows
    FCliente->Apri(ContoDaAprire::Nuovo());
    // The refresh comes before the totals so that they include what the card saved. The opening
    // balance is read from the row itself, so it counts without running the balance routine again.
    TTable.refresh();
    RecalcTotals();
}

void TFClienti::BModificaClick()
{
    if (!TTable.active() || TTable.isEmpty() || !FCliente)
        return;
    // The code is read once, so the record prepared by ArchiveToWork and the one the card opens
    // are the same customer. If the preparation fails, the error is shown and the card stays
    // closed.
    const int codice = TTable.fieldByName(QStringLiteral("CODICE")).asInteger();
    try {
        ArchiveToWork(FDB->Database, QStringLiteral("CLIENTI"), QStringLiteral("CLIENTE"), codice,
                      QStringLiteral("CODICE"));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    plat::BusyCursor::untilPainted(FCliente);
    FCliente->Apri(ContoDaAprire::Esistente(codice));
    TTable.refresh();
    RecalcTotals();
}

// Two questions may come up, both with No as the default answer: the deletion itself, then a
// second one only if sales documents are found. The deletion is left to eliminaConAcconti, which
// removes the down payments too.
void TFClienti::SpeedButton4Click()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    if (!plat::dialogs().confirm(QStringLiteral("Eliminare il cliente selezionato?"), plat::Answer::No))
        return;
    QString nome;
    try {
        nome = TTable.fieldByName(QStringLiteral("NOME")).asString();
        if (!TVendite.active())
            TVendite.open();
        // findKey searches the index in use, so the index is set each time, even when the table
        // was already open. The sales are looked up by the customer's name, not by the code.
        TVendite.setIndexName(QStringLiteral("CLIENTE"));
        if (TVendite.findKey(nome) &&
            !plat::dialogs().confirm(
                QStringLiteral(
                    "Il cliente è legato a documenti di vendita in archivio!\rEliminare comunque?"),
                plat::Answer::No))
            return;
    } catch (const db::DbError &e) {
        // If the sales cannot be read the deletion is given up, because the user could not be
        // warned about linked documents.
        plat::dialogs().error(e.message());
        RecalcTotals();
        return;
    }
    // The lambda ignores the code and names the save after the customer. `nome` was read before
    // the deletion, so it still holds the right name, and it outlives the call that uses the
    // reference.
    eliminaConAcconti([&nome](int) { return QStringLiteral("eliminazione del cliente \"%1\"").arg(nome); });
}

// The header band follows the tool bar and grid. The base class reaches this override when it
// closes the archive, so the header is enabled again there as well.
void TFClienti::abilita(bool on)
{
    Header->setEnabled(on);
    TArchivioConti::abilita(on);
}

// With the grid disabled before the panel opens, the user cannot pick another row there while
// typing the period, so the document is made for the customer that was selected.
void TFClienti::btnfatturatoClick(int tag)
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    ModoEstratto = tag == 0;
    pr1->setText(ModoEstratto ? QStringLiteral("ESTRATTO CONTO") : QStringLiteral("FATTURATO CLIENTE"));
    abilita(false);
    apriPeriodo(this, PnFatturato, dei, def);
}

// Also run after a turnover has been printed, so it serves as the normal end of the panel and not
// just as its cancel.
void TFClienti::btncancelClick()
{
    abilita(true);
    PnFatturato->hide();
    TVendite.close();
}

// ModoEstratto picks the document and `tag` the output. Only the printed turnover closes the panel
// from here; after a statement or a preview it is left open, so another period can be tried.
void TFClienti::BCliForClick(int tag)
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    if (ModoEstratto) {
        statement(tag == 1);
        return;
    }
    if (tag == 1) {
        const QString ragione = FConfig ? FConfig->Ragione : QString();
        const QString ragion2 = FConfig ? FConfig->Ragion2 : QString();
        Lanciatori::ApriAnteprimaFatturato(TTable.fieldByName(QStringLiteral("CODICE")).asString(),
                                           TTable.fieldByName(QStringLiteral("NOME")).asString(), dei->text(),
                                           def->text(), ragione, ragion2);
        return;
    }
    // The turnover goes to the current printer without asking.
    const std::optional<plat::PrintDestination> dest = StampanteImpostata();
    // With no printer to use, the method returns before btncancelClick, and the panel stays open
    // with the period as typed.
    if (!dest)
        return;
    EseguiStampa(*dest, 1, QStringLiteral("Fatturato cliente"),
                 [this](plat::Canvas &c) { disegnaFatturato(c); });
    btncancelClick();
}

// The customer and the period are read from the current row and the two edits at the moment of
// drawing, so neither may change before the drawing is done.
void TFClienti::disegnaFatturato(plat::Canvas &canvas)
{
    const QString ragione = FConfig ? FConfig->Ragione : QString();
    const QString ragion2 = FConfig ? FConfig->Ragion2 : QString();
    DisegnaFatturato(canvas, FDB->Database, TTable.fieldByName(QStringLiteral("CODICE")).asString(),
                     TTable.fieldByName(QStringLiteral("NOME")).asString(), dei->text(), def->text(), ragione,
                     ragion2);
}

// The printer is chosen before the figures are prepared, so cancelling that choice costs no work.
// A preview skips the choice and leaves `dest` empty.
void TFClienti::statement(bool anteprima)
{
    std::optional<plat::PrintDestination> dest;
    if (!anteprima) {
        dest = SceltaStampante();
        if (!dest)
            return;
    }
    QString nome = TTable.fieldByName(QStringLiteral("NOME")).asString();
    const QString client1 = TTable.fieldByName(QStringLiteral("CLIENT1")).asString();
    if (!client1.isEmpty())
        nome += QLatin1Char(' ') + client1;
    TotaliEstratto totali;
    // The report receives a pointer to this local table, so it has to be previewed or printed
    // before the method returns.
    db::Table primanota(&FDB->Database, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA"));
    // False when the settings or their check box do not exist, which gives the same statement as
    // an unticked box.
    const bool buoni = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
    if (!preparaEstratto(FDB->Database, TTable, true, QStringLiteral("DARE"), dei, def, buoni, primanota,
                         totali))
        return;
    const plat::ListReport report = LayoutEstratto(dei->text(), def->text(), nome, totali).report(&primanota);
    if (anteprima) {
        report.preview(this);
        return;
    }
    QString errore;
    // `dest` holds a value here: the preview has already returned, and a cancelled printer choice
    // ended the method earlier.
    if (!report.print(*dest, &errore))
        plat::dialogs().error(errore);
}

void TFClienti::BistogrammaClick()
{
    apriIstogramma();
}

void TFClienti::bvenditeClick()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    Lanciatori::ApriStatistico(TTable.fieldByName(QStringLiteral("CODICE")).asInteger(),
                               TTable.fieldByName(QStringLiteral("NOME")).asString(), nullptr);
}

void TFClienti::baccontiClick()
{
    apriAcconti();
}
void TFClienti::BArcRidiClick()
{
    apriRate();
}

// exec returns when the labels dialog is closed, and the rows are then read again. The totals are
// not summed again here.
void TFClienti::RxSpeedButton9Click()
{
    if (FLabels)
        FLabels->exec();
    TTable.refresh();
}

// avereMenoDare keeps its default of false, so the "Credito" column is Dare minus Avere: 600
// billed and 200 collected print as 400. Of the 19 width units, one goes to the zone.
ElencoConti TFClienti::elenco()
{
    ElencoConti e;
    e.titolo = QStringLiteral("- ARCHIVIO CLIENTI -");
    e.unita = 19;
    e.larghezza = 1;
    e.colonna = QStringLiteral("Zona");
    e.differenza = QStringLiteral("Credito");
    return elencoInVista(e, nomeCompleto, QStringLiteral("ZONA"));
}

// Only a closed table stops the print; a filter that leaves no rows still gives a list, with its
// headings and no customers.
void TFClienti::bprintClick()
{
    if (!TTable.active())
        return;
    stampaElenco(QStringLiteral("Archivio clienti"), [this] { return elenco(); });
}

// The seven tab-separated headings match the five cells returned here plus the two amounts that
// righeExportInVista appends. A new cell needs its heading at the same position, before DARE.
QStringList TFClienti::righeExport()
{
    return righeExportInVista(QStringLiteral("ARCHIVIO CLIENTI"),
                              QStringLiteral("RAGIONE SOCIALE\tCITTA\tZONA\tP.IVA\tCOD.FISC.\tDARE\tAVERE"),
                              [](db::Table &t) {
                                  return QStringList{nomeCompleto(t), t.fieldByName(QStringLiteral("CITTA")).asString(),
                                                     t.fieldByName(QStringLiteral("ZONA")).asString(),
                                                     t.fieldByName(QStringLiteral("PIVACF")).asString(),
                                                     t.fieldByName(QStringLiteral("CODFISC")).asString()};
                              });
}

// The file is chosen first, so an empty name ends the export before any row is read.
void TFClienti::BEsportaClick()
{
    const QString file = ScegliFileExport(QStringLiteral("CL"));
    if (file.isEmpty())
        return;
    ScriviExport(file, righeExport());
}

// TVendite belongs to this class, and chiudiArchivio does not know of it, so it is closed here.
void TFClienti::BUscitaClick()
{
    TVendite.close();
    chiudiArchivio();
}
