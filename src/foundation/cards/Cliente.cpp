/*
 * Edits one customer through the single row of the work table CLIENTE, to which the widgets of
 * both pages are bound. The steps override those of the base card: leggiConto fills the lists and
 * puts the row in append or edit, verifica checks what was typed, and salvaConto posts the row and
 * copies it into CLIENTI within one transaction. The customer's code in m_codice ties the steps
 * together, as it is the key for copying between work table and archive. A save that fails either
 * puts the typed values back or, when another program changed the customer, reloads the card
 * through rileggi.
 */
#include "foundation/cards/Cliente.h"

#include "foundation/startup/Config.h"
#include "foundation/shared/Documenti.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "db/NumberText.h"
#include "platform/BusyCursor.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/TypedNumber.h"
#include "platform/Tasti.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

TFCliente *FCliente = nullptr;

// ---------------------------------------------------------------------------------------------
// The card

namespace {

// Letters typed into the entry go in upper case.
void maiuscolo(plat::DBEdit *edit)
{
    // Qt sends textEdited for typing and not for setText, so the change made below does not call
    // this again by itself.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end. Typing "b" between the letters of "AC" gives "AbC"
        // with the cursor at 2; without the restore it would jump to 3 after the change to "ABC".
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
        // Sent again so that other listeners of the signal get the upper-case text too. This
        // handler is also called a second time, finds the text already in upper case and stops
        // there.
        emit edit->textEdited(upper);
    });
}

// Rows close together, so that the taller page with the notes fits an 800 x 600 screen.
void compatto(QFormLayout *form)
{
    form->setVerticalSpacing(2);
    form->setContentsMargins(4, 2, 4, 2);
}

} // namespace

