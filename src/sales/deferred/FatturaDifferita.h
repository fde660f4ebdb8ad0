#pragma once

// The deferred invoice without its form: which delivery notes can still be billed, their lines,
// the totals and VAT summary of the invoice, and its save. The editor TFSemplice, its print and
// the tests share these.
//
// The goods of a deferred invoice are the stored lines of its delivery notes (ARCART_B), which stay
// where they are; its own lines are the extra lines in ARCART_S. A delivery note is billed when its
// NRIFPERBOL holds the invoice's NUMREG (NUMDOC its number as text); 0 means not billed.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "sales/editor/Totali.h"

#include <optional>
#include <vector>

namespace db {
class Database;
class Filter;
class RowsAsRead;
class Table;
} // namespace db

// A delivery note gathered into the invoice (a row of SEMPLICE).
struct BollaInFattura {
    int numFat = 0;
    int numReg = 0;
    double totale = 0;
    QString data; // DATAFAT of the note, "dd/mm/yyyy"
};

// An extra line: its computed amount (empty without quantity) and rate.
struct VoceDifferita {
    std::optional<double> importo;
    double iva = 0;
};

// The totals of a document of lines, as the deferred invoice and the credit note compute them.
struct TotaliRighe {
    double netto = 0; // the lines' net
    double imponibile = 0;
    double imposta = 0;
    double totale = 0;
    double provvigione = 0; // not rounded
};

// The taxable base and the VAT summed line by line: each amount counts whole in the base and at
// its rate in the VAT; both are rounded once, at the end.
struct SommaIva {
    double imponibile = 0;
    double imposta = 0;
    void aggiungi(double importo, double aliquota)
    {
        imponibile += importo;
        imposta += importo * aliquota * 0.01;
    }
    // Base and VAT rounded to `decTot` into `t`, and the total their sum.
    void chiudi(TotaliRighe &t, int decTot) const;
};

// `netto` is the goods and extra lines after the head discount, without expenses.
struct TotaliDifferita : TotaliRighe {
    double parziale = 0; // the extra lines' part of the net
    double utile = 0;
};

// Not-billed notes: NRIFPERBOL 0, of the customer with that code, and, when given, of one
// numbering suffix. The suffix is compared as a value.
db::Filter FiltroBolleDaFatturare(int numCli, const std::optional<QString> &suffisso);

// The notes whose NRIFPERBOL is NumReg, in tag order (a stored invoice's notes); `letti`, when
// given, gets their rows as read (the save relinks them only while they are still so).
QList<BollaInFattura> BolleDellaFattura(db::Database &db, int NumReg, db::RowsAsRead *letti = nullptr);

// The goods lines of the notes, notes in the given order, lines in stored order; each has its
// stored amount.
std::vector<RigaTotali> RigheMerce(db::Database &db, const QList<BollaInFattura> &bolle);

// The amount of an extra line: (1 - SCONTO%) x (QUANTITA x PREZZO) rounded to decDet; empty when
// the quantity is 0.
std::optional<double> ImportoVoce(double quantita, double prezzo, double sconto, int decDet);

TotaliDifferita CalcolaFatturaDifferita(const SpeseTestata &t, const std::vector<RigaTotali> &merce,
                                        const std::vector<VoceDifferita> &voci, int decDet, int decTot);

// The VAT summary into the slots of Iva.h: the expenses first on slot 1, then the goods lines
// (their stored amount unrounded) and the extra lines, each after the head discount.
void RiepilogoIvaDifferita(const SpeseTestata &t, const std::vector<RigaTotali> &merce,
                           const std::vector<VoceDifferita> &voci);

// Everything the save writes besides the head row's own fields.
struct SalvataggioDifferita {
    bool nuova = true;
    int numReg = 0;              // the stored invoice's; 0 for a new one
    QString numeroTesto;         // the number field's text
    QList<BollaInFattura> bolle; // in NUMFAT order
    QList<QVariantMap> voci;     // extra lines as stored (without NUMREG)
    QString nomeCliente;
    bool acconto = false;
    double importoAcconto = 0;
    QString notaAcconto;
    bool bancaAcconto = false;
    const db::RowsAsRead *letti = nullptr; // the stored invoice as the editor read it (none: a new one)
};

// The save as one all-or-nothing group: the counter for a new invoice, the notes it held unlinked
// and the gathered ones linked, the head row (in append or edit on `testata`) keyed and posted,
// the down payment and the extra lines. Returns the invoice's NUMREG. A DbError leaves every
// table as it was. With `letti`, the header, the notes it held and its extra lines must still be
// as the editor read them (a DbError of cause Changed otherwise).
int SalvaFatturaDifferita(db::Database &db, db::Table &testata, const SalvataggioDifferita &s);
