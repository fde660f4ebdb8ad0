#pragma once

// The printed purchase invoice or supplier delivery note: company header, supplier box, heading
// boxes, line table (prices only when asked) and, on the last page, the totals. One copy, no
// "SEGUE". Drawn on any canvas, so the printer and a PDF file share the routine.

#include "foundation/printing/Stampa.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct RigaAcquistoStampa {
    QString codice; // CODEDUE
    QString descrizione;
    QString misura;
    double quantita = 0;
    double prezzo = 0;
    std::optional<double> importo;
    QString sconto, iva; // as the fields show them
};

struct DocumentoAcquistoStampa {
    QString fornitore, indirizzo, cap, citta, prov;
    QString pagamento, numero, data, tipo; // tipo: "FATTURA ACQUISTO" or "DDT ACQUISTO"
    bool prezzi = false;
    double spesei = 0, sconto = 0, imponibile = 0, imposta = 0, totale = 0;
    std::vector<RigaAcquistoStampa> righe; // the rows with a description
    CompanyHeader intestazione;
};

// Quantity as printed: none when whole, two decimals otherwise (judged on the absolute value).
QString QuantitaAcquisto(double quantita);

// Draws every page from page 1; returns the number of pages.
int DisegnaAcquisto(plat::Canvas &canvas, const DocumentoAcquistoStampa &doc);
