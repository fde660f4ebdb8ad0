#pragma once

// The printed receipt ("RICEVUTA FISCALE") or delivery voucher ("BUONO DI CONSEGNA"): the
// company header, the customer box, one row of document data, the lines without a VAT column and
// the totals, page after page. Drawn from plain values so the page can be checked without the form.

#include "sales/till/Bolletta.h"

#include <QString>

#include <vector>

class TFConfig;

struct DatiRicevuta {
    bool buono = false; // delivery voucher
    QString cliente, client1, indirizzo, cap, citta, pr;
    QString numero, data;
    QString piva, codfisc, pagamento;
    double imponibile = 0, imposta = 0, totale = 0;
    QString privacy;
    bool separaColonne = false;
    std::vector<RigaStampata> righe; // altreRighe is not used here
};

// One copy, from its first page. `config` gives the company header.
void DisegnaRicevuta(plat::Canvas &canvas, TFConfig *config, const DatiRicevuta &dati);