// Fields are created first and wired afterwards: SorvegliaNumero, collega and the connections take
// the pointers as they are at the call, so a new field must exist before it is listed there.
TFCliente::TFCliente(QWidget *parent)
    : TSchedaConto(QStringLiteral("Cliente"), QStringLiteral("CLIENTE.DBF"), QString(), parent),
      TZona(&FDB->Database, QStringLiteral("AGENTI.DBF")),
      TPagamento(&FDB->Database, QStringLiteral("PAGAMENT.DBF"), QStringLiteral("DESCRIZION"))
{
    setObjectName(QStringLiteral("FCliente"));
    setWindowTitle(QStringLiteral("Modifica Cliente"));
    resize(620, 560);

    auto *body = cardFrame(this, QStringLiteral("SCHEDA CLIENTE"), "BSalva", BSalva, RxSpeedButton3);
    auto *bodyLayout = new QVBoxLayout(body);

    auto *top = new QFormLayout;
    compatto(top);
    DbNome = campo(body, "DbNome", "NOME");
    dbnome1 = campo(body, "dbnome1", "CLIENT1");
    DBCodice = campo(body, "DBCodice", "CODICE");
    // The code is assigned by the program, in leggiConto and again in salvaConto, so the field
    // neither accepts typing nor takes the focus.
    DBCodice->setReadOnly(true);
    DBCodice->setFocusPolicy(Qt::NoFocus);
    top->addRow(QStringLiteral("Ragione Sociale"), DbNome);
    top->addRow(QString(), dbnome1);
    top->addRow(QStringLiteral("Codice"), DBCodice);
    bodyLayout->addLayout(top);

    // The two pages share one place as tall as the taller, so the card keeps its size when the
    // tab changes.
    pagine = new QStackedWidget(body);
    pagine->setObjectName(QStringLiteral("pagine"));

    // Page "Dati Anagrafici"
    PA = new QWidget(pagine);
    PA->setObjectName(QStringLiteral("PA"));
    auto *pa = new QFormLayout(PA);
    compatto(pa);
    indirizzo(PA, pa, QStringLiteral("Via/P.zza"), "dbcitta", dbcitta, "dbcitt1", dbcitt1);
    maiuscolo(dbprov);
    DBZona = new plat::DBComboBox(QStringLiteral("DBZona"), PA);
    DBZona->setDataSource(&TTable, QStringLiteral("ZONA"));
    dbdist1 = campo(PA, "dbdist1", "DESTINAZIO");
    dbdist2 = campo(PA, "dbdist2", "DESTINAZI1");
    pa->addRow(QStringLiteral("Zona"), DBZona);
    pa->addRow(QStringLiteral("Destinazione"), dbdist1);
    pa->addRow(QString(), dbdist2);
    pagine->addWidget(PA);

    // Page "Dati Fiscali"
    PF = new QWidget(pagine);
    PF->setObjectName(QStringLiteral("PF"));
    auto *pf = new QFormLayout(PF);
    compatto(pf);
    dbpiva = campo(PF, "dbpiva", "PIVACF");
    dbcodfisc = campo(PF, "dbcodfisc", "CODFISC");
    maiuscolo(dbcodfisc);
    dbbanca = campo(PF, "dbbanca", "BANCA");
    dbabi = campo(PF, "dbabi", "ABI");
    dbcab = campo(PF, "dbcab", "CAB");
    dblistino = new plat::DBComboBox(QStringLiteral("dblistino"), PF);
    dblistino->setDataSource(&TTable, QStringLiteral("LISTINO"));
    // Price list 1 is also what leggiConto gives a new customer.
    dblistino->setItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    dbsconto = campo(PF, "dbsconto", "SCONTO");
    dbspesei = campo(PF, "dbspesei", "SPESEI");
    dbspeset = campo(PF, "dbspeset", "SPESET");
    dbisesiva = new plat::DBCheckBox(QStringLiteral("dbisesiva"), QStringLiteral("Cliente IVA Esente "), PF);
    dbisesiva->setDataSource(&TTable, QStringLiteral("ISESIVA"));
    dbesiva = campo(PF, "dbesiva", "MOTESIVA");
    pagamento(PF, TPagamento);
    dbdare = campo(PF, "dbdare", "DARE");
    pf->addRow(QStringLiteral("Partita Iva"), dbpiva);
    pf->addRow(QStringLiteral("Codice Fiscale"), dbcodfisc);
    pf->addRow(QStringLiteral("Banca"), dbbanca);
    pf->addRow(QStringLiteral("ABI"), dbabi);
    pf->addRow(QStringLiteral("CAB"), dbcab);
    pf->addRow(QStringLiteral("Listino"), dblistino);
    pf->addRow(QStringLiteral("Sconto %"), dbsconto);
    pf->addRow(QStringLiteral("Spese Incasso"), dbspesei);
    pf->addRow(QStringLiteral("Spese trasporto"), dbspeset);
    pf->addRow(QString(), dbisesiva);
    pf->addRow(QStringLiteral("Motivo Esenzione"), dbesiva);
    pf->addRow(QStringLiteral("Pagamento"), DBPagamento);
    pf->addRow(QStringLiteral("Dare Iniziale"), dbdare);
    pagine->addWidget(PF);
    bodyLayout->addWidget(pagine);

    ts = new QTabBar(body);
    ts->setObjectName(QStringLiteral("ts"));
    ts->addTab(QStringLiteral("Dati Anagrafici"));
    ts->addTab(QStringLiteral("Dati Fiscali"));
    ts->setShape(QTabBar::RoundedSouth);
    bodyLayout->addWidget(ts);

    bodyLayout->addWidget(new QLabel(QStringLiteral("NOTE"), body));
    note(body)->setMinimumHeight(48);
    bodyLayout->addWidget(DBNote);

    // The customer's discount goes to every document made for the customer: refused as they refuse it.
    SorvegliaNumero(dbsconto, QStringLiteral("Sconto %"), [](double v) {
        return ScontoFuoriIntervallo(v, QStringLiteral("lo \"Sconto %\" del cliente"));
    });
    SorvegliaNumero(dbspesei, QStringLiteral("Spese Incasso"));
    SorvegliaNumero(dbspeset, QStringLiteral("Spese trasporto"));
    SorvegliaNumero(dbdare, QStringLiteral("Dare Iniziale"));

    collega({DbNome, dbnome1,   DBIndirizzo, dbcitta,  dbcitt1,  dbprov,    DBCap,     dbtelefono,  dbcell,
             dbfax,  dbemail,   DBZona,      dbdist1,  dbdist2,  dbpiva,    dbcodfisc, dbbanca,     dbabi,
             dbcab,  dblistino, dbsconto,    dbspesei, dbspeset, dbisesiva, dbesiva,   DBPagamento, dbdare},
            dbcitta, dbcitt1);
    // The signal is clicked and not toggled, so a tick set by the program while a row loads does
    // not fill in an exemption reason. The look of the reason field is then set by mostrato.
    connect(dbisesiva, &QCheckBox::clicked, this, &TFCliente::dbisesivaClick);
    connect(ts, &QTabBar::currentChanged, this, &TFCliente::tsChange);
    // The tabs were added before the connection was made, so the first page is chosen by hand.
    tsChange();
}

TFCliente::~TFCliente()
{
    if (FCliente == this)
        FCliente = nullptr;
    // Inside this destructor the call still reaches this class's FormClose, so the tables are
    // closed while they exist.
    FormClose();
}

