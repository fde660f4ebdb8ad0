#pragma once

// A supplier order loaded into stock, as a supplier delivery note or as a purchase invoice, and
// "Inventario": the stock of the order's articles made equal to the quantities ordered.

#include <QDate>
#include <QString>

namespace db {
class Database;
}
class TFArchivioBrowser;

enum class TipoCarico { Ddt = 0, Fattura = 1 }; // the buttons' tags

// Stores order `numRegOrdine` of ORDINI as a new header of BOLLEACQ (Ddt) or ACQUISTI (Fattura)
// dated `oggi` with load number `numFat` and the supplier's number `numero`, copies its described
// lines, takes the next "ACQUISTI" counter and marks the order loaded (PAGATO); an invoice also
// stores `numFat` as the load number of "Dati.ini" [ACQUISTI] NUMERO: one save. With
// `aggiornaPrezzi` each article line brings its purchase price up to date inside the same save.
// Returns the new NUMREG. DbError when anything fails: then no table and no key has changed.
int CaricaOrdine(db::Database &db, int numRegOrdine, TipoCarico tipo, const QString &numero, int numFat,
                 const QDate &oggi, bool aggiornaPrezzi);

// Sets CARICO of every known article of the order so that CARICO + loads - unloads equals the
// quantity ordered, reading loads and unloads from Accum1/Accum2 as the stock recomputation left
// them. One save; DbError as above.
void InventarioOrdine(db::Database &db, int numRegOrdine);

// The archive's buttons on its selected order, with their questions and messages.
void CaricaOrdineSelezionato(TFArchivioBrowser &archivio, TipoCarico tipo); // "DDT", "Fattura"
void InventarioOrdineSelezionato(TFArchivioBrowser &archivio);              // "Inventario"
