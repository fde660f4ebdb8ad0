/*
 * Shows the customer archive as a modal dialog: a read-only grid on CLIENTI, narrowed while the
 * user types in three search entries, with the notes below. exec() reopens the table through
 * FormActivate, and each change of text rebuilds the whole filter in ECercaChange. Choosing a
 * customer leaves the code in CodiceScelto and accepts; leaving empties it and rejects. The
 * customer card and the sales are reached through two static callbacks. m_ignora holds the search
 * back while the table is closed or closing.
 */
#include "foundation/cards/arccli.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "db/Table.h"
#include "platform/ColonnaGriglia.h"
#include "platform/DBGrid.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Tasti.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFArccli *FArccli = nullptr;
// Both callbacks may be left empty: they are tested before each call, and the button then opens
// nothing.
std::function<void(const ContoDaAprire &)> TFArccli::ApriScheda;
std::function<void(int, const QString &)> TFArccli::ApriVendite;

TFArccli::TFArccli(db::Database *db, QWidget *parent)
    : QDialog(parent), TTable(new db::Table(db, QStringLiteral("CLIENTI.DBF"), QString(), this)), m_db(db)
{
    setObjectName(QStringLiteral("FArccli"));
    setWindowTitle(QStringLiteral("Archivio Clienti"));
    setModal(true);

    auto *testa = headerPicture(this);
    auto *titolo = titleLabel(QStringLiteral("ARCHIVIO CLIENTI"), this);

    const auto edit = [this](const char *nome, int lunghezza) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setMaxLength(lunghezza);
        plat::FocusHighlight::install(e, plat::FocusHighlight::CardColor);
        // Connected in the helper, so the three entries share one handler, which reads them all
        // again whichever of them changed.
        connect(e, &QLineEdit::textChanged, this, &TFArccli::ECercaChange);
        return e;
    };
    ECodice = edit("ECodice", 15);
    ECerca = edit("ECerca", 30);
    ecodedue = edit("ecodedue", 15);

    g1 = new plat::DBGrid(QStringLiteral("g1"), this);
    g1->setReadOnly(true);
    g1->setRowSelect(true);
    g1->setDataSource(TTable);
    std::vector<plat::GridColumn> colonne{
        plat::ColonnaGriglia(QStringLiteral("CODICE"), QStringLiteral("Codice"), 70),
        plat::ColonnaGriglia(QStringLiteral("NOME"), QStringLiteral("Ragione Sociale/Nominativo"), 300),
        plat::ColonnaGriglia(QStringLiteral("PIVACF"), QStringLiteral("Partita IVA/Cod. Fisc."), 150)};
    // Index 0 is the CODICE column above; keep the two together if the columns are reordered.
    colonne[0].align = Qt::AlignRight | Qt::AlignVCenter;
    g1->setColumns(colonne);
    DBNote = new plat::DBMemo(QStringLiteral("DBNote"), this);
    DBNote->setDataSource(TTable, QStringLiteral("NOTE"));
    DBNote->setReadOnly(true);
    DBNote->setMaximumHeight(80);

    const auto bottone = [this](const char *nome, const QString &testo, const QString &suggerimento) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        b->setToolTip(suggerimento);
        // In a QDialog an auto-default button is pressed by Enter, so Enter in a search entry
        // would set off one of these buttons.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    baggiungi = bottone("baggiungi", QStringLiteral("Inserisci"),
                        QStringLiteral("Intesta la vendita al cliente selezionato"));
    RxSpeedButton5 = bottone("RxSpeedButton5", QStringLiteral("Nuovo"), QString());
    RxSpeedButton6 = bottone("RxSpeedButton6", QStringLiteral("Modifica"), QString());
    bvendite = bottone("bvendite", QStringLiteral("Vendite"),
                       QStringLiteral("Statistico delle Vendite del cliente selezionato"));
    RxSpeedButton4 = bottone("RxSpeedButton4", QStringLiteral("Uscita"), QString());

    auto *ricerca = new QHBoxLayout;
    ricerca->addWidget(ECodice);
    ricerca->addWidget(ECerca, 2);
    ricerca->addWidget(ecodedue, 1);
    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(baggiungi);
    bottoni->addWidget(RxSpeedButton5);
    bottoni->addWidget(RxSpeedButton6);
    bottoni->addWidget(bvendite);
    bottoni->addStretch();
    bottoni->addWidget(RxSpeedButton4);
    auto *tutto = new QVBoxLayout(this);
    tutto->addWidget(testa);
    tutto->addWidget(titolo, 0, Qt::AlignHCenter);
    tutto->addLayout(ricerca);
    tutto->addWidget(g1, 1);
    tutto->addWidget(DBNote);
    tutto->addLayout(bottoni);
    resize(600, 480);

    connect(baggiungi, &QPushButton::clicked, this, &TFArccli::baggiungiClick);
    connect(g1, &QAbstractItemView::doubleClicked, this, &TFArccli::baggiungiClick);
    connect(RxSpeedButton5, &QPushButton::clicked, this, &TFArccli::RxSpeedButton2Click);
    connect(RxSpeedButton6, &QPushButton::clicked, this, &TFArccli::bmodificaClick);
    connect(bvendite, &QPushButton::clicked, this, &TFArccli::bvenditeClick);
    connect(RxSpeedButton4, &QPushButton::clicked, this, &TFArccli::BUscitaClick);
    plat::InstallaTasti(this, {RxSpeedButton4, nullptr, nullptr, {}});
}

