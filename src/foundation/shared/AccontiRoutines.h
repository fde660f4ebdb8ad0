#pragma once

// Down payments: rows of ACCONTI (tags NUMREG and NUMCLI), numbered by the counter "ACCONTI".
// Plain functions; the down-payment dialog TFAcconto wraps them with its public fields
// (Importo, Commento, IsBanca). Each opens and closes ACCONTI itself.

#include <QString>

namespace db {
class Database;
class Table;
} // namespace db

// Importo := 0 and Commento := "" first; when the row with that NUMREG exists: Importo, Commento
// and IsBanca from it and true. IsBanca keeps its value when the row is missing.
bool LoadAcconto(db::Database &db, int NumReg, double &Importo, QString &Commento, bool &IsBanca);
// Stores a down payment: the row with NUMREG = NumReg is updated in place; when NumReg is 0 or no
// longer exists a new row gets the next number of "ACCONTI". Returns the row's NUMREG, which the
// caller keeps (a document's NUMACC). MYDATA := MakeMyData(Data).
int SaveAcconto(db::Database &db, int NumReg, int NumCli, double Importo, const QString &Cliente,
                const QString &Commento, const QString &Data, bool IsCliente, bool IsBanca);
// A supplier's down payment stored from the purchase header `testata` (in edit or insert): the
// row NUMACC of the supplier NUMFOR, dated DATAFAT; NUMACC takes the row's number.
void SalvaAccontoFornitore(db::Database &db, db::Table &testata, double Importo, const QString &Fornitore,
                           const QString &Commento, bool IsBanca);
// Deletes every down payment of the customer or supplier with that code.
void DeleteAcconti(db::Database &db, int NumCli);

// For the dialog: positions an open ACCONTI cursor on the row NumReg and puts it in edit. When
// the row is missing nothing is put in edit and the result is false; the dialog then shows
// MsgAccontoNonTrovato and closes without touching any row.
bool EditAcconto(db::Table &acconti, int NumReg);
QString MsgAccontoNonTrovato(int NumReg);
