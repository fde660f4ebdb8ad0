#pragma once

// What the print menu's lists and exports read from the screen, as plain values, so the prints
// and the exports are written and tested without the dialog.

#include <QDate>
#include <QString>

namespace db {
class Database;
class Table;
} // namespace db

// The company as the menu's prints head it.
struct DittaStampe {
    QString ragione, ragion2, rigaRagione; // the configuration's prepared lines
    QString piva, citta, address;          // the first CONFIG row
    QString carattere = QStringLiteral("Arial");
};

// The address book: customers or suppliers, by name or by town, and the columns in use.
struct SceltaRubrica {
    bool fornitori = false; // radioclifor
    bool perCitta = false;  // cford
    bool indirizzo = true, citta = true, telefoni = true, email = false, piva = false, pagamento = false,
         banca = false; // f2..f8 (f1, the name, is always on)
    bool orizzontale = false; // b2or
};

// The article lists: order, the one supplier or category chosen, the columns and the prices.
struct SceltaArticoli {
    enum Ordine { Descrizione, Codice, Fornitore, Categoria };
    Ordine ordine = Descrizione; // ArtOrd
    bool tutti = true;           // ctuttif
    QString scelto;              // CODICE of the supplier or NUMREG of the category chosen
    QString nomeScelto;          // its NOME
    bool um = true, acquisto = false, iva = false, sconto = false, ivati = false, reparto = false; // c3 c4 c7 c8 c9 c10
    bool barcode = false;     // r2 instead of r1
    int listino = 1;          // ll1..ll3
    bool orizzontale = false; // bor

    bool unoSolo() const { return !tutti && (ordine == Fornitore || ordine == Categoria); }
    bool raggruppa() const { return ordine == Fornitore || ordine == Categoria; }
};

// The CODICE of a row as text of its number ("12"), or the text as stored when it is no number.
QString TestoChiave(db::Table &t, const QString &colonna);

// Reads the company lines of the configuration (when it is loaded) and the first CONFIG row.
DittaStampe LeggiDitta(db::Database &db);
