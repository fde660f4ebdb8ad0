#pragma once

// What the article archive does to the articles without a widget: the price and stock columns
// of its four column sets, duplicating and deleting an article, filling the under-stock list
// and the lines of the price-list export.

#include <QString>
#include <QStringList>

namespace db {
class Database;
class Table;
} // namespace db

// How the price columns are shown: the column set (1 to 4), VAT included, discounted.
struct VistaArticoli {
    int set = 1;
    bool conIva = false;
    bool scontati = false;

    bool prezzoAcquisto() const { return set == 2 || set == 4; }
    bool conGiacenza() const { return set == 3 || set == 4; }
};

// The price of list 1 or 2 (calcprzuno, calcprzdue) and the third price column (calcprztre:
// the purchase price in the purchase-price sets, list 3 otherwise) of the row a cursor is on.
double PrezzoArticolo(db::Table &t, int colonna, const VistaArticoli &vista);

// The stock of the row after CalcGiacenze(false) (or AvviaGiacenze: the count is waited for):
// CARICO when the code is not a whole number; false (nothing to show) for numbers outside
// 0..29999 and when the count failed.
bool GiacenzaArticolo(db::Table &t, double &giacenza);

// The titles of grid columns 3 to 5 of a column set.
QStringList TitoliColonne(int set);

// The texts of grid columns 3 to 5 for the row a cursor is on: prices with `decimali` decimals
// and thousands separators (the grid) or with FormatImporto in the detail decimals (the export,
// `migliaia` ignored); the stock as plain number text; the shelf as stored.
QStringList ValoriColonne(db::Table &t, const VistaArticoli &vista, bool perExport, int decimali = 2);

// Copies the article the cursor is on as a new article: the next free number of the counter
// "ARTICOLI", its barcode (automatic EAN-13 or the number's text) and user code, everything else
// as in the original. Refuses, with the card's messages, when the numbers are exhausted or the
// new barcode or user code is already stored. The number of the new article, or 0.
int DuplicaArticolo(db::Database &db, db::Table &articoli, bool barcodeAutomatico);

// True when a purchase-invoice line carries that barcode; an empty barcode is never looked up.
bool ArticoloConCarichi(db::Database &db, const QString &barcode);

// Empties SSCORTA and fills it with the rows in view of `articoli` whose stock (after
// CalcGiacenze(false)) is below SCORTA. The cursor goes back to its row. False after the error
// box when a row cannot be read or written.
bool RiempiSottoscorta(db::Database &db, db::Table &articoli);

// The price-list export: title, blank line, captions and one line per row in view.
QStringList RigheExportArticoli(db::Table &articoli, const VistaArticoli &vista, bool stampaBarcode,
                                bool fornitori);

// A quantity as the grids show it (",#." and DecQta "#"): thousands separators, at most DecQta
// decimals (three at most) or the decimals given, no trailing zeros.
QString FormatoQuantita(double valore, int decimali = -1);

// A number in the general format of the exports: up to 15 significant digits, the system's
// decimal separator, no thousands separator.
QString NumeroGenerale(double valore);
