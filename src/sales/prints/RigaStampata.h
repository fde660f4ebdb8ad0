#pragma once

#include <QString>

// One printed line of a sales document. `codice` is the code column's text (barcode or user code,
// as the editor or the option chose).
struct RigaStampata {
    QString codice;
    QString descrizione;
    QString misura;
    double quantita = 0;
    double prezzo = 0;
    double sconto = 0;
    double importo = 0;
    double iva = 0;
    bool altreRighe = true; // the till's work table holds rows after this one (blank ones count)
};
