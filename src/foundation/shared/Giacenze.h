#pragma once

// Stock and balances recomputed from the stored documents. Nothing about stock is stored: the
// stock of article n is its CARICO plus what the purchase lines brought in minus what the sales
// lines took out. The sums go into three shared arrays indexed by article (or counterpart) code;
// other routines refill them with meanings of their own, so a reader calls its filler right
// before reading.
//
// The tables are read straight from their files in large blocks, without the cursors' in-memory
// copy and tags: a pass over a million lines costs little more than reading the files.

#include <QByteArray>
#include <QString>

namespace db {
class Database;
}

inline constexpr int AccumSize = 30001; // index 0..30000; 30000 is the free-text line code

extern double Accum1[AccumSize];
extern double Accum2[AccumSize];
extern double Accum3[AccumSize];

// Fills Accum1 (loads), Accum2 (unloads) and Accum3 (with PerAnno: net movement of the years other
// than AnnoCorrente; without it: 0) from ARCART_A, _C, _R, _D, _P (only with ConPreventivi), _F,
// _V and _B, in that order. A line whose CODICE is blank, not a whole number or outside 0..30000
// is skipped. A table that cannot be read throws db::DbError naming it, leaving zeros in the arrays
// (never a count of some tables only) and GiacenzePronte false.
void CalcolaGiacenze(db::Database &db, bool PerAnno, bool ConPreventivi, int AnnoCorrente);

// The same count started beside the caller, which goes on at once (a screen opening its own
// tables meanwhile). The arrays keep what they held until the count is taken: by GiacenzePronte
// or AttendiGiacenze, or by the next CalcolaGiacenze, AvviaGiacenze or CalcolaSaldi, which wait
// for it first; a count under way over the same files, none written since it began, is kept
// rather than begun again, whichever way it was begun for: one pass gives the sums of both ways,
// and the arrays get those of the last call. Files are found on the caller's thread; the count
// touches nothing of the database.
void AvviaGiacenze(db::Database &db, bool PerAnno, bool ConPreventivi, int AnnoCorrente);
// Waits for a count started and puts its sums in the arrays; false when the last count could not
// read a table (the arrays then hold zeros: there is no stock to show). Never throws.
bool GiacenzePronte();
// The same, and a count that failed throws its db::DbError here, once.
void AttendiGiacenze();
// How many passes over the line files have been begun since the program started: one pass gives
// both ways of counting, and sums kept or a pass under way taken again begin none.
int LettureRigheGiacenze();

// Fills Accum2 (billed) and Accum1 (collected or paid) of customers (IsCliente) or suppliers from
// VENDITE or ACQUISTI, ACCONTI and, for customers, RICEVUTE. Accum3 is left as it is. Codes
// 0..29999 only. Throws db::DbError as CalcolaGiacenze.
void CalcolaSaldi(db::Database &db, bool IsCliente);

// What identifies `tabella`'s file now (path, identity, size, times): while it is the same, nobody
// has written the file since. Empty when the file cannot be looked at, or was written so lately
// that a second write in the same tick of the file clock would leave its times as they are.
QByteArray ImprontaTabella(db::Database &db, const QString &tabella);
