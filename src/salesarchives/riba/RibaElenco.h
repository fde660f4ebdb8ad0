#pragma once

// The printed list "ELENCO RICEVUTE BANCARIE" of a bank-receipt run: a heading with the firm's
// name and the period, one block per invoice with its customer, its receipts and their amounts,
// and the count and total of the receipts. Drawn on any canvas (printer, PDF, recording).

#include "salesarchives/riba/RibaRun.h"

#include <QDate>
#include <QString>

namespace plat {
class Canvas;
}

namespace riba {

struct ElencoRiba {
    QString ragione, ragion2;
    QString dal; // the start date as typed
    QDate oggi;
    const RibaEsito *esito = nullptr;
};

void DisegnaElencoRiba(plat::Canvas &canvas, const ElencoRiba &elenco);

} // namespace riba
