#pragma once

// The lines of a sales document between the work table ELEMENTI and a line table: which rows of
// the work table are lines (one rule for save, print and preview), how a row becomes a stored
// line, and how stored lines come back into the work table.

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace db {
class Database;
class RowsAsRead;
class Table;
} // namespace db

// A row is a line when it has a description or a code (article number, user code or barcode);
// every other row is empty and skipped wherever it stands.
bool RigaDescritta(db::Table &elementi);

// A read-only cursor of its own on the work table `elementi` (the rows another cursor posted
// included): the lines are read with it, so the cursor a grid follows never moves for a reading.
std::unique_ptr<db::Table> LettoreRighe(db::Table &elementi);

// Calls `visita` with a cursor (LettoreRighe) positioned on each line of `elementi`, in order;
// `elementi` itself does not move.
void PerOgniRiga(db::Table &elementi, const std::function<void(db::Table &)> &visita);

// Where a picked article goes: the work table (its edit posted) is left on the line that already
// holds `codice` (the result is its quantity plus one) or else on the first row `occupata` calls
// free, a new row at the end when there is none (the result is 1). The rows are read with a cursor
// of their own; the work table moves once.
double RigaPerArticolo(db::Table &elementi, int codice, const std::function<bool(db::Table &)> &occupata);

// What the save writes into every line of a document.
struct DatiRiga {
    QString tipo;       // the document's letter
    QString dataReg;    // DATAREG: the document date text, the delivery date on order confirmations
    QString numCli;     // the customer's code as text
    bool ivato = false; // prices in the work table include VAT: stored net
};

// The current work row as a stored line (columns by name, without NUMREG): prices and amounts
// net, CODICE 30000 for a line without an article, PREZZO blank when 0.
QVariantMap RigaDaSalvare(db::Table &elementi, const DatiRiga &dati, int decDet);

// Appends the stored lines of document NumReg to the work table, in their stored order, with
// their columns as text; the list prices stay empty. Returns the number of lines + 1. `lette`,
// when given, gets each stored line as read (the save rewrites them only while they are so).
int LoadMatrix(db::Database &db, const QString &tabella, int NumReg, db::Table &elementi,
               db::RowsAsRead *lette = nullptr);

// Appends the stored lines of document NumReg to the work table, in their stored order, all in
// one save: `copia` writes each appended row from `righe`, a cursor on the stored line (CopiaTesto
// copies a column as text). Returns the number of lines + 1. `lette` as for LoadMatrix.
int CaricaRighe(db::Database &db, const QString &tabella, int NumReg, db::Table &elementi,
                const std::function<void(db::Table &righe)> &copia, db::RowsAsRead *lette = nullptr);
// Column `da` of `righe` into column `a` of the work row, as text; a blank stored value leaves it.
void CopiaTesto(db::Table &righe, const char *da, db::Table &elementi, const char *a);

// Pads the work table with blank rows (quantity empty) up to `righe` rows in all.
void PadElementi(db::Table &elementi, int righe);
