/*
 * Edits a supplier directly in its archive row, without the work table that the customer card
 * uses. leggiConto finds the row by code and keeps a copy of it in m_letta; salvaConto compares
 * the row with that copy before posting, so a change made meanwhile by another program is not
 * overwritten. A new supplier is an appended row that gets its code at the save. The payment list
 * comes from the table shared through FDB, which this card opens when needed.
 */
#include "foundation/cards/Fornitor.h"

#include "foundation/cards/Cliente.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TFFornitore *FFornitore = nullptr;

// The table is opened with the tag CODICE because leggiConto looks the supplier up by code with
// findKey.
TFFornitore::TFFornitore(QWidget *parent)
    : TSchedaConto(QStringLiteral("Fornitore"), QStringLiteral("FORNITOR.DBF"), QStringLiteral("CODICE"), parent)
{
    setObjectName(QStringLiteral("FFornitore"));
    setWindowTitle(QStringLiteral("Fornitore"));
    resize(560, 560);

    auto *body = cardFrame(this, QStringLiteral("SCHEDA FORNITORE"), "bsalva", BSalva, RxSpeedButton3);
    auto *form = new QFormLayout(body);
    form->setVerticalSpacing(2); // the card with its notes fits an 800 x 600 screen

    DbNome = campo(body, "DbNome", "NOME");
    DBCodice = campo(body, "DBCodice", "CODICE");
    DBCodice->setReadOnly(true);
    DBCodice->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Rag. Sociale"), DbNome);
    form->addRow(QStringLiteral("Codice"), DBCodice);
    indirizzo(body, form, QStringLiteral("Indirizzo"), "dbcitt1", dbcitt1, "DBCitta", DBCitta);
    dbpiva = campo(body, "dbpiva", "PIVACF");
    dbcodfisc = campo(body, "dbcodfisc", "CODFISC");
    dbbanca = campo(body, "dbbanca", "BANCA");
    // The payment table belongs to FDB, so the card uses it without owning it.
    pagamento(body, FDB->TPagamento);
    dbabi = campo(body, "dbabi", "ABI");
    dbcab = campo(body, "dbcab", "CAB");
    dbavere = campo(body, "dbavere", "AVERE");
    note(body);

    form->addRow(QStringLiteral("Partita IVA"), dbpiva);
    form->addRow(QStringLiteral("Codice Fiscale"), dbcodfisc);
    form->addRow(QStringLiteral("Banca"), dbbanca);
    form->addRow(QStringLiteral("Pagamento"), DBPagamento);
    form->addRow(QStringLiteral("ABI"), dbabi);
    form->addRow(QStringLiteral("CAB"), dbcab);
    form->addRow(QStringLiteral("Avere"), dbavere);
    form->addRow(QStringLiteral("NOTE"), DBNote);

    SorvegliaNumero(DBCap, QStringLiteral("C.A.P."));
    SorvegliaNumero(dbavere, QStringLiteral("Avere"));
    collega({DbNome, DBIndirizzo, dbcitt1, DBCitta, dbprov, DBCap, dbtelefono, dbcell, dbfax, dbpiva, dbcodfisc,
             dbbanca, DBPagamento, dbabi, dbcab, dbemail, dbavere},
            dbcitt1, DBCitta);
}

TFFornitore::~TFFornitore()
{
    if (FFornitore == this)
        FFornitore = nullptr;
    FormClose();
}

// Returns false when the supplier's code is no longer in the archive. A new row gets no default
// values here, and its code field stays unset until salvaConto.
bool TFFornitore::leggiConto()
{
    TTable.open();
    if (nuovo()) {
        TTable.append();
    } else {
        if (!TTable.findKey(codice()))
            return false;
        TTable.edit();
        // Emptied first because addAsRead adds to what is there, and this method runs again on the
        // same card after a refused save.
        m_letta.clear();
        TTable.addAsRead(m_letta);
    }
    PreparaElencoComuni(TLocalita, dbcitt1, DBCitta);
    // Opened only if closed, since other code may already be using the shared table. The list is
    // reloaded either way, so it follows the table's present contents.
    if (!FDB->TPagamento.active())
        FDB->TPagamento.open();
    DBPagamento->reloadList();
    return true;
}

// Both numbers must be valid for the save to go on; the first bad one ends the check.
bool TFFornitore::verifica()
{
    for (plat::DBEdit *e : {DBCap, dbavere})
        if (!NumeroValido(e))
            return false;
    return true;
}

bool TFFornitore::salvaConto()
{
    try {
        // The new code and the supplier's row share one transaction, so a failed post does not use
        // up a number.
        db::Transaction salva(FDB->Database, QStringLiteral("scheda fornitore \"%1\"").arg(DbNome->text().trimmed()));
        if (TTable.state() == db::Table::State::Browse)
            TTable.edit();
        if (nuovo()) {
            m_codice = CodiceLibero(FDB->Database);
            TTable.fieldByName(QStringLiteral("CODICE")).setInteger(m_codice);
        } else {
            // Must come before the post: a row that no longer matches m_letta raises an error with
            // cause Changed, and nothing is written.
            TTable.checkRowAsRead(m_letta);
        }
        TTable.post();
        salva.commit();
    } catch (const db::DbError &e) {
        // In the condition below, FormActivate does the reload itself and runs only for a stored
        // supplier changed elsewhere. It replaces what was typed with the file's values and renews
        // m_letta, so the next save compares against the new row; if the supplier is gone, the
        // card closes. After other errors there is no reload.
        plat::dialogs().error(e.message());
        // Changed by another program: the card shows the supplier as the file holds it now.
        if (e.cause() == db::DbError::Cause::Changed && !nuovo() && !FormActivate())
            reject();
        return false;
    }
    return true;
}

QWidget *TFFornitore::nextField(QObject *f)
{
    // Each pair is a field and the one that follows it. The two town fields part ways: dbcitt1
    // goes straight to the telephone, while DBCitta passes through province and postcode first.
    // The last pair returns to the name.
    return CampoSeguente(f, {{DbNome, DBIndirizzo},
                             {dbcitt1, dbtelefono},
                             {DBCitta, dbprov},
                             {dbprov, DBCap},
                             {DBCap, dbtelefono},
                             {dbtelefono, dbcell},
                             {dbcell, dbfax},
                             {dbfax, dbpiva},
                             {dbpiva, dbcodfisc},
                             {dbcodfisc, dbbanca},
                             {dbbanca, DBPagamento},
                             {DBPagamento, dbabi},
                             {dbabi, dbcab},
                             {dbcab, dbemail},
                             {dbemail, dbavere},
                             {dbavere, DbNome}});
}
