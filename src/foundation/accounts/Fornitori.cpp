/*
 * Builds the supplier screen on top of TArchivioConti: the constructor lays out the buttons and
 * wires them to handlers, which either pass straight to the base class or work on the row where
 * TTable stands. New and edit hand over to the FFornitore card, then reload the table and its
 * totals. The account statement takes two steps: RxSpeedButton8Click opens the period panel, then
 * RxSpeedButton4Click produces the statement for its dates or btncancelClick drops it. List print
 * and export take their rows from the base class and add only the supplier's headings and columns.
 */
#include "foundation/accounts/Fornitori.h"

#include "foundation/shared/AccontiRoutines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/accounts/ContiParts.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/Esporta.h"
#include "foundation/accounts/EstrattoConto.h"
#include "foundation/shared/FormParts.h"
#include "foundation/cards/Fornitor.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Stampa.h"
#include "platform/BusyCursor.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFFornitori *FFornitori = nullptr;

TFFornitori::TFFornitori(QWidget *parent)
    : TArchivioConti({QStringLiteral("FFornitori"), QStringLiteral("Archivio Fornitori"),
                      QStringLiteral("ARCHIVIO FORNITORI"), QStringLiteral("FORNITOR.DBF"), false, true,
                      false},
                     parent)
{
    RxSpeedButton5 = bottone(ToolBar, "RxSpeedButton5", QStringLiteral("Nuovo"));
    RxSpeedButton6 = bottone(ToolBar, "RxSpeedButton6", QStringLiteral("Modifica"));
    RxSpeedButton7 = bottone(ToolBar, "RxSpeedButton7", QStringLiteral("Elimina"));
    Bistogramma =
        bottone(ToolBar, "Bistogramma", QStringLiteral("Grafico"), QStringLiteral("Grafico del Fatturato"));
    RxSpeedButton1 = bottone(ToolBar, "RxSpeedButton1", QStringLiteral("Acconti"));
    BArcRiba = bottone(ToolBar, "BArcRiba", QStringLiteral("Pagamenti"));
    RxSpeedButton8 = bottone(ToolBar, "RxSpeedButton8", QStringLiteral("Estr. Conto"));
    bprint = bottone(ToolBar, "bprint", QStringLiteral("Stampa"));
    RxSpeedButton3 = bottone(ToolBar, "RxSpeedButton3", QStringLiteral("Esporta"),
                             QStringLiteral("Esporta l'archivio Fornitori in un file Excel"));
    RxSpeedButton2 = bottone(ToolBar, "RxSpeedButton2", QStringLiteral("Uscita"));
    // The buttons must exist before this call, since the list passes their pointers by value. The
    // exit button goes in as a separate argument, apart from the working ones.
    posaPulsanti({RxSpeedButton5, RxSpeedButton6, RxSpeedButton7, Bistogramma, RxSpeedButton1, BArcRiba,
                  RxSpeedButton8, bprint, RxSpeedButton3},
                 RxSpeedButton2);

    plat::DBEdit *cap = campiAnagrafica(QStringLiteral("P.Iva"));
    // The postcode is read as a number, which has no leading zeros, so they are put back for
    // display: 184 shows as 00184. A null field stays blank instead of showing 00000.
    cap->setDisplayFormat([](const db::Field &f) {
        return f.isNull() ? QString() : QStringLiteral("%1").arg(f.asInteger(), 5, 10, QLatin1Char('0'));
    });
    aggiungiNote();

    RxSpeedButton4 = bottone(PnFatturato, "RxSpeedButton4", QStringLiteral("Stampa"));
    btncancel = bottone(PnFatturato, "btncancel", QStringLiteral("Annulla"));
    posaPulsantiPeriodo({RxSpeedButton4, btncancel});

    connect(RxSpeedButton5, &QToolButton::clicked, this, &TFFornitori::SpeedButton3Click);
    connect(RxSpeedButton6, &QToolButton::clicked, this, &TFFornitori::BModificaClick);
    // A double click on a grid row does the same as the "Modifica" button. BModificaClick checks
    // for an empty table itself, so both ways in are covered.
    connect(g1, &QAbstractItemView::doubleClicked, this, &TFFornitori::BModificaClick);
    connect(RxSpeedButton7, &QToolButton::clicked, this, &TFFornitori::SpeedButton4Click);
    connect(Bistogramma, &QToolButton::clicked, this, &TFFornitori::BistogrammaClick);
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFFornitori::RxSpeedButton1Click);
    connect(BArcRiba, &QToolButton::clicked, this, &TFFornitori::BArcRidiClick);
    connect(RxSpeedButton8, &QToolButton::clicked, this, &TFFornitori::RxSpeedButton8Click);
    connect(bprint, &QToolButton::clicked, this, &TFFornitori::bprintClick);
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFFornitori::RxSpeedButton10Click);
    connect(RxSpeedButton2, &QToolButton::clicked, this, &TFFornitori::BUscitaClick);
    connect(RxSpeedButton4, &QToolButton::clicked, this, &TFFornitori::RxSpeedButton4Click);
    connect(btncancel, &QToolButton::clicked, this, &TFFornitori::btncancelClick);
    // Both ways out are handed over for the keyboard: the exit button for the archive and the
    // cancel button for the period panel.
    installaTasti(RxSpeedButton2, btncancel);
}

TFFornitori::~TFFornitori()
{
    // The global is cleared only if it still points here, so destroying one instance does not wipe
    // the pointer to another.
    if (FFornitori == this)
        FFornitori = nullptr;
}

