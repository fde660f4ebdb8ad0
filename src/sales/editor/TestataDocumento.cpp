/*
 * Holds the steps the document editors share for their header row, from binding the fields to the
 * checks before saving or printing. Choosing a customer takes several calls: ScegliCliente writes
 * NUMCLI, PosizionaCliente moves the customer table to that code, and CopiaCliente copies the
 * terms from whatever row that table is then on. The copy functions write straight into the
 * header, so it must already be in edit, while ScegliCliente and NumeroPerSuffisso call modifica
 * themselves just before they write.
 */
#include "sales/editor/TestataDocumento.h"

#include "db/Table.h"
#include "foundation/cards/arccli.h"
#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Routines.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "platform/Dialogs.h"
#include "sales/payment/PagamentoPanel.h"

#include <QDate>

void LegaTestata(const CampiTestata &campi, db::Table *testata, db::Table *clienti)
{
    campi.numero->setDataSource(testata, QStringLiteral("NUMFAT"));
    campi.suffisso->setDataSource(testata, QStringLiteral("SUFFISSO"));
    campi.data->setDataSource(testata, QStringLiteral("DATAFAT"));
    campi.cliente->setDataSource(testata, QStringLiteral("NUMCLI"));
    campi.cliente->setLookup(clienti, QStringLiteral("CODICE"), QStringLiteral("NOME"));
}

bool PosizionaCliente(db::Table &testata, db::Table &clienti)
{
    return PosizionaCliente(testata, clienti, "NUMCLI");
}

bool PosizionaCliente(db::Table &testata, db::Table &clienti, const char *colonna)
{
    qint64 codice = 0;
    // A code that is no whole number ends here, before the index or the position of clienti is
    // touched.
    if (!LeggiIntero(testata.fieldByName(colonna).asString(), codice))
        return false;
    // findKey searches by the current index, so CODICE is made current for the search. NOME is put
    // back before returning, found or not, because the name list relies on that order.
    clienti.setIndexName(QStringLiteral("CODICE"));
    const bool trovato = clienti.findKey(double(codice));
    clienti.setIndexName(QStringLiteral("NOME"));
    return trovato;
}

void CopiaCliente(db::Table &testata, db::Table &c, bool conSpese)
{
    testata.fieldByName("CLIENTE").setString(c.fieldByName("NOME").asString());
    // These columns have the same name in both tables. The customer's name is copied apart because
    // it goes from NOME to CLIENTE.
    for (const char *col : {"CLIENT1", "ADDRESS", "CAP", "CITTA", "PROV", "PIVACF", "CODFISC", "ZONA",
                            "AGENTE", "BANCA", "DESTINAZIO", "DESTINAZI1", "ABI", "CAB"})
        testata.fieldByName(col).setString(c.fieldByName(col).asString());
    if (conSpese)
        for (const char *col : {"SPESEI", "SPESET"})
            testata.fieldByName(col).setFloat(c.fieldByName(col).asFloat());
    for (const char *col : {"NUMAGE", "SCONTO"})
        testata.fieldByName(col).setFloat(c.fieldByName(col).asFloat());
    testata.fieldByName("BOLLIE").setBoolean(c.fieldByName("BOLLI").asBoolean());
    const QString pagamento = c.fieldByName("PAGAMENTO").asString();
    testata.fieldByName("PAGAMENTO")
        .setString(pagamento.isEmpty() ? QStringLiteral("Rimessa Diretta") : pagamento);
    testata.fieldByName("AUTOMATICO").setBoolean(true);
    if (c.fieldByName("ISESIVA").asBoolean()) {
        testata.fieldByName("IMPOSPE").setFloat(0);
        testata.fieldByName("ESIVA").setString(c.fieldByName("MOTESIVA").asString());
    }
}

QString PagamentoAnagrafica(db::Table &anagrafica)
{
    // With the table closed, empty or past its end there is no current row to read a term from.
    if (!anagrafica.active() || anagrafica.isEmpty() || anagrafica.eof())
        return {};
    return anagrafica.fieldByName("PAGAMENTO").asString();
}

