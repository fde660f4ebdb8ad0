#pragma once

// The deferred purchase invoice without its form: the supplier delivery notes it can gather,
// their lines as the totals read them, and its save. A note belongs to the invoice whose NUMREG
// its NRIFPERBOL holds (NUMDOC the invoice's supplier number); 0 means not invoiced. Notes are
// told apart by NUMREG, never by their supplier number, which two notes may share.

#include "sales/editor/Totali.h"

#include <QList>
#include <QString>

#include <vector>

namespace db {
class Database;
class Table;
class RowsAsRead;
} // namespace db

// A supplier delivery note gathered into the invoice (a row of SEMPLICE).
struct BollaAcquisto {
    int numReg = 0;
    QString numero; // the supplier's number
    double totale = 0;
    QString data; // DATAFAT
};

// Not-invoiced notes of the supplier with code `numFor`, in NUMREG order.
QList<BollaAcquisto> BolleAcquistoDaFatturare(db::Database &db, int numFor);
// The notes linked to invoice NumReg; `letti`, when given, gets their rows as read (the save
// relinks them only while they are still so).
QList<BollaAcquisto> BolleAcquistoDellaFattura(db::Database &db, int NumReg, db::RowsAsRead *letti = nullptr);
// Adds `b` unless a note with its NUMREG is there already; true when added.
bool AggiungiBolla(QList<BollaAcquisto> &bolle, const BollaAcquisto &b);

// The stored lines of the notes (ARCART_C): each amount rounded to `decDet`, its rate.
std::vector<RigaTotali> RigheBolleAcquisto(db::Database &db, const QList<BollaAcquisto> &bolle, int decDet);

struct SalvataggioDifferitaAcq {
    bool Nuovo = true;
    int NumReg = 0; // 0 on a new invoice: from the counter "ACQUISTI"
    QString Numero; // the supplier's invoice number as typed
    QString Fornitore;
    QList<BollaAcquisto> Bolle;
    double Acconto = 0;
    QString NotaAcconto; // empty: "Acconto Fattura Diff. N° " + Numero
    bool AccontoInBanca = false;
    // A new invoice: the load number proposed at set-up ([ACQUISTI] NUMERO + 1). The key takes
    // the header's NUMFAT in the same save unless that is below it (AvanzaNumeroIni).
    int NumeroProposto = 0;
    const db::RowsAsRead *Letti = nullptr; // the stored invoice's header as the editor read it
};

// One all-or-nothing save: the counter of a new invoice, the notes it held set free and the
// gathered ones linked (bound statements), the header (in insert or edit) keyed and posted with
// its down payment, and a new invoice's load number in "Dati.ini". NumReg takes the invoice's number on
// success; db::DbError leaves every table as it was.
void SalvaDifferitaAcquisto(db::Database &db, db::Table &testata, SalvataggioDifferitaAcq &s);