// Prepares the lists first and the customer's row last, and returns false when there is no stored
// row to show. The card starts on the first page; tsChange is called as well because
// setCurrentIndex sends no signal when the index stays the same.
bool TFCliente::leggiConto()
{
    ts->setCurrentIndex(0);
    tsChange();
    TPagamento.close();
    TPagamento.open();
    DBPagamento->reloadList();
    PreparaElencoComuni(TLocalita, dbcitta, dbcitt1);

    // The empty first entry lets a customer have no zone. An agent with "Nord", a blank and "Est"
    // adds two entries; blanks are skipped, the others are kept untrimmed, and a zone shared by
    // two agents appears twice.
    QStringList zone{QString()};
    TZona.close();
    TZona.open();
    for (TZona.first(); !TZona.eof(); TZona.next())
        for (int i = 1; i <= 5; ++i) {
            const QString z = TZona.fieldByName(QStringLiteral("ZONA%1").arg(i)).asString();
            if (!z.trimmed().isEmpty())
                zone << z;
        }
    DBZona->setItems(zone);

    TTable.open();
    if (nuovo()) {
        // Shown now; the code is taken for good when the card is saved.
        m_codice = CodiceLibero(FDB->Database, false);
        // The work table is meant to hold one row, so it is emptied before the new one is
        // appended; the stored-customer branch and the recovery in salvaConto simply take the
        // first row.
        SvuotaLavoro(TTable, QStringLiteral("apertura della scheda cliente N° %1").arg(m_codice));
        TTable.append();
        TTable.fieldByName(QStringLiteral("DETING")).setBoolean(false);
        TTable.fieldByName(QStringLiteral("DESTINAZIO")).setString(QStringLiteral("IDEM"));
        TTable.fieldByName(QStringLiteral("ISESIVA")).setBoolean(false);
        TTable.fieldByName(QStringLiteral("LISTINO")).setInteger(1);
        TTable.fieldByName(QStringLiteral("CODICE")).setInteger(m_codice);
    } else {
        // No search by code is needed: the row was copied in before the card opened, and m_codice
        // is learned from it. An empty table means there is no customer to edit.
        TTable.first();
        if (TTable.isEmpty())
            return false;
        m_codice = TTable.fieldByName(QStringLiteral("CODICE")).asInteger();
        TTable.edit();
    }
    return true;
}

// The reason can be typed only with the exemption ticked. The background comes from the
// application's palette and not the field's own, which an earlier call has already altered.
void TFCliente::paintEsiva()
{
    const bool on = dbisesiva->isChecked();
    dbesiva->setEnabled(on);
    QPalette p = dbesiva->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(on ? QPalette::Base : QPalette::Button));
    dbesiva->setPalette(p);
}

