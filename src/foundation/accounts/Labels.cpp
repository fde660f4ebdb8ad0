/*
 * Lets the user type a label count per customer and prints that many address labels, on sheets or
 * on a label printer. FormActivate loads the settings from Dati.ini and opens the customer table,
 * and the grid then edits LABELS directly in it. A count still being typed exists only in the
 * table's edit state, so filtering, clearing, printing and leaving all call postaModifica first.
 * Printing turns the filtered rows into a plain list through etichette and hands that list to the
 * drawing functions.
 */
#include "foundation/accounts/Labels.h"

#include "foundation/accounts/ArchivioConti.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Stampa.h"
#include "platform/BusyCursor.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/PrintJob.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TFLabels *FLabels = nullptr;

namespace {

QSpinBox *numero(QWidget *parent, const char *name, int min, int max)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // The range also guards values set from code: QSpinBox pulls a number outside it to the
    // nearest limit.
    s->setRange(min, max);
    return s;
}

QString iniPath()
{
    // No separator is added between the two parts, so PathProgramma has to end with one.
    return PathProgramma + QStringLiteral("Dati.ini");
}

// Reads the label count of the current row through its text. Text that is not an integer, zero and
// negative numbers all give 0, so the customer gets no labels: "3" gives 3, "-2" gives 0.
int conteggio(db::Table &t)
{
    qint64 n = 0;
    if (!LeggiIntero(t.fieldByName(QStringLiteral("LABELS")).asString(), n) || n <= 0)
        return 0;
    return int(n);
}

} // namespace

TFLabels::TFLabels(QWidget *parent)
    : QDialog(parent), TTable(&FDB->Database, QStringLiteral("CLIENTI.DBF"), QStringLiteral("NOME"))
{
    setObjectName(QStringLiteral("FLabels"));
    setWindowTitle(QStringLiteral("Stampa Etichette Clienti"));
    resize(760, 560);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(QStringLiteral("STAMPA ETICHETTE"), this));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    RxSpeedButton11 = toolButton(this, "RxSpeedButton11", QStringLiteral("Stampa"));
    RxSpeedButton1 = toolButton(this, "RxSpeedButton1", QStringLiteral("Azzera"));
    RxSpeedButton1->setToolTip(QStringLiteral("Cancella tutte le quantità inserite"));
    buscita = toolButton(this, "buscita", QStringLiteral("Uscita"));
    bar->addWidget(RxSpeedButton11);
    bar->addWidget(RxSpeedButton1);
    bar->addStretch();
    bar->addWidget(buscita);
    outer->addLayout(bar);

    auto *body = new QHBoxLayout;
    PanelGrid = new QWidget(this);
    auto *sinistra = new QVBoxLayout(PanelGrid);
    enome = new QLineEdit(PanelGrid);
    enome->setObjectName(QStringLiteral("enome"));
    enome->setMaxLength(30);
    sinistra->addWidget(enome);
    DBGrid1 = new plat::DBGrid(QStringLiteral("DBGrid1"), PanelGrid);
    DBGrid1->setDataSource(&TTable);
    std::vector<plat::GridColumn> colonne(4);
    colonne[0].caption = QStringLiteral("Ragione Sociale/Nominativo");
    colonne[0].width = 230;
    colonne[0].readOnly = true;
    // This column has no field of its own: its text joins NOME and CLIENT1 with a space, so there
    // is nothing a typed value could be written to and it stays read-only.
    colonne[0].text = [](db::Table &t) {
        return t.fieldByName(QStringLiteral("NOME")).asString() + QLatin1Char(' ') +
               t.fieldByName(QStringLiteral("CLIENT1")).asString();
    };
    colonne[1].field = QStringLiteral("CITTA");
    colonne[1].caption = QStringLiteral("Città");
    colonne[1].width = 130;
    colonne[1].readOnly = true;
    colonne[2].field = QStringLiteral("PROV");
    colonne[2].caption = QStringLiteral("PR");
    colonne[2].width = 40;
    colonne[2].readOnly = true;
    colonne[2].align = Qt::AlignCenter;
    // The one column without readOnly, so the count is the only customer data that can be changed
    // from this grid.
    colonne[3].field = QStringLiteral("LABELS");
    colonne[3].caption = QStringLiteral("Quantità");
    colonne[3].width = 70;
    colonne[3].align = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1->setColumns(std::move(colonne));
    sinistra->addWidget(DBGrid1, 1);
    body->addWidget(PanelGrid, 1);

    auto *destra = new QVBoxLayout;
    p4 = new QWidget(this);
    auto *foglio = new QFormLayout(p4);
    nrig = numero(p4, "nrig", 2, 15);
    ncol = numero(p4, "ncol", 2, 5);
    IRiga = numero(p4, "IRiga", -500, 500);
    foglio->addRow(QStringLiteral("Righe"), nrig);
    foglio->addRow(QStringLiteral("Colonne"), ncol);
    foglio->addRow(QStringLiteral("Interlinea"), IRiga);
    destra->addWidget(p4);
    auto *carattere = new QFormLayout;
    ndim = numero(this, "ndim", 8, 26);
    FontCombo = new QFontComboBox(this);
    FontCombo->setObjectName(QStringLiteral("FontCombo"));
    carattere->addRow(QStringLiteral("Dim."), ndim);
    carattere->addRow(QStringLiteral("Font"), FontCombo);
    destra->addLayout(carattere);
    clabel = new QCheckBox(QStringLiteral("Usa Etichettatrice"), this);
    clabel->setObjectName(QStringLiteral("clabel"));
    destra->addWidget(clabel);
    destra->addStretch();
    body->addLayout(destra);
    outer->addLayout(body, 1);

    connect(RxSpeedButton11, &QToolButton::clicked, this, &TFLabels::bstampaClick);
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFLabels::BtnCancelClick);
    connect(buscita, &QToolButton::clicked, this, &TFLabels::BUscitaClick);
    plat::InstallaTasti(this, {buscita, nullptr, nullptr, {}});
    connect(clabel, &QCheckBox::toggled, this, &TFLabels::clabelClick);
    connect(enome, &QLineEdit::textChanged, this, &TFLabels::enomeChange);
    // A failed write from the grid is reported as a signal, not as an exception that could be
    // caught here, so it needs its own message.
    connect(DBGrid1, &plat::DBGrid::writeFailed, this, [](const QString &m) { plat::dialogs().error(m); });
}

