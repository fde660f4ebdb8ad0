#pragma once

// The figures of the inventory for each article, their totals, the export and the own-drawn
// print, read from a cursor on ARTICOLI after CalcGiacenze(true).

#include <QString>
#include <QStringList>

namespace db {
class Table;
}
namespace plat {
class Canvas;
}

struct RigaInventario {
    bool conPrecedente = false, conCarico = false, conScarico = false, conGiacenza = false;
    double precedente = 0, carico = 0, scarico = 0, giacenza = 0;
    bool conPrezzo = false; // price and value, only for a stock above 0
    double prezzo = 0, valore = 0;
};

// The row the cursor is on.
RigaInventario LeggiRigaInventario(db::Table &t);

struct TotaliInventario {
    double carico = 0, scarico = 0, giacenza = 0, valore = 0;
    // Counts `r` in: the value only where the row has one above 0.
    void aggiungi(const RigaInventario &r);
};

// Over the rows in view of `articoli` (read through a cursor of its own, so `articoli` stays put).
TotaliInventario SommaInventario(db::Table &articoli);

// The export: title, blank, captions and one line per row in view.
QStringList RigheExportInventario(db::Table &articoli);

struct StampaInventario {
    QString ragione, ragion2; // company name lines
    bool soloConDeposito = false;
    bool stampaBarcode = false; // the code column shows BARCODE instead of CODEDUE
};

// Draws the inventory of the rows in view on the canvas, page after page.
void DisegnaInventario(plat::Canvas &canvas, db::Table &articoli, const StampaInventario &opzioni);
