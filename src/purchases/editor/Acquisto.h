#pragma once

// What the purchase editors compute and store without a widget: the totals of a purchase (lines
// or delivery notes, head discount, sundry costs), the load number kept in "Dati.ini"
// [ACQUISTI] NUMERO, the article prices that follow a purchase, and the all-or-nothing save of a
// purchase invoice or supplier delivery note; and the header edits they all bind alike.

#include "sales/editor/Totali.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace db {
class Database;
class Table;
class RowsAsRead;
} // namespace db
namespace plat {
class DBEdit;
}

struct TotaliAcquisto {
    double netto = 0; // the discounted lines without the costs, unrounded
    double imponibile = 0;
    double imposta = 0;
    double totale = 0;
};

// Each line's amount less the head discount, taxed at its own rate; the costs taxed at
// `impoSpe`; taxable and tax rounded to `decTot` once, the total their sum.
TotaliAcquisto CalcolaTotaliAcquisto(double sconto, double spese, double impoSpe,
                                     const std::vector<RigaTotali> &righe, int decTot);

// The header edits every purchase editor shows bound to their columns of `testata`: the
// supplier's number, the date, the load number, discount, costs and the three totals.
void LegaCampiAcquisto(db::Table *testata, plat::DBEdit *numero, plat::DBEdit *data, plat::DBEdit *carico,
                       plat::DBEdit *sconto, plat::DBEdit *spese, plat::DBEdit *imponibile, plat::DBEdit *imposta,
                       plat::DBEdit *totale);

// The load number a new purchase proposes: [ACQUISTI] NUMERO + 1.
int NumeroCaricoProposto();
// A new document's number kept in "Dati.ini" (`sezione` NUMERO: "ACQUISTI" the load number of
// purchase invoices, "RESOMERCE" the return number): the key takes `numFat` unless it is below
// the number `proposto`. Written in the save open on `db`, the document's own, so the key moves
// with the document or not at all. Throws db::DbError.
void AvanzaNumeroIni(db::Database &db, const QString &sezione, double numFat, int proposto);

// What shapes the price update.
struct OpzioniPrezzi {
    bool medio = false;   // weighted average with the stock on hand
    bool vendita = false; // list prices follow the cost (else the mark-ups follow the list prices)
    int decDet = 2;
};

// The article `codice` of `articoli` (open, any tag) takes the purchase's price and discount and
// its list prices or mark-ups follow. Stock from Accum1/Accum2 as last recomputed. Nothing is
// touched for a price of 0, an unknown article or an unchanged price and discount. Throws
// db::DbError.
void AggiornaPrezzi(db::Table &articoli, int codice, double prezzo, double sconto, double quantita,
                    const OpzioniPrezzi &opzioni);

// The save of a purchase invoice (Modo 0) or supplier delivery note (Modo 1) whose header row is
// in edit or insert: header keys, down payment, lines rewritten and, on a new document, article
// prices and the number kept in "Dati.ini", all in one transaction. On success the header is posted and
// NumReg holds its number; on failure (db::DbError thrown) every table is as before and NumReg is unchanged.
struct SalvataggioAcquisto {
    int Modo = 0;
    bool Nuovo = true;
    int NumReg = 0;    // 0 on a new document: taken from the counter "ACQUISTI"
    QString Fornitore; // the supplier's NOME
    QList<QVariantMap> Righe;
    // Down payment, when the header's ISACCONTI is set.
    double Acconto = 0;
    QString NotaAcconto; // empty: "Acconto Fattura Acq. N° " + the supplier's number
    bool AccontoInBanca = false;
    // Price update of a new document's lines.
    bool AggPrezzi = false;
    OpzioniPrezzi Prezzi;
    // Supplier orders and returns: their line table (empty: the table of Modo), the beginning of
    // a generated down-payment note (empty: "Acconto Fattura Acq. N° "), and the columns their
    // kind writes into the header before it is posted.
    QString TabellaRighe;
    QString PrefissoNota;
    bool ConImballo = false; // the lines keep their pack size (else stored blank)
    std::function<void(db::Table &)> CompletaTestata;
    // A new document numbered from "Dati.ini" (a purchase invoice: "ACQUISTI"; a return:
    // "RESOMERCE"): the section and the number proposed at set-up; see AvanzaNumeroIni. Empty
    // section: no key is written.
    QString SezioneNumero;
    int NumeroProposto = 0;
    // The stored document as the editor read it (none: a new one): its header and lines are
    // written over only while the file still holds them so.
    const db::RowsAsRead *Letti = nullptr;
};
void SalvaAcquisto(db::Database &db, db::Table &testata, SalvataggioAcquisto &s);

// The line table of a kind: ARCART_A for a purchase invoice, ARCART_C for a supplier delivery note.
QString TabellaRigheAcquisto(int Modo);

// Puts the current work row in edit (unless it is already) and fills it from the article at
// purchase prices: description, codes, purchase price and discount, rate, unit, commission,
// weight, package; the three list prices with `listini`; the quantity given.
void FillLineAcquisto(db::Table &elementi, db::Table &articolo, double quantita, bool listini);

// The label counts of the goods received: every article's ETICHETTE emptied, then each work row
// with description, code and quantity gives its article the quantity (a fraction counts as a
// whole label more; a later row of the same article wins). One save. Throws db::DbError.
void EtichetteDelCarico(db::Database &db, db::Table &elementi);
