#pragma once

// What the document editors do alike with their header row: the number, suffix, date and
// customer fields bound to it, the customer found by its code, the customer's terms copied onto
// the header, a customer picked from the archive, a new number for a changed suffix, and the
// checks before a document is saved or printed.

#include <functional>

class QDate;
class QString;
class TPagamentoPanel;

namespace db {
class Database;
class Table;
} // namespace db
namespace plat {
class DBComboBox;
class DBEdit;
class DBLookupCombo;
} // namespace plat

struct CampiTestata {
    plat::DBEdit *numero = nullptr;         // numfat
    plat::DBComboBox *suffisso = nullptr;   // dbsuffisso
    plat::DBEdit *data = nullptr;           // datafat
    plat::DBLookupCombo *cliente = nullptr; // DBCliente
};

// Binds the fields to NUMFAT, SUFFISSO, DATAFAT and NUMCLI of `testata`; the customer is shown by
// the NOME of `clienti` for its CODICE.
void LegaTestata(const CampiTestata &campi, db::Table *testata, db::Table *clienti);

// Moves `clienti` to the customer whose CODICE is the header's NUMCLI; false when NUMCLI is no
// whole number or there is no such customer. `clienti` keeps its NOME order.
bool PosizionaCliente(db::Table &testata, db::Table &clienti);
// The same by the header's column `colonna` (a purchase header names its supplier in NUMFOR).
bool PosizionaCliente(db::Table &testata, db::Table &clienti, const char *colonna);

// The payment term of the current customer or supplier of `anagrafica`; empty when there is none.
QString PagamentoAnagrafica(db::Table &anagrafica);

// The header's down payment (ISACCONTI, NUMACC) shown in the payment panel. Throws db::DbError.
void CaricaAccontoTestata(db::Database &db, db::Table &testata, TPagamentoPanel &pannello);

// Copies the current customer's name, address, tax codes, agent, zone, bank, destination, ABI/CAB,
// discount, stamp duty and payment term ("Rimessa Diretta" when it has none) onto the header row,
// which must be in edit, with the exemption reason of a VAT-exempt customer (no duty on the
// expenses then) and the term's instalments computed automatically; the customer's expenses too
// with `conSpese`. Throws db::DbError.
void CopiaCliente(db::Table &testata, db::Table &clienti, bool conSpese);

// Copies the current supplier's name, address and tax code onto a purchase header, which must be
// in edit; with `conPagamento` its payment term too ("Rimessa diretta" when it has none), the
// instalments computed automatically. Throws db::DbError.
void CopiaFornitore(db::Table &testata, db::Table &fornitori, bool conPagamento);

// Opens the customer archive for a choice; a customer chosen is written to the header's NUMCLI
// after `modifica` put the row in edit. The name list is read again either way. False when none
// was chosen.
bool ScegliCliente(db::Table &testata, db::Table &clienti, plat::DBLookupCombo *combo,
                   const std::function<void()> &modifica);

// The next free number of the header's table for its SUFFISSO, written to NUMFAT after `modifica`
// put the row in edit. Throws db::DbError.
int NumeroPerSuffisso(db::Database &db, db::Table &testata, const std::function<void()> &modifica);

// The checks before a document is saved or printed, in this order: a valid date (else the focus
// goes to it), a customer (`clienteScelto`, which says what is wrong itself), a number ("Devi
// inserire il Numero!" and the focus; with `colonnaNumero` a blank NUMFAT counts as none too).
// `data` takes the date when it is valid.
bool ControlliTestata(const CampiTestata &campi, db::Table &testata,
                      const std::function<bool()> &clienteScelto, bool colonnaNumero, QDate *data = nullptr);

// "Devi scegliere un cliente!" and false when `scelto` is false.
bool ClienteOppureAvviso(bool scelto);
