#pragma once

// One run of the bank receipts: the invoices paid by bank receipt (TP "RB") of a period, in
// customer-code order, one receipt per instalment still to collect, less the customer's credit
// notes when asked. Everything is checked and built in memory first; the flow is only handed
// back when every selected invoice can be presented.

#include "salesarchives/riba/RibaRecord.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

namespace db {
class Database;
}

namespace riba {

struct RibaOpzioni {
    QDate dal;                  // first invoice date
    QDate oggi;                 // last invoice date and the flow's creation date
    bool noteAccredito = false; // net the customers' credit notes
    quint16 numeroRicevuta = 0; // the last receipt number given ([FATTURA] RIBA)
};

// One line of an invoice block of the printed list.
struct RicevutaElenco {
    int numero = -1; // receipt number; -1 when settled by credit notes (no receipt)
    QString scadenza;
    QString importo; // amount text, with the credit-note remark
};

struct FatturaElenco {
    QString cliente, residenza, pivacf, banca, abi, cab;
    int numFat = 0;
    QString suffisso, totale, data;
    std::vector<RicevutaElenco> ricevute;
};

struct RibaEsito {
    QString errore; // not empty: nothing may be written
    QByteArray flusso;
    std::vector<FatturaElenco> fatture;
    quint16 numeroRicevuta = 0; // the last receipt number given after this run
    int ricevute = 0;           // receipts written
    qint64 totaleCentesimi = 0;
};

// Checks the firm's codes: empty when they can head a flow, else the message.
QString ControllaCreditore(const Creditore &c);

// The whole run over the tables of `database`.
RibaEsito PreparaRiba(db::Database &database, const Creditore &creditore, const RibaOpzioni &opzioni);

} // namespace riba
