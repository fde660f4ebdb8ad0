/*
 * Lists the agents in a read-only grid and gives each button its job: new and modify go through
 * the shared card FAgente, while delete works here on the grid's own table. The grid shows TTable,
 * so the current row is the one that modify and delete act on. Showing the widget reopens TTable
 * and refits the columns; the exit button closes both tables and hides the widget, which stays
 * alive for the next show. Modify and delete first check that TTable is open and not empty,
 * because an opening that failed leaves the page on screen without data.
 */
#include "foundation/cards/Agenti.h"

#include "foundation/cards/Agente.h"
#include "foundation/cards/Cliente.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/startup/Lanciatori.h"
#include "foundation/startup/Finestra.h"
#include "platform/BusyCursor.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TFAgenti *FAgenti = nullptr;

namespace {

// Index 0 is the name and indexes 1 to 5 match the i of ZONA1 to ZONA5 in layoutColumns, so the
// order must follow the columns. The six widths add up to 480.
const int kLarghezze[] = {180, 60, 60, 60, 60, 60}; // "Agente", "Zona 1" ... "Zona 5"

} // namespace

// The tables are bound to the database here but not opened: TTable opens in FormShow, TClienti
// when a deletion looks for linked customers.
TFAgenti::TFAgenti(QWidget *parent)
    : QWidget(parent), TTable(&FDB->Database, QStringLiteral("AGENTI.DBF"), QStringLiteral("AGENTE")),
      TClienti(&FDB->Database, QStringLiteral("CLIENTI.DBF"), QStringLiteral("NOME"))
{
    setObjectName(QStringLiteral("FAgenti"));
    setWindowTitle(QStringLiteral("Archivio Agenti"));
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(QStringLiteral("ARCHIVIO AGENTI"), this));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    PulsantiInRiga(this, bar,
                   {{RxSpeedButton5, "RxSpeedButton5", QStringLiteral("Nuovo")},
                    {RxSpeedButton6, "RxSpeedButton6", QStringLiteral("Modifica")},
                    {RxSpeedButton7, "RxSpeedButton7", QStringLiteral("Elimina")},
                    {RxSpeedButton1, "RxSpeedButton1", QStringLiteral("Provvigioni")}});
    RxSpeedButton2 = toolButton(this, "RxSpeedButton2", QStringLiteral("Uscita"));
    bar->addStretch();
    bar->addWidget(RxSpeedButton2);
    outer->addLayout(bar);

    g1 = new plat::DBGrid(QStringLiteral("g1"), this);
    g1->setDataSource(&TTable);
    g1->setReadOnly(true);
    g1->setRowSelect(true);
    outer->addWidget(g1, 1);
    layoutColumns();

    connect(RxSpeedButton5, &QToolButton::clicked, this, &TFAgenti::SpeedButton3Click);
    connect(RxSpeedButton6, &QToolButton::clicked, this, &TFAgenti::BModificaClick);
    connect(RxSpeedButton7, &QToolButton::clicked, this, &TFAgenti::SpeedButton4Click);
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFAgenti::RxSpeedButton1Click);
    connect(RxSpeedButton2, &QToolButton::clicked, this, &TFAgenti::BUscitaClick);
    plat::InstallaTasti(this, {RxSpeedButton2, nullptr, nullptr, {}});
    connect(g1, &QAbstractItemView::doubleClicked, this, &TFAgenti::BModificaClick);
}

TFAgenti::~TFAgenti()
{
    if (FAgenti == this)
        FAgenti = nullptr;
    TClienti.close();
    TTable.close();
}

// Rebuilds the whole column set, because the notes take the width the other columns leave. It runs
// in the constructor and again at each show, when the grid may have another width.
void TFAgenti::layoutColumns()
{
    const QColor grigio(Qt::gray), argento(192, 192, 192);
    std::vector<plat::GridColumn> colonne;
    plat::GridColumn agente;
    agente.field = QStringLiteral("AGENTE");
    agente.caption = QStringLiteral("Agente");
    agente.width = kLarghezze[0];
    colonne.push_back(agente);
    int usata = kLarghezze[0];
    for (int i = 1; i <= 5; ++i) {
        plat::GridColumn z;
        z.field = QStringLiteral("ZONA%1").arg(i);
        z.caption = QStringLiteral("Zona %1").arg(i);
        z.width = kLarghezze[i];
        z.align = Qt::AlignCenter;
        z.titleColor = i % 2 ? grigio : argento;
        colonne.push_back(z);
        usata += kLarghezze[i];
    }
    plat::GridColumn note;
    note.field = QStringLiteral("COMMENTO");
    note.caption = QStringLiteral("Note");
    // A grid 800 wide gives the notes 800 - 36 - 480 = 284; under 556 the difference falls below
    // 40 and 40 is used.
    note.width = std::max(40, g1->width() - 36 - usata);
    colonne.push_back(note);
    g1->setColumns(std::move(colonne));
}

void TFAgenti::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TFAgenti::FormShow()
{
    if (Finestra::pannello() && parentWidget() == Finestra::pannello())
        setGeometry(0, 0, Finestra::pannello()->width(), Finestra::pannello()->height());
    layoutColumns();
    try {
        // Closed first because the table may still be open from an earlier show.
        TTable.close();
        TTable.open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFAgenti::SpeedButton3Click()
{
    if (!FAgente)
        return;
    plat::BusyCursor::untilPainted(FAgente); // the card reads its tables as it shows
    FAgente->Apri(QString());
    // Apri returns once the card is closed, so the refresh picks up an agent just saved.
    TTable.refresh();
}

void TFAgenti::BModificaClick()
{
    if (!FAgente || !TTable.active() || TTable.isEmpty())
        return;
    // The card has its own table on AGENTI, so it is told the agent by number and does not depend
    // on the grid's position.
    const QString numReg = TTable.fieldByName(QStringLiteral("NUMREG")).asString();
    plat::BusyCursor::untilPainted(FAgente);
    FAgente->Apri(numReg);
    TTable.refresh();
}

// The link to a customer is the agent's name, compared exactly, letter case included. Each linked
// customer brings its own question: with three of them, three Yes answers are needed, and a No at
// any point leaves the agent in place. The customers' rows are not changed.
void TFAgenti::SpeedButton4Click()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    if (!plat::dialogs().confirm(QStringLiteral("Eliminare l'Agente selezionato?"), plat::Answer::No))
        return;
    try {
        const QString nome = TTable.fieldByName(QStringLiteral("AGENTE")).asString();
        TClienti.close();
        TClienti.open();
        for (TClienti.first(); !TClienti.eof(); TClienti.next()) {
            if (TClienti.fieldByName(QStringLiteral("AGENTE")).asString() == nome &&
                !plat::dialogs().confirm(
                    QStringLiteral(
                        "L'agente è legato ad un cliente presente in archivio!\rEliminare comunque?"),
                    plat::Answer::No))
                return;
        }
        // Opened after the last question, so that no dialog waits for an answer inside the
        // transaction.
        db::Transaction salva(FDB->Database, QStringLiteral("eliminazione dell'agente \"%1\"").arg(nome));
        TTable.deleteRecord();
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFAgenti::RxSpeedButton1Click()
{
    Lanciatori::ApriProvvigioni();
}

void TFAgenti::BUscitaClick()
{
    TClienti.close();
    TTable.close();
    hide();
}