// Ticking the exemption proposes the configured reason; unticking it disables the field but leaves
// the text in the row.
void TFCliente::dbisesivaClick()
{
    if (m_setup)
        return;
    paintEsiva();
    if (!dbisesiva->isChecked() || !TTable.active())
        return;
    try {
        db::Field motivo = TTable.fieldByName(QStringLiteral("MOTESIVA"));
        // A reason already present is kept, and the proposal goes only into an empty one.
        if (motivo.asString().isEmpty()) {
            // The row must be in edit before a field is written.
            if (TTable.state() == db::Table::State::Browse)
                TTable.edit();
            TTable.fieldByName(QStringLiteral("MOTESIVA")).setString(FConfig ? FConfig->Esiva : QString());
        }
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

// Index 1 is the fiscal page; every other index shows the first page.
void TFCliente::tsChange()
{
    pagine->setCurrentWidget(ts->currentIndex() == 1 ? PF : PA);
}

// A bad number blocks the save outright, while a wrong VAT number may be saved after a Yes. All
// the fields checked are on the fiscal page, so that page is turned to before the field takes the
// focus.
bool TFCliente::verifica()
{
    for (plat::DBEdit *e : {dbsconto, dbspesei, dbspeset, dbdare})
        if (!NumeroValido(e)) {
            ts->setCurrentIndex(1);
            e->setFocus();
            return false;
        }
    if (!CheckPartitaIva(dbpiva->text()) &&
        !plat::dialogs().confirm(QStringLiteral("Partita IVA errata!\nSalvare comunque?"),
                                 plat::Answer::No)) {
        ts->setCurrentIndex(1);
        dbpiva->setFocus();
        return false;
    }
    return true;
}

bool TFCliente::salvaConto()
{
    // Taken before anything is written, because the row is closed on the way and a failed save
    // undoes it; the recovery below needs the values as typed.
    const QVariantList digitati = ValoriRiga(TTable);
    try {
        const plat::BusyCursor busy;
        // Code, work row and customer row: all on disk or none.
        db::Transaction salva(FDB->Database,
                              QStringLiteral("scheda cliente \"%1\"")
                                  .arg(TTable.fieldByName(QStringLiteral("NOME")).asString().trimmed()));
        QString agente, numero;
        TZona.close();
        TZona.open();
        // The agent is not chosen on the card: name and number are worked out from the zone at
        // every save, so a changed zone also changes the agent.
        AgenteDellaZona(TZona, DBZona->currentText(), agente, numero);
        TZona.close();

        if (TTable.state() == db::Table::State::Browse)
            TTable.edit();
        TTable.fieldByName(QStringLiteral("AGENTE")).setString(agente);
        TTable.fieldByName(QStringLiteral("NUMAGE")).setString(numero);
        if (nuovo()) {
            // The code is asked for again inside the transaction, this time to take it, and may
            // differ from the one shown: a card opened with 120 can be saved as 121 if 120 has
            // gone meanwhile.
            m_codice = CodiceLibero(FDB->Database);
            TTable.fieldByName(QStringLiteral("CODICE")).setInteger(m_codice);
        }
        // WorkToArchive is given table names and not TTable, so the row must be posted before it
        // can be copied.
        TTable.post();
        TTable.close();
        WorkToArchive(FDB->Database, QStringLiteral("CLIENTI"), QStringLiteral("CLIENTE"), m_codice,
                      QStringLiteral("CODICE"));
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        // For a stored customer changed elsewhere, the file's version wins: the card is reloaded
        // and what was typed is dropped. Other errors go on to the recovery below.
        if (e.cause() == db::DbError::Cause::Changed && !nuovo()) {
            rileggi();
            return false;
        }
        // The save was undone, the work row with it: the card holds what was typed again.
        try {
            // The failure may have come before or after the close above, so each state is handled:
            // a closed table is reopened, and a row still in edit or append is left alone because
            // it holds the typed values. In browse state the row is edited, or appended when the
            // undo left the table empty, and then filled. A second error here shows no further
            // message.
            if (!TTable.active())
                TTable.open();
            if (TTable.state() == db::Table::State::Browse) {
                TTable.first();
                if (TTable.isEmpty())
                    TTable.append();
                else
                    TTable.edit();
                RimettiValori(TTable, digitati);
            }
        } catch (const db::DbError &) {
        }
        return false;
    }
    return true;
}

void TFCliente::rileggi()
{
    // The work table is closed before ArchiveToWork writes the customer into it again;
    // FormActivate then reads the row as at a normal opening.
    FormClose();
    try {
        ArchiveToWork(FDB->Database, QStringLiteral("CLIENTI"), QStringLiteral("CLIENTE"), m_codice,
                      QStringLiteral("CODICE"));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message()); // the customer is gone or cannot be read: nothing to show
        reject();
        return;
    }
    FormActivate();
}

// Closes this card's own lists, then leaves the rest to the base. It also runs from rileggi and
// the destructor, so it can meet tables that are already closed.
void TFCliente::FormClose()
{
    TPagamento.close();
    TZona.close();
    TSchedaConto::FormClose();
}

QWidget *TFCliente::nextField(QObject *f)
{
    // The last field of a page turns the page.
    if (f == dbdist2) {
        ts->setCurrentIndex(1);
        return dbpiva;
    }
    // A disabled field cannot take the focus, so without the exemption the reason is passed over.
    // The cast gives both branches one pointer type.
    if (f == dbisesiva)
        return dbesiva->isEnabled() ? static_cast<QWidget *>(dbesiva) : DBPagamento;
    // The last field leads back to the name on the first page, closing the circle.
    if (f == dbdare) {
        ts->setCurrentIndex(0);
        return DbNome;
    }
    return CampoSeguente(f, {{DbNome, dbnome1},
                             {dbnome1, DBIndirizzo},
                             {dbcitta, dbtelefono},
                             {dbcitt1, dbprov},
                             {dbprov, DBCap},
                             {DBCap, dbtelefono},
                             {dbtelefono, dbcell},
                             {dbcell, dbfax},
                             {dbfax, dbemail},
                             {dbemail, DBZona},
                             {DBZona, dbdist1},
                             {dbdist1, dbdist2},
                             {dbpiva, dbcodfisc},
                             {dbcodfisc, dbbanca},
                             {dbbanca, dbabi},
                             {dbabi, dbcab},
                             {dbcab, dblistino},
                             {dblistino, dbsconto},
                             {dbsconto, dbspesei},
                             {dbspesei, dbspeset},
                             {dbspeset, dbisesiva},
                             {dbesiva, dbdare},
                             {DBPagamento, dbdare}});
}
