#pragma once

// The instalment plan: a free payment-term text such as "RIBA 30 60 90 GG FM" splits a total
// into up to four instalments with due dates, every one counted from the document date.
// The results are left in DataRata and ImportoRata, read by the caller right after the call.
// The arrays are indexed 1 to 4 as the documents number their instalments; element 0 is unused.

#include <QDate>
#include <QString>

#include <array>

extern std::array<QString, 5> DataRata;   // due date "dd/mm/yyyy" of instalment k; empty when unused
extern std::array<double, 5> ImportoRata; // amount of instalment k; 0 when unused

// Fills DataRata and ImportoRata from the term text, the document date "dd/mm/yyyy" and the
// total; returns the number of instalments (0 to 4). 0 for an invalid date or a text without
// day counts ("GG" or "GIORN" absent, or no count from 7 to 180 standing alone).
int CalcPianoRate(const QString &pagamento, const QString &data, double totale);
// The smallest n from `inizio` up to 180 whose first occurrence in the text stands alone
// (no digit just before or after it); 0 when none.
int FindNumero(const QString &testo, int inizio);
// The date `giorni` days after `inizio` ("dd/mm/yyyy"); with `fineMese` the last day of the
// month reached. A year below 100 gets 2000 added, one from 100 to 1999 gets 100.
QString CalcScadenza(int giorni, bool fineMese, const QDate &inizio);
