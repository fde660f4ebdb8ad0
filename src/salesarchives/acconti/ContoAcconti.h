#pragma once

// What the down-payment archives compute for one customer or supplier: the documents settled
// against down payments, the customer's receipts, the down payments and the balance, and the
// movement list from a start date with its running balance. No widget here.

#include "db/Filter.h"

#include <QString>

namespace db {
class Database;
class Table;
} // namespace db
namespace plat {
class Canvas;
}

// The counterpart's documents settled against down payments (VENDITE or ACQUISTI).
db::Filter FiltroDocumentiAcconti(bool IsCliente, int Codice);
// The customer's receipts.
db::Filter FiltroRicevuteAcconti(int Codice);
// The counterpart's down payments of an amount other than 0; a customer's and a supplier's with
// the same code stay apart.
db::Filter FiltroAcconti(bool IsCliente, int Codice);

struct ContoAcconti {
    double documenti = 0; // credit notes and returns count negative
    double ricevute = 0;  // customers only
    double acconti = 0;
    double saldo() const { return documenti + ricevute - acconti; }
};
ContoAcconti CalcolaContoAcconti(db::Database &db, bool IsCliente, int Codice);

// Fills TABLE2 with the movements dated from `chiaveInizio` ("yyyymmdd") on; what comes before
// is summed into the opening debit and credit.
struct SituazionePrima {
    double dare = 0, avere = 0;
};
SituazionePrima PreparaMovimenti(db::Database &db, bool IsCliente, int Codice, const QString &chiaveInizio,
                                 bool buoni);

struct IntestazioneMovimenti {
    QString ragione, ragion2;
    QString nome;       // the counterpart's name
    QString dataInizio; // "dd/mm/yyyy"
    QString oggi;       // "dd/mm/yyyy"
    bool cliente = true;
};
// The movement list of TABLE2 (in MYDATA order) with the running balance.
void DisegnaMovimenti(plat::Canvas &c, db::Database &db, const IntestazioneMovimenti &h,
                      const SituazionePrima &prima);