TFArccli::~TFArccli()
{
    // The global pointer is cleared only if it points to this dialog, so that destroying another
    // instance does not lose the current one.
    if (FArccli == this)
        FArccli = nullptr;
    m_ignora = true;
    TTable->close();
}

int TFArccli::exec()
{
    FormActivate();
    return QDialog::exec();
}

// Prepares each showing: forgets the last choice, reopens the table and applies the search. If
// opening fails the dialog is still shown, with the table inactive, which is why the handlers test
// active() before using a row.
void TFArccli::FormActivate()
{
    CodiceScelto.clear();
    m_ignora = true;
    TTable->close();
    // Events still waiting are handled while m_ignora is set, so a change of text among them does
    // not reach the closed table.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    m_ignora = false;
    try {
        TTable->open();
        TTable->refresh();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    // The code search keeps its text from the previous showing.
    {
        // Signals are blocked so that clearing the two entries does not filter twice; the single
        // call below does it once.
        const QSignalBlocker a(ecodedue), b(ECerca);
        ecodedue->clear();
        ECerca->clear();
    }
    // Needed even with the two entries just cleared, because the text kept in the code search has
    // to filter the reopened table.
    ECercaChange();
}

// The entries add up: "RO" as the name and "12" as the code show customer 12 only if the name
// begins with RO. An empty entry sets no condition, and with all three empty the filter is
// removed.
void TFArccli::ECercaChange()
{
    if (m_ignora || !TTable->active())
        return;
    db::Filter f;
    if (!ecodedue->text().isEmpty())
        f = f && db::Filter::prefix(QStringLiteral("PIVACF"), ecodedue->text());
    if (!ECerca->text().isEmpty())
        f = f && db::Filter::prefix(QStringLiteral("NOME"), ECerca->text());
    if (!ECodice->text().isEmpty()) {
        // The code as a whole number; any other text names no customer.
        qint64 codice = 0;
        // Text that is not a whole number, such as "12a", must give none() and so an empty grid;
        // adding no condition would list customers as if the code had not been typed.
        f = f && (LeggiIntero(ECodice->text(), codice) ? db::Filter::eq(QStringLiteral("CODICE"), codice)
                                                       : db::Filter::none());
    }
    try {
        if (f.isEmpty())
            TTable->clearFilter();
        else
            TTable->setFilter(f);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFArccli::baggiungiClick()
{
    if (!TTable->active() || TTable->isEmpty())
        return;
    m_ignora = true;
    // Read before the table closes, as the field needs the current row. m_ignora stays set until
    // the next FormActivate.
    CodiceScelto = TTable->fieldByName(QStringLiteral("CODICE")).asString();
    TTable->close();
    accept();
}

void TFArccli::RxSpeedButton2Click()
{
    if (ApriScheda)
        ApriScheda(ContoDaAprire::Nuovo());
    // This button also works when the table could not be opened, so the refresh that brings in a
    // new customer is conditional.
    if (TTable->active())
        TTable->refresh();
}

// The code is read once and serves both calls. ArchiveToWork has to succeed before the card opens:
// on an error the message is shown and the card is not opened. The refresh afterwards makes the
// grid show what was changed.
void TFArccli::bmodificaClick()
{
    if (!TTable->active() || TTable->isEmpty())
        return;
    const int codice = TTable->fieldByName(QStringLiteral("CODICE")).asInteger();
    try {
        ArchiveToWork(*m_db, QStringLiteral("CLIENTI"), QStringLiteral("CLIENTE"), codice, QStringLiteral("CODICE"));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    if (ApriScheda)
        ApriScheda(ContoDaAprire::Esistente(codice));
    TTable->refresh();
}

// The archive stays open with its row and filter, unlike baggiungiClick, which closes it.
void TFArccli::bvenditeClick()
{
    if (!TTable->active() || TTable->isEmpty())
        return;
    if (ApriVendite)
        ApriVendite(TTable->fieldByName(QStringLiteral("CODICE")).asInteger(),
                    TTable->fieldByName(QStringLiteral("NOME")).asString());
}

void TFArccli::BUscitaClick()
{
    m_ignora = true;
    CodiceScelto.clear();
    TTable->close();
    // Calls the base class by name: the reject() of this class comes back to BUscitaClick and the
    // two would call each other without end.
    QDialog::reject();
}

// Esc and the window's close button arrive here through QDialog, so they too empty CodiceScelto
// and close the table, as Uscita does.
void TFArccli::reject()
{
    BUscitaClick();
}
