#pragma once

// Keys and lines of the sales documents: what every writer of a header or of its lines keeps.
//
// NUMREG of a header (counter "VENDITE") is the NUMREG of each of its lines; NUMFAT is the number
// shown; MYDATA the "yyyymmdd" key of the document date (of the delivery date on ORDINICL);
// NUMANNO the year of the document date followed by NUMFAT + 100000. Codes of customers and
// suppliers go into NUMCLI / NUMFOR as decimal text (TestoNumero). Credit notes (TIPO "N") are
// stored positive and counted negative by every reader that totals them.

#include <QList>
#include <QString>
#include <QVariantMap>

namespace db {
class Database;
class RowsAsRead;
class Table;
} // namespace db

// 2024 and 15 give 2024100015: the year characters of a "yyyymmdd" key, then FormatNumAnno.
double NumAnno(const QString &chiaveData, const QString &NumFat);
// -1 for a credit note, 1 for every other document.
int SegnoDocumento(const QString &Tipo);

// Sets the keys of a header row in edit or insert: NUMREG from the counter (committed) when the
// row has none yet, MYDATA from DATAFAT (DATAT on ORDINICL) and NUMANNO from DATAFAT and NUMFAT.
// Returns the NUMREG. An invalid date gets the date message and today's key (MakeMyData).
int ScriviChiaviTestata(db::Database &db, db::Table &testata,
                        const QString &Contatore = QStringLiteral("VENDITE"));

// The stored lines of a document, in the order they were written; each row maps column names
// to values (a blank cell is a null QVariant).
QList<QVariantMap> LeggiRighe(db::Database &db, const QString &Tabella, int NumReg);
// Rewrites the lines of a document as a whole: every row with that NUMREG deleted, then the
// given rows appended in order with NUMREG := NumReg. A PREZZO of 0 is stored blank. Unknown
// column names are refused before anything is deleted. With `lette` (the lines as an editor read
// them) the stored lines must still be those, as read: otherwise a DbError of cause Changed and
// nothing written (DeleteRighe).
void RiscriviRighe(db::Database &db, const QString &Tabella, int NumReg, const QList<QVariantMap> &righe,
                   const db::RowsAsRead *lette = nullptr);
// Inside a document's save, before its header is posted: a header the editor read (not a new
// one) must still be in the file as read (`letti`: what the editor read; nothing checked without).
void TestataComeLetta(db::Table &testata, const db::RowsAsRead *letti);