void TFFornitori::ENomeChange()
{
    filtra();
}

void TFFornitori::SpeedButton3Click()
{
    if (!FFornitore)
        return;
    plat::BusyCursor::untilPainted(FFornitore); // the card reads its tables as it shows
    FFornitore->Apri(ContoDaAprire::Nuovo());
    // Apri's result is not looked at: the grid and the totals are reloaded even if the card was
    // left without saving.
    TTable.refresh();
    RecalcTotals();
}

void TFFornitori::BModificaClick()
{
    if (!TTable.active() || TTable.isEmpty() || !FFornitore)
        return;
    // The code is read before the card opens, because the card gets the supplier by CODICE and not
    // by the position of the grid's row.
    const int codice = TTable.fieldByName(QStringLiteral("CODICE")).asInteger();
    plat::BusyCursor::untilPainted(FFornitore);
    FFornitore->Apri(ContoDaAprire::Esistente(codice));
    TTable.refresh();
    RecalcTotals();
}

void TFFornitori::SpeedButton4Click()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    // No is the preselected answer, so a hasty Enter does not delete.
    if (!plat::dialogs().confirm(QStringLiteral("Eliminare il Fornitore selezionato?"), plat::Answer::No))
        return;
    // The base class deletes; the callback only words the description of the operation, for
    // example "eliminazione del fornitore 12" for code 12.
    eliminaConAcconti([](int codice) { return QStringLiteral("eliminazione del fornitore %1").arg(codice); });
}

void TFFornitori::BistogrammaClick()
{
    apriIstogramma();
}
void TFFornitori::RxSpeedButton1Click()
{
    apriAcconti();
}
void TFFornitori::BArcRidiClick()
{
    apriRate();
}

void TFFornitori::RxSpeedButton8Click()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    // Paired with the abilita(true) in btncancelClick. Any new way of closing the period panel has
    // to go through that method, or the archive stays disabled.
    abilita(false);
    apriPeriodo(this, PnFatturato, dei, def);
}

void TFFornitori::btncancelClick()
{
    abilita(true);
    PnFatturato->hide();
}

void TFFornitori::RxSpeedButton4Click()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    // The printer dialog appears only if the option is ticked in the configuration. Cancelling it
    // ends here with the period panel still open, so the user can try again.
    if (FConfig && FConfig->cstampante->isChecked() && !plat::dialogs().printDialog())
        return;
    if (FConfig && FConfig->cstampante->isChecked()) {
        plat::Dialogs &d = plat::dialogs();
        // An output file name in the dialog means printing to PDF; without one the job goes to the
        // chosen printer's queue. If the option is off, the current destination is left as it was.
        plat::PrintJob::setCurrent(d.outputFileName().isEmpty()
                                       ? plat::PrintDestination::queue(d.printerName())
                                       : plat::PrintDestination::pdf(d.outputFileName()));
    }
    // preparaEstratto receives totali and primanota by reference, so it has to run before the
    // layout reads them. If it returns false nothing is shown and the panel stays open with its
    // dates.
    TotaliEstratto totali;
    db::Table primanota(&FDB->Database, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA"));
    if (!preparaEstratto(FDB->Database, TTable, false, QStringLiteral("AVERE"), dei, def, false, primanota,
                         totali))
        return;
    // The report holds the address of the local primanota table, which must therefore stay open
    // and alive until the preview is done with it.
    LayoutEstratto(dei->text(), def->text(), TTable.fieldByName(QStringLiteral("NOME")).asString(), totali)
        .report(&primanota)
        .preview(this);
    btncancelClick();
}

ElencoConti TFFornitori::elenco()
{
    ElencoConti e;
    e.titolo = QStringLiteral("- ARCHIVIO FORNITORI -");
    e.unita = 21;
    e.larghezza = 3;
    e.colonna = QStringLiteral("Città");
    e.differenza = QStringLiteral("Debito");
    // Asks for the difference as Avere minus Dare, which is what is still owed to a supplier: 1000
    // billed and 300 paid give a "Debito" of 700.
    e.avereMenoDare = true;
    return elencoInVista(
        e, [](db::Table &t) { return t.fieldByName(QStringLiteral("NOME")).asString(); }, QStringLiteral("CITTA"));
}

void TFFornitori::bprintClick()
{
    if (!TTable.active())
        return;
    // The list is passed as a function, so its rows are gathered when stampaElenco calls for them
    // and not before.
    stampaElenco(QStringLiteral("Archivio fornitori"), [this] { return elenco(); });
}

QStringList TFFornitori::righeExport()
{
    // The callback supplies the first three headings in this order; DARE and AVERE are not among
    // its values. A column added here needs its heading at the same place in the tab-separated
    // text.
    return righeExportInVista(QStringLiteral("ARCHIVIO FORNITORI"),
                              QStringLiteral("RAGIONE SOCIALE\tCITTA\tP.IVA\tDARE\tAVERE"), [](db::Table &t) {
                                  return QStringList{t.fieldByName(QStringLiteral("NOME")).asString(),
                                                     t.fieldByName(QStringLiteral("CITTA")).asString(),
                                                     t.fieldByName(QStringLiteral("PIVACF")).asString()};
                              });
}

void TFFornitori::RxSpeedButton10Click()
{
    const QString file = ScegliFileExport(QStringLiteral("FO"));
    // An empty name means no file was chosen; the rows are built only after this check.
    if (file.isEmpty())
        return;
    ScriviExport(file, righeExport());
}

void TFFornitori::BUscitaClick()
{
    chiudiArchivio();
}
