#pragma once

// What the supplier-order and return editor computes without a widget: the numbers a new order
// or return proposes, the return number kept in "Dati.ini" [RESOMERCE] NUMERO, the line table of
// each kind, the packages and weight of the goods, and the columns a return adds to its header.

#include <QString>

namespace db {
class Database;
class Table;
} // namespace db

// 1 supplier order (ORDINI / ARCART_O), 2 return (ACQUISTI / ARCART_R).
QString TabellaRigheOrdine(int Modo);
QString TestataOrdine(int Modo);

// One more than the highest NUMFAT of ORDINI, whatever its year; 1 for an empty table.
int NumeroOrdineProposto(db::Database &db);
// [RESOMERCE] NUMERO + 1. A new return stores its number into the key in its own save
// (SalvataggioAcquisto::SezioneNumero).
int NumeroResoProposto();

// Packages and weight of the work rows: an article packed by IMBALLO adds the packages its
// quantity fills (a part package counts whole); every row adds PESO x QUANTITA.
struct ColliPeso {
    double colli = 0; // a whole number, kept as a double so that no quantity can overflow it
    double peso = 0;
    void aggiungi(double quantita, double imballo, double peso);
};

// The work rows loaded from lines stored with no pack size (the old program kept none) take their
// article's, so that a reopened document counts its packages again; a pack size stored with the
// line stays, as it was when the document was made. Throws db::DbError.
void ImballiMancanti(db::Database &db, db::Table &elementi);

// The return's own header columns, written inside its save: the number as text, the first
// instalment of the whole total on the document date, the kind, and "Saldata" cleared when it
// is paid by down payments.
void CompletaTestataReso(db::Table &testata);
