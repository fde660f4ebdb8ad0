#pragma once

// Totals of a sales document: the line amounts, the header totals the editor shows and stores,
// the VAT summary by rate and the head discount that rounds the total ("Abbuono"). Plain
// functions over plain values, so the editor, the print and the tests share one computation.
//
// Rounding is always Arrotonda (the value written with n decimals and read back): line amounts to
// DecDet, totals to DecTot, each total once after summing unrounded products.

#include <QString>

#include <optional>
#include <vector>

// One row of the lines as the totals read it.
struct RigaTotali {
    std::optional<double> importo; // the line amount shown (cimporto); empty on a row without quantity
    double iva = 0;
    double provvigio = 0;
    double prezzoAcq = 0;
    double quantita = 0;
    double peso = 0;
    double imballo = 0;
};

// The head discount and the expenses of a sales header, as every sales document's totals read them.
struct SpeseTestata {
    double sconto = 0; // head discount %
    double speseIncasso = 0;
    double speseTrasporto = 0;
    double impoSpe = 0; // VAT rate of the expenses (the header's IMPOSPE)
};

// What the totals read from the header and the editor.
struct TestataTotali : SpeseTestata {
    QString porto;
    int modo = 0;       // 0 invoice, 1 delivery note, 2 quote, 3 order confirmation
    bool ivato = false; // line amounts include VAT
    bool calcPeso = false;
};

struct TotaliDocumento {
    double netto = 0; // net of the lines after the head discount, unrounded
    double imponibile = 0;
    double imposta = 0;
    double totale = 0;
    double provvigione = 0; // not rounded
    double utile = 0;
    double colli = 0; // a whole number, kept as a double so that no quantity can overflow it
    double peso = 0;  // not rounded
};

// QUANTITA x PREZZO x (1 - SCONTO%) rounded to `decimali`; empty when the quantity is 0.
std::optional<double> ImportoRiga(double quantita, double prezzo, double sconto, int decimali);

// The expenses that count in the totals: none on quotes and order confirmations, no transport
// on carriage forward ("ASSEGNATO").
double SpeseIncassoContate(const TestataTotali &t);
double SpeseTrasportoContate(const TestataTotali &t);
// The counted expenses with their VAT at the header's expense rate.
double SpeseConIva(const TestataTotali &t);

TotaliDocumento CalcolaTotali(const TestataTotali &t, const std::vector<RigaTotali> &righe, int decTot);

// The VAT summary into the slots of Iva.h (cleared first): the expenses on slot 1 for every kind
// (carriage forward drops the transport), then each line's discounted net amount by its rate.
void CalcolaRiepilogoIva(const TestataTotali &t, const std::vector<RigaTotali> &righe);

// The head discount that brings the total to its whole part, from the total without head
// discount: (total - whole part) x 100 / (total - expenses with VAT). Empty when the total is 0
// or when the goods part of the total (total - expenses with VAT) is zero or less.
std::optional<double> ScontoAbbuono(double totaleSenzaSconto, double speseConIva);
