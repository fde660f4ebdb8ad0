#pragma once

// The printed supplier order and return (a transport document), and the order's page on the
// preview's page image (also the pages of the mailed order). One routine draws them all; the
// page image differs from the printed page only by the offsets it is handed.

#include "foundation/printing/Stampa.h"
#include "purchases/prints/StampaAcquisto.h"

#include <QString>

#include <vector>

struct OrdineStampa {
    bool reso = false;   // a return: the transport document
    bool prezzi = false; // price columns (and, on an order, the totals)
    QString fornitore, indirizzo, cap, citta, prov, telefono, fax; // telephone and fax of the card
    QString numero, data, pivacf;
    double imponibile = 0, imposta = 0, totale = 0;
    // Transport of a return, printed on its last page.
    QString consegna, aspetto, causale, colli, dataT, oraT;
    double peso = 0;
    std::vector<RigaAcquistoStampa> righe; // the rows with a description
    CompanyHeader intestazione;
};

// Draws every page from page 1 (newPage between pages) and returns the number of pages.
// `anteprima`: the order's page on the preview image rather than on paper (orders only).
int DisegnaOrdine(plat::Canvas &canvas, const OrdineStampa &doc, bool anteprima = false);

// The preview's pages of an order, each handed on with whether it is the last; `perBitmap` makes
// them 1-bit images for the mail.
void PaintOrdine(const OrdineStampa &doc, const std::function<void(const QImage &, bool)> &pagina,
                 bool perBitmap = false);