TFLabels::~TFLabels()
{
    // Another instance may already have taken over the global, so it is cleared only if it points
    // here.
    if (FLabels == this)
        FLabels = nullptr;
}

int TFLabels::exec()
{
    FormActivate();
    const int r = QDialog::exec();
    // Catches a count left in edit when the window is closed without the exit button. After
    // BUscitaClick the table is already closed and postaModifica returns at once.
    postaModifica();
    TTable.close();
    return r;
}

void TFLabels::FormActivate()
{
    plat::IniFile ini(iniPath());
    const QString s = QStringLiteral("LABELS");
    // The last argument is the default for a missing key. A stored value beyond the spin box's
    // range is cut to it: 40 rows would show as 15.
    nrig->setValue(ini.readInteger(s, QStringLiteral("NUR"), 10));
    ncol->setValue(ini.readInteger(s, QStringLiteral("NUC"), 4));
    ndim->setValue(ini.readInteger(s, QStringLiteral("DIM"), 10));
    IRiga->setValue(ini.readInteger(s, QStringLiteral("INR"), 0));
    FontCombo->setCurrentFont(QFont(ini.readString(s, QStringLiteral("FACE"), QStringLiteral("Arial"))));
    clabel->setChecked(ini.readBool(QStringLiteral("GENERALI"), QStringLiteral("LABELS"), false));
    try {
        // Closing first makes every activation start from a freshly opened table. If opening fails
        // the window still appears, and the handlers that check active() do nothing.
        TTable.close();
        TTable.open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    enome->clear();
    // Called directly because clear() sends textChanged only if there was text. Without it, a
    // window opened with an empty box would not have its filter and rows set up again.
    enomeChange();
    enome->setFocus();
    // setChecked sends toggled only on a change, so the sheet panel's visibility is set here in
    // any case.
    clabelClick();
}

void TFLabels::clabelClick()
{
    // Rows, columns and line spacing matter only for sheets. Font and size lie outside p4 and stay
    // visible.
    p4->setVisible(!clabel->isChecked());
}

void TFLabels::enomeChange()
{
    if (!TTable.active())
        return;
    // The pending count must be stored while its row is still current, before the new filter and
    // the refresh move the table.
    postaModifica();
    const db::Filter f = FiltroConti(enome->text(), QString());
    if (f.isEmpty())
        TTable.clearFilter();
    else
        TTable.setFilter(f);
    TTable.refresh();
}

// Stores the row being edited, in a transaction of its own. It does nothing when the table is
// closed or in Browse, so it can be called freely before any step that leaves the row. On failure
// the error is shown and the caller carries on.
void TFLabels::postaModifica()
{
    if (!TTable.active() || TTable.state() == db::Table::State::Browse)
        return;
    try {
        db::Transaction salva(FDB->Database, QStringLiteral("numero di etichette"));
        TTable.post();
        salva.commit();
    } catch (const db::DbError &e) {
        // A failed post can leave the row in edit. Cancelling gives up the typed count but returns
        // the table to Browse, so the caller's next step does not meet the same pending change.
        if (TTable.state() != db::Table::State::Browse)
            TTable.cancel();
        plat::dialogs().error(e.message());
    }
}

void TFLabels::BtnCancelClick()
{
    if (!TTable.active())
        return;
    // Ends any edit in progress before the loop starts editing rows itself.
    postaModifica();
    plat::BusyCursor busy;
    PanelGrid->setEnabled(false);
    try {
        // One transaction covers the whole loop, so a failure on any row leaves all the counts as
        // they were. Only rows in view are cleared: with a name typed in enome, the other
        // customers keep theirs.
        db::Transaction salva(FDB->Database, QStringLiteral("azzeramento delle etichette"));
        PerOgniRigaInVista(TTable, [](db::Table &t) {
            t.edit();
            t.fieldByName(QStringLiteral("LABELS")).clear();
            t.post();
        });
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    // Runs after a failure too, so the grid shows what the table really holds.
    TTable.refresh();
    TTable.first();
    PanelGrid->setEnabled(true);
}

std::vector<EtichettaCliente> TFLabels::etichette()
{
    std::vector<EtichettaCliente> tutte;
    PerOgniRigaInVista(TTable, [&](db::Table &t) {
        const int n = conteggio(t);
        if (n == 0)
            return;
        EtichettaCliente e;
        e.nome = t.fieldByName(QStringLiteral("NOME")).asString();
        e.client1 = t.fieldByName(QStringLiteral("CLIENT1")).asString();
        e.indirizzo = t.fieldByName(QStringLiteral("ADDRESS")).asString();
        // Builds the town line of the address, for example "20100 - Milano (MI)".
        e.localita = t.fieldByName(QStringLiteral("CAP")).asString() + QStringLiteral(" - ") +
                     t.fieldByName(QStringLiteral("CITTA")).asString() + QStringLiteral(" (") +
                     t.fieldByName(QStringLiteral("PROV")).asString() + QStringLiteral(")");
        // Appends one copy per label, so the list's length is the number of labels to print:
        // counts of 2 and 3 give five entries, with equal ones next to each other.
        tutte.insert(tutte.end(), size_t(n), e);
    });
    return tutte;
}

void TFLabels::bstampaClick()
{
    if (!TTable.active())
        return;
    postaModifica();
    // The list is a copy taken before any dialog opens, so later changes in the grid do not affect
    // this print.
    const std::vector<EtichettaCliente> lista = etichette();
    if (lista.empty()) {
        plat::dialogs().error(
            QStringLiteral("Devi specificare il numero di etichette\r(prima colonna a destra)"));
        return;
    }
    if (clabel->isChecked()) {
        // The setup dialog comes first because StampanteImpostata is asked for the printer only
        // afterwards. An empty result ends the command without printing.
        plat::dialogs().printerSetup();
        QCoreApplication::processEvents();
        const std::optional<plat::PrintDestination> dest = StampanteImpostata();
        if (!dest)
            return;
        // Keeps the counts and the filter from being changed while the job runs; the panel is
        // enabled again right after.
        PanelGrid->setEnabled(false);
        const int dimensione = ndim->value();
        EseguiStampa(*dest, 1, QStringLiteral("Etichette clienti"),
                     [&](plat::Canvas &c) { DisegnaEtichettatrice(c, dimensione, lista); });
        PanelGrid->setEnabled(true);
        return;
    }
    // Sheets go through three questions: printer, starting row and starting column. Cancelling any
    // of them returns before the settings are written and before anything prints.
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return;
    QCoreApplication::processEvents();
    FoglioClienti f;
    f.righe = nrig->value();
    f.colonne = ncol->value();
    f.interlinea = IRiga->value();
    f.dimensione = ndim->value();
    QString testo = QStringLiteral("1");
    // The starting position lets a partly used sheet be finished. The prompt shows the allowed
    // range from the current layout, for example (1-10) with ten rows.
    if (!plat::dialogs().input(QStringLiteral("Riga di partenza"), QStringLiteral("(1-%1)").arg(f.righe),
                               testo))
        return;
    f.riga = IndicePartenza(testo, f.righe);
    testo = QStringLiteral("1");
    if (!plat::dialogs().input(QStringLiteral("Colonna di partenza"), QStringLiteral("(1-%1)").arg(f.colonne),
                               testo))
        return;
    f.colonna = IndicePartenza(testo, f.colonne);

    PanelGrid->setEnabled(false);
    {
        // The batch collects the values and writes them with the single save below, in place of
        // one write per key. These are the keys FormActivate reads back.
        plat::IniBatch ini(iniPath());
        const QString s = QStringLiteral("LABELS");
        ini.writeInteger(s, QStringLiteral("NUR"), f.righe);
        ini.writeInteger(s, QStringLiteral("NUC"), f.colonne);
        ini.writeInteger(s, QStringLiteral("DIM"), f.dimensione);
        ini.writeInteger(s, QStringLiteral("INR"), f.interlinea);
        ini.writeBool(QStringLiteral("GENERALI"), QStringLiteral("LABELS"), clabel->isChecked());
        ini.writeString(s, QStringLiteral("FACE"), FontCombo->currentFont().family());
        try {
            ini.save(FDB->Database, QStringLiteral("impostazioni delle etichette"));
        } catch (const db::DbError &e) {
            // The sheet is printed all the same; only the settings for next time are lost.
            plat::dialogs().error(
                QStringLiteral("Le impostazioni delle etichette non sono state salvate.\r") + e.message());
        }
    }
    EseguiStampa(*dest, 1, QStringLiteral("Etichette clienti"),
                 [&](plat::Canvas &c) { DisegnaFoglio(c, f, lista); });
    PanelGrid->setEnabled(true);
}

void TFLabels::BUscitaClick()
{
    // The edit has to be posted before the table closes, or the last typed count would be lost.
    postaModifica();
    TTable.close();
    close();
}