void CaricaAccontoTestata(db::Database &db, db::Table &testata, TPagamentoPanel &pannello)
{
    if (!testata.fieldByName("ISACCONTI").asBoolean())
        return;
    double importo = 0;
    QString nota;
    bool banca = false;
    LoadAcconto(db, testata.fieldByName("NUMACC").asInteger(), importo, nota, banca);
    pannello.setAcconto(importo, nota, banca);
}

void CopiaFornitore(db::Table &testata, db::Table &f, bool conPagamento)
{
    testata.fieldByName("FORNITORE").setString(f.fieldByName("NOME").asString());
    testata.fieldByName("INDIRIZZO").setString(f.fieldByName("ADDRESS").asString());
    testata.fieldByName("CAP").setString(f.fieldByName("CAP").asString());
    for (const char *c : {"CITTA", "PROV", "PIVACF"})
        testata.fieldByName(c).setString(f.fieldByName(c).asString());
    // Without conPagamento the header keeps the PAGAMENTO and AUTOMATICO it already has.
    if (!conPagamento)
        return;
    const QString p = f.fieldByName("PAGAMENTO").asString();
    testata.fieldByName("PAGAMENTO").setString(p.isEmpty() ? QStringLiteral("Rimessa diretta") : p);
    testata.fieldByName("AUTOMATICO").setBoolean(true);
}

bool ScegliCliente(db::Table &testata, db::Table &clienti, plat::DBLookupCombo *combo,
                   const std::function<void()> &modifica)
{
    // Without the archive window the result is the same as when no customer is chosen.
    if (!FArccli)
        return false;
    // Cleared first, so that a code left from an earlier choice is not taken for a new one when
    // the window is closed without choosing.
    FArccli->CodiceScelto.clear();
    FArccli->exec();
    // Done before the choice is looked at, since customers may have been changed in the archive
    // even when none was picked. The table is refreshed before the combo, which lists its rows.
    clienti.refresh();
    combo->reloadList();
    qint64 n = 0;
    if (!LeggiIntero(FArccli->CodiceScelto, n))
        return false;
    // Called only once a valid code is known, so a cancelled choice does not put the header in
    // edit.
    modifica();
    testata.fieldByName("NUMCLI").setString(QString::number(n));
    return true;
}

int NumeroPerSuffisso(db::Database &db, db::Table &testata, const std::function<void()> &modifica)
{
    // The number is found before modifica runs, so a database error here leaves the header's state
    // as it was.
    const int numero = NextNumero(db, testata.tableName(), testata.fieldByName("SUFFISSO").asString(), false);
    modifica();
    testata.fieldByName("NUMFAT").setInteger(numero);
    return numero;
}

bool ClienteOppureAvviso(bool scelto)
{
    if (!scelto)
        plat::dialogs().error(QStringLiteral("Devi scegliere un cliente!"));
    return scelto;
}

bool ControlliTestata(const CampiTestata &campi, db::Table &testata,
                      const std::function<bool()> &clienteScelto, bool colonnaNumero, QDate *data)
{
    QDate d;
    if (!ParseDataDoc(d, testata.fieldByName("DATAFAT").asString())) {
        campi.data->setFocus();
        return false;
    }
    // Handed over as soon as the date is valid, so the caller gets it even when a later check
    // fails.
    if (data)
        *data = d;
    if (!clienteScelto())
        return false;
    // A field holding only spaces counts as empty. With colonnaNumero a blank NUMFAT fails the
    // check even when the field shows some text.
    if ((colonnaNumero && testata.fieldByName("NUMFAT").isNull()) ||
        campi.numero->text().trimmed().isEmpty()) {
        plat::dialogs().error(QStringLiteral("Devi inserire il Numero!"));
        campi.numero->setFocus();
        return false;
    }
    return true;
}
